#pragma once

#include <QPushButton>

// A tool-bar button that shows only the icon of its style. Its Text is kept
// as the button's property and never drawn. The hint becomes the tool tip
// only while ShowHint is on.
class TButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QString StyleLookup READ StyleLookup WRITE SetStyleLookup)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
public:
    explicit TButton(QWidget *parent = nullptr);

    QString StyleLookup() const { return styleLookup_; }
    // Takes the icon ":/icons/<style>.svg" at once (none when there is no
    // such icon) and re-polishes, so that style sheet rules on the dynamic
    // property "styleLookup" apply.
    void SetStyleLookup(const QString &name);

    // Not QPushButton::setText: the label stays undrawn.
    QString Text() const { return text_; }
    void SetText(const QString &text) { text_ = text; }

    QString Hint() const { return hint_; }
    void SetHint(const QString &hint);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool show);

    QSize sizeHint() const override { return QSize(46, 46); }

private:
    void updateToolTip();

    QString styleLookup_;
    QString text_;
    QString hint_;
    bool showHint_ = false;
};

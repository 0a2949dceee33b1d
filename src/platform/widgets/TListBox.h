#pragma once

#include <QLineEdit>
#include <QStringList>
#include <QWidget>

class ListBoxModel;
class ListBoxView;

enum TDragMode { dmManual, dmAutomatic };

// The search box at the top of a list box. While its text is exactly its
// prompt, the text is shown grey and does not filter.
class TSearchBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TSearchBox(QWidget *parent = nullptr);

    QString Text() const { return text(); }
    void SetText(const QString &text) { setText(text); }

    QString Prompt() const { return prompt_; }
    void SetPrompt(const QString &prompt);
    bool ShowsPrompt() const { return !prompt_.isNull() && text() == prompt_; }

signals:
    void OnClick();
    void promptChanged();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void updateLook();

    QString prompt_;
    bool showsPrompt_ = false;
};

// The play list: the entries in order, a view of them filtered by the search
// box, and a single selection. Every index counts all entries, the hidden ones
// included.
class TListBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool AllowDrag READ AllowDrag WRITE SetAllowDrag)
public:
    explicit TListBox(QWidget *parent = nullptr);
    ~TListBox() override;

    int Count() const;
    QString Item(int i) const;     // the empty text outside 0..Count-1
    const QStringList &Items() const;
    void Add(const QString &text);
    void Delete(int i);            // nothing outside 0..Count-1
    void Clear();
    void SetItems(const QStringList &items);

    // The selected entry, -1 when none. An index set past the end reads back
    // as set, with no entry selected.
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int i);
    // Selects entry i and scrolls it into view when it is shown.
    void SelectItem(int i);

    // Entries added inside the outermost bracket are shown and laid out once,
    // at its EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    void RealignContent();

    TDragMode DragMode() const { return dragMode_; }
    void SetDragMode(TDragMode mode) { dragMode_ = mode; }
    bool AllowDrag() const;
    void SetAllowDrag(bool allow);

    TSearchBox *SearchBox() const { return searchBox_; }

signals:
    void OnDblClick();

private:
    void applySearch();
    void showSelection(bool scroll);
    void selectionFromView();
    void moveEntry(int row, int gap);

    TSearchBox *searchBox_;
    ListBoxView *view_;
    ListBoxModel *model_;
    int itemIndex_ = -1;
    int updateDepth_ = 0;
    TDragMode dragMode_ = dmManual;
    bool settingSelection_ = false;
};

/*
 * Keeps a tool-bar button's style name, icon and tool tip in step. The style name chooses the icon
 * resource and the property that style sheets match.
 */
#include "platform/widgets/TButton.h"

#include <QFile>
#include <QStyle>

TButton::TButton(QWidget *parent) : QPushButton(parent)
{
    setIconSize(QSize(32, 32));
}

void TButton::SetStyleLookup(const QString &name)
{
    styleLookup_ = name;
    const QString iconPath = QStringLiteral(":/icons/%1.svg").arg(name);
    setIcon(!name.isEmpty() && QFile::exists(iconPath) ? QIcon(iconPath) : QIcon());
    setProperty("styleLookup", name);
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void TButton::SetHint(const QString &hint)
{
    hint_ = hint;
    updateToolTip();
}

void TButton::SetShowHint(bool show)
{
    showHint_ = show;
    updateToolTip();
}

void TButton::updateToolTip()
{
    // The hint is kept while ShowHint is off, so turning it on shows the hint again.
    setToolTip(showHint_ ? hint_ : QString());
}

/*
 * Implements the play list widget and its search box. TListBox keeps the selected entry in
 * itemIndex_ as an index over all entries, while the view shows only the rows the model lets
 * through the search; rowOf and itemAt translate between the two. Whenever the list itself changes
 * the model or the view's selection, it sets settingSelection_ around the change so that
 * selectionFromView, which follows the user's clicks, leaves itemIndex_ alone. Search text
 * changes, prompt changes and dropped rows arrive by signals, and each ends with the selection
 * shown again or cleared.
 */
#include "platform/widgets/TListBox.h"

#include "platform/widgets/ListBoxModel.h"
#include "platform/widgets/ListBoxView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>
#include <QVBoxLayout>

TSearchBox::TSearchBox(QWidget *parent) : QLineEdit(parent)
{
    // The box has no context menu.
    setContextMenuPolicy(Qt::NoContextMenu);
    // Each text change rechecks whether the prompt is showing, so typing over the prompt turns the
    // grey off.
    connect(this, &QLineEdit::textChanged, this, &TSearchBox::updateLook);
}

void TSearchBox::SetPrompt(const QString &prompt)
{
    prompt_ = prompt;
    updateLook();
    // The list filters again on this signal, since a text equal to the new prompt no longer
    // filters and one equal to the old prompt now does.
    emit promptChanged();
}

void TSearchBox::updateLook()
{
    const bool shows = ShowsPrompt();
    // Only a switch between prompt and real text touches the palette and the style.
    if (shows == showsPrompt_)
        return;
    showsPrompt_ = shows;
    QPalette colours = palette();
    colours.setColor(QPalette::Text, shows ? QColor(Qt::gray) : QApplication::palette(this).color(QPalette::Text));
    setPalette(colours);
    // The style sheet greys the box by this property.
    setProperty("prompt", shows);
    // A style sheet does not reread a dynamic property by itself; unpolishing and polishing again
    // makes its property selector see the new value.
    style()->unpolish(this);
    style()->polish(this);
}

void TSearchBox::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    // Only a left-button release still inside the box counts as a click, so pressing and then
    // dragging out of it does not.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit OnClick();
}

TListBox::TListBox(QWidget *parent)
    : QWidget(parent),
      searchBox_(new TSearchBox(this)),
      view_(new ListBoxView(this)),
      model_(new ListBoxModel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(searchBox_);
    layout->addWidget(view_);
    view_->setModel(model_);
    setFocusProxy(view_);

    // Both the text and the prompt decide what filters, so a change to either runs the search
    // again.
    connect(searchBox_, &QLineEdit::textChanged, this, &TListBox::applySearch);
    connect(searchBox_, &TSearchBox::promptChanged, this, &TListBox::applySearch);
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TListBox::selectionFromView);
    connect(view_, &ListBoxView::doubleClickedAnywhere, this, &TListBox::OnDblClick);
    connect(view_, &ListBoxView::rowDropped, this, &TListBox::moveEntry);
}

TListBox::~TListBox() = default;

int TListBox::Count() const
{
    return int(model_->items().size());
}

QString TListBox::Item(int i) const
{
    return i >= 0 && i < Count() ? model_->items().at(i) : QString();
}

const QStringList &TListBox::Items() const
{
    return model_->items();
}

void TListBox::Add(const QString &text)
{
    model_->append(text);
}

void TListBox::Delete(int i)
{
    if (i < 0 || i >= Count())
        return;
    // The selection stays on its entry; removing the selected entry leaves
    // none selected.
    // An index past the end names no entry and stays as it is.
    int selected = itemIndex_;
    // Count is still the count before removal here. Example: with entry 5 selected, deleting 2
    // leaves 4 selected; with 7 set among 5 entries, 7 stays.
    if (selected == i)
        selected = -1;
    else if (selected > i && selected < Count())
        --selected;
    // The guard stops selection changes made by the view during the removal from rewriting
    // itemIndex_; the corrected index is set afterwards.
    settingSelection_ = true;
    model_->remove(i);
    settingSelection_ = false;
    itemIndex_ = selected;
    showSelection(false);
}

void TListBox::Clear()
{
    settingSelection_ = true;
    model_->clear();
    settingSelection_ = false;
    itemIndex_ = -1;
}

void TListBox::SetItems(const QStringList &items)
{
    settingSelection_ = true;
    model_->setItems(items);
    settingSelection_ = false;
    itemIndex_ = -1;
}

void TListBox::SetItemIndex(int i)
{
    // Every negative index becomes -1; an index past the end is kept, and showSelection then
    // clears the view's selection because rowOf finds no row for it.
    itemIndex_ = i < 0 ? -1 : i;
    showSelection(true);
}

void TListBox::SelectItem(int i)
{
    if (i >= 0 && i < Count())
        SetItemIndex(i);
}

// Makes the view's selection show itemIndex_.
void TListBox::showSelection(bool scroll)
{
    // rowOf gives the entry's row among those the search shows, or a negative value when the entry
    // is hidden or does not exist; in that case the view selects nothing.
    const int row = model_->rowOf(itemIndex_);
    settingSelection_ = true;
    if (row < 0) {
        view_->selectionModel()->clear();
    } else {
        const QModelIndex index = model_->index(row, 0);
        view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        if (scroll)
            view_->scrollTo(index);
    }
    settingSelection_ = false;
}

// A selection made in the view by the user.
void TListBox::selectionFromView()
{
    if (settingSelection_)
        return;
    const QModelIndexList selected = view_->selectionModel()->selectedIndexes();
    // The view's row is turned back into an index over all entries.
    itemIndex_ = selected.isEmpty() ? -1 : model_->itemAt(selected.first().row());
}

void TListBox::BeginUpdate()
{
    // Only the outermost BeginUpdate holds the model; nested calls just count. Example: Begin,
    // Begin, End keeps the model held until the second End.
    if (updateDepth_++ == 0)
        model_->setHeld(true);
}

void TListBox::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored, so the depth never goes below zero.
    if (updateDepth_ == 0)
        return;
    if (--updateDepth_ == 0) {
        model_->setHeld(false);
        RealignContent();
    }
}

void TListBox::RealignContent()
{
    view_->doItemsLayout();
}

bool TListBox::AllowDrag() const
{
    return view_->allowDrag();
}

void TListBox::SetAllowDrag(bool allow)
{
    view_->setAllowDrag(allow);
}

// Every change of the search text filters at once, shows the top of the list
// and leaves no entry selected.
void TListBox::applySearch()
{
    // While the prompt shows, the search is empty and every entry is shown.
    const QString text = searchBox_->ShowsPrompt() ? QString() : searchBox_->text();
    settingSelection_ = true;
    model_->setSearch(ListBoxModel::searchString(text));
    view_->selectionModel()->clear();
    settingSelection_ = false;
    itemIndex_ = -1;
    view_->scrollToTop();
}

void TListBox::moveEntry(int row, int gap)
{
    if (row < 0 || row >= model_->rowCount())
        return;
    settingSelection_ = true;
    // row is a row of the filtered view and gap the drop place; the result of moveRow is taken as
    // the moved entry's index over all entries.
    const int moved = model_->moveRow(row, gap);
    settingSelection_ = false;
    // The selection follows the dragged entry.
    itemIndex_ = moved;
    showSelection(true);
}

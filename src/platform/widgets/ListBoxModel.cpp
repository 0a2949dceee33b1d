/*
 * Keeps a list box's entries, each with a lower-case copy, and maps them to rows. Unfiltered, row
 * n is entry n and rows_ stays empty; filtered, rows_ lists the matching entries in ascending
 * order, which rowOf's binary search and remove's renumbering rely on. Appended entries past
 * shown_ wait until showPending offers them. Each change to the rows goes through Qt's begin/end
 * insert, remove, move or reset calls so that attached views follow.
 */
#include "platform/widgets/ListBoxModel.h"

#include <algorithm>

namespace {

// QString::toLower, several times faster on long lists: ASCII is lowered
// inline, other characters by their single-character mapping, and a text
// without capitals is shared rather than copied.
QString lowerCase(const QString &text)
{
    // The first loop finds the first character that lowering would change. For "abC" it stops at i
    // = 2, so "ab" is copied unchanged and only "C" becomes "c".
    const char16_t *source = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype size = text.size();
    qsizetype i = 0;
    for (; i < size; ++i) {
        const char16_t c = source[i];
        if (c < 0x80 ? (c >= 'A' && c <= 'Z') : (QChar::isSurrogate(c) || QChar::toLower(c) != c))
            break;
        // The one character whose lower case is two characters long.
        if (c == 0x130)
            return text.toLower();
    }
    // Nothing to lower: the input's data is shared, not copied.
    if (i == size)
        return text;

    QString lower(size, Qt::Uninitialized);
    char16_t *target = reinterpret_cast<char16_t *>(lower.data());
    std::copy(source, source + i, target);
    for (; i < size; ++i) {
        const char16_t c = source[i];
        if (c < 0x80) {
            target[i] = c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
        } else if (c == 0x130) {
            // A same-size buffer cannot hold that result, so the whole text goes through
            // QString::toLower instead.
            return text.toLower();
        } else if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(source[i + 1])) {
            // A surrogate pair is lowered as one code point and written back as a pair; a lone
            // surrogate is copied unchanged.
            const char32_t code = QChar::toLower(QChar::surrogateToUcs4(c, source[i + 1]));
            target[i] = QChar::highSurrogate(code);
            target[++i] = QChar::lowSurrogate(code);
        } else {
            target[i] = QChar::isSurrogate(c) ? c : char16_t(QChar::toLower(c));
        }
    }
    return lower;
}

// Whether text contains search (not empty): a vectorised scan for the first
// character, then a compare of the rest; about twice as fast as QStringMatcher
// on paths.
bool contains(QStringView text, QStringView search)
{
    // When search is longer than text, last is negative and the loop never runs. For "movie.mkv"
    // and "mkv", last = 6; the 'm' at 0 is followed by "ov", so the scan resumes at 1 and finds
    // the 'm' at 6, whose "kv" matches.
    const qsizetype last = text.size() - search.size();
    const QChar first = search.front();
    const QStringView rest = search.sliced(1);
    for (qsizetype from = 0; from <= last;) {
        const qsizetype at = text.indexOf(first, from);
        if (at < 0 || at > last)
            return false;
        if (text.sliced(at + 1, rest.size()) == rest)
            return true;
        from = at + 1;
    }
    return false;
}

} // namespace

ListBoxModel::ListBoxModel(QObject *parent) : QAbstractListModel(parent) {}

int ListBoxModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return filtered() ? int(rows_.size()) : shown_;
}

QVariant ListBoxModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return QVariant();
    // The original text is shown, not the lower-case copy; the row check above matters because
    // itemAt checks nothing.
    return items_.at(itemAt(index.row()));
}

Qt::ItemFlags ListBoxModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

int ListBoxModel::itemAt(int row) const
{
    return filtered() ? rows_[row] : row;
}

int ListBoxModel::rowOf(int item) const
{
    // Entries at or past shown_ are not rows yet, even when they would match.
    if (item < 0 || item >= shown_)
        return -1;
    if (!filtered())
        return item;
    const auto it = std::lower_bound(rows_.begin(), rows_.end(), item);
    return it != rows_.end() && *it == item ? int(it - rows_.begin()) : -1;
}

void ListBoxModel::append(const QString &text)
{
    items_.append(text);
    lower_.append(lowerCase(text));
    if (!held_)
        showPending();
}

void ListBoxModel::showPending()
{
    const int count = int(items_.size());
    if (shown_ == count)
        return;
    if (!filtered()) {
        beginInsertRows(QModelIndex(), shown_, count - 1);
        shown_ = count;
        endInsertRows();
        return;
    }
    std::vector<int> found;
    // Only the new entries are checked; their indices exceed every one in rows_, so appending
    // keeps rows_ ascending.
    for (int i = shown_; i < count; ++i) {
        if (contains(lower_[i], search_))
            found.push_back(i);
    }
    // shown_ advances even when nothing matched, so these entries are not checked again until a
    // rebuild.
    shown_ = count;
    if (found.empty())
        return;
    const int first = int(rows_.size());
    beginInsertRows(QModelIndex(), first, first + int(found.size()) - 1);
    rows_.insert(rows_.end(), found.begin(), found.end());
    endInsertRows();
}

void ListBoxModel::remove(int item)
{
    if (item < 0 || item >= items_.size())
        return;
    // Pending entries are offered first, even while held, so that shown_ equals the entry count
    // and the decrement below keeps it so.
    showPending();
    const int row = rowOf(item);
    // A hidden entry is removed without a row signal, but later indices are still renumbered: with
    // rows_ {1, 4, 6}, removing 4 gives {1, 5}, and removing hidden 3 gives {1, 3, 5}.
    if (row >= 0)
        beginRemoveRows(QModelIndex(), row, row);
    items_.removeAt(item);
    lower_.removeAt(item);
    --shown_;
    if (filtered()) {
        // The entries after the removed one move up by one.
        auto it = std::lower_bound(rows_.begin(), rows_.end(), item);
        if (row >= 0)
            it = rows_.erase(it);
        for (; it != rows_.end(); ++it)
            --*it;
    }
    if (row >= 0)
        endRemoveRows();
}

void ListBoxModel::clear()
{
    setItems(QStringList());
}

void ListBoxModel::setItems(const QStringList &items)
{
    beginResetModel();
    items_ = items;
    lower_.clear();
    lower_.reserve(items_.size());
    for (const QString &text : items_)
        lower_.append(lowerCase(text));
    rebuildRows();
    endResetModel();
}

int ListBoxModel::moveRow(int row, int gap)
{
    showPending();
    const int item = itemAt(row);
    // Either gap leaves the entry where it is, so no move is signalled.
    if (gap == row || gap == row + 1)
        return item;
    // The entry goes before the entry shown at the gap, or after the last row.
    const int target = gap < rowCount() ? itemAt(gap) : itemAt(rowCount() - 1) + 1;
    // Moving down, taking the entry out shifts the target up by one: row 1 to gap 4, unfiltered,
    // gives target 4 and to 3.
    const int to = item < target ? target - 1 : target;

    beginMoveRows(QModelIndex(), row, row, QModelIndex(), gap);
    items_.move(item, to);
    lower_.move(item, to);
    if (filtered()) {
        // Entries between the old and new index shift one place toward the old one, and sorting
        // restores order. With rows_ {0, 2, 5, 7}, row 0 to gap 2 turns 0 into 4 and 2 into 1,
        // giving {1, 4, 5, 7}.
        for (int &shownItem : rows_) {
            if (shownItem == item)
                shownItem = to;
            else if (item < to && shownItem > item && shownItem <= to)
                --shownItem;
            else if (to < item && shownItem >= to && shownItem < item)
                ++shownItem;
        }
        std::sort(rows_.begin(), rows_.end());
    }
    endMoveRows();
    return to;
}

void ListBoxModel::setHeld(bool held)
{
    held_ = held;
    if (!held_)
        showPending();
}

// search_ is compared with the lower-case copies as given, so callers pass a string made by
// searchString.
bool ListBoxModel::setSearch(const QString &search)
{
    if (search == search_)
        return false;
    // A longer search string can only narrow the rows already shown.
    const bool narrowing = filtered() && search.contains(search_) && shown_ == items_.size();
    beginResetModel();
    search_ = search;
    // Pending entries are not in rows_, so narrowing requires none to be waiting. Widening or
    // replacing the search rebuilds from every entry.
    if (narrowing) {
        // remove_if keeps the surviving entries in order, so rows_ stays ascending.
        const auto kept = std::remove_if(rows_.begin(), rows_.end(),
                                         [&](int item) { return !contains(lower_[item], search_); });
        rows_.erase(kept, rows_.end());
    } else {
        rebuildRows();
    }
    endResetModel();
    return true;
}

void ListBoxModel::rebuildRows()
{
    rows_.clear();
    // Rebuilding offers every entry, including those appended while held.
    shown_ = int(items_.size());
    if (!filtered())
        return;
    for (int i = 0; i < shown_; ++i) {
        if (contains(lower_[i], search_))
            rows_.push_back(i);
    }
}

QString ListBoxModel::searchString(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Characters up to U+0020 are trimmed from both ends: "  Foo\t" gives "foo". An all-blank text
    // gives an empty string, which turns the filter off.
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return lowerCase(text.mid(begin, end - begin));
}

#pragma once

#include <QAbstractListModel>
#include <QStringList>

#include <vector>

// The entries of a list box and the rows it shows. All entries are kept in
// order; while a search string is set, only the entries whose lower-case text
// contains it are rows. Entries appended while the model is held are not rows
// yet; releasing it shows them in one insertion.
class ListBoxModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ListBoxModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const QStringList &items() const { return items_; }
    // The entry shown in a row.
    int itemAt(int row) const;
    // The row showing an entry; -1 when the entry is hidden or not shown yet.
    int rowOf(int item) const;

    void append(const QString &text);
    void remove(int item);
    void clear();
    void setItems(const QStringList &items);
    // Moves the entry of a row into the gap before row `gap` (rowCount() for
    // after the last row) and returns the entry's new index.
    int moveRow(int row, int gap);

    void setHeld(bool held);
    // Sets the search string (see searchString); false when it is unchanged.
    bool setSearch(const QString &search);

    // The search string of a search text: trimmed of characters up to the
    // blank at both ends, in lower case.
    static QString searchString(const QString &text);

private:
    bool filtered() const { return !search_.isEmpty(); }
    void showPending();
    void rebuildRows();

    QStringList items_;
    QStringList lower_;          // items_ in lower case, for the search
    QString search_;
    std::vector<int> rows_;      // the entries shown, while filtered
    int shown_ = 0;              // entries [0, shown_) have been offered as rows
    bool held_ = false;
};

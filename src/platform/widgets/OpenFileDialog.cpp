#include "platform/widgets/OpenFileDialog.h"

#include "platform/widgets/ProductName.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QScreen>
#include <QSplitter>
#include <QTreeView>

#include <algorithm>

namespace {

// The columns of the dialog's detail view.
enum Column { NameColumn, SizeColumn, TypeColumn, DateColumn, ColumnCount };

// Fits every column on a 1366x768 screen, the task bar and title bar aside.
const QSize firstSize(1000, 620);

// The size the user last gave the dialog in this run; empty before.
QSize &lastSize()
{
    static QSize size;
    return size;
}

// Qt's file model writes sizes and dates in the environment's locale and
// leaves "Folder" untranslated; the rest of the player speaks Russian.
class RussianColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || index.column() == NameColumn)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QLocale russian(QLocale::Russian, QLocale::Russia);
        switch (index.column()) {
        case SizeColumn:
            return files->isDir(source) ? QString() : russian.formattedDataSize(files->size(source));
        case TypeColumn:
            return files->isDir(source) ? QStringLiteral("Папка") : QIdentityProxyModel::data(index, role);
        case DateColumn:
            return russian.toString(files->lastModified(source), QLocale::ShortFormat);
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }
};

// Widens the size, type and date columns to what the shown folder needs and
// gives the name column the rest of the view.
void fitColumns(QTreeView *view)
{
    QHeaderView *header = view->header();
    const QAbstractItemView *items = view;   // QTreeView hides sizeHintForColumn
    int others = 0;
    for (int column = SizeColumn; column < ColumnCount; ++column) {
        const int needed = std::max(items->sizeHintForColumn(column), header->sectionSizeHint(column));
        header->resizeSection(column, std::max(header->sectionSize(column), needed));
        others += header->sectionSize(column);
    }
    const int nameWidth = view->viewport()->width() - others;
    header->resizeSection(NameColumn, std::max(nameWidth, header->sectionSizeHint(NameColumn)));
}

// The size the dialog opens at: the user's last one in this run, or else
// one that fits the screen.
QSize openingSize()
{
    if (lastSize().isValid())
        return lastSize();
    QSize size = firstSize;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize());
    return size;
}

} // namespace

bool RunOpenFileDialog(const OpenFilesRequest &request, OpenFilesAnswer *answer)
{
    QFileDialog dialog(QApplication::activeWindow(), ProductName);
    // Qt's own dialog: the same look and the same Russian texts on every
    // desktop, which a desktop's native dialog does not promise.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new RussianColumns(&dialog));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setNameFilters(request.nameFilters);
    if (request.selectedFilter >= 0 && request.selectedFilter < request.nameFilters.size())
        dialog.selectNameFilter(request.nameFilters[request.selectedFilter]);
    dialog.resize(openingSize());
    // Room for the side bar's folder names.
    if (auto *splitter = dialog.findChild<QSplitter *>(QStringLiteral("splitter")))
        splitter->setSizes({200, dialog.width() - 200});

    if (auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        auto fit = [view] { fitColumns(view); };
        if (auto *files = qobject_cast<QFileSystemModel *>(dialog.proxyModel()->sourceModel()))
            QObject::connect(files, &QFileSystemModel::directoryLoaded, view, fit, Qt::QueuedConnection);
        QObject::connect(&dialog, &QFileDialog::directoryEntered, view, fit, Qt::QueuedConnection);
        QMetaObject::invokeMethod(view, fit, Qt::QueuedConnection);
    }

    const bool confirmed = dialog.exec() == QDialog::Accepted;
    lastSize() = dialog.size();
    if (!confirmed)
        return false;
    answer->files = dialog.selectedFiles();
    answer->selectedFilter = request.nameFilters.indexOf(dialog.selectedNameFilter());
    return true;
}

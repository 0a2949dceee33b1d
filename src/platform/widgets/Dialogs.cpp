#include "platform/widgets/Dialogs.h"

#include "platform/widgets/OpenFileDialog.h"
#include "platform/widgets/ProductName.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace {

QStringList splitPatterns(const QString &text, QChar separator)
{
    QStringList patterns;
    for (const QString &part : text.split(separator, Qt::SkipEmptyParts)) {
        const QString pattern = part.trimmed();
        if (!pattern.isEmpty())
            patterns << pattern;
    }
    return patterns;
}

// How many characters of a message a box shows at most. Laying a text out
// takes time in proportion to its length, seconds for a megabyte.
constexpr qsizetype shownTextLength = 2000;

// A message longer than a box can show stays the box's text, whole, while
// the box shows its beginning and its end in place of it.
void showLongTextShortened(QMessageBox *box)
{
    const QString text = box->text();
    auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    auto *grid = qobject_cast<QGridLayout *>(box->layout());
    const int index = grid ? grid->indexOf(label) : -1;
    if (text.size() <= shownTextLength || index < 0)
        return;
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    auto *shown = new QLabel(text.left(shownTextLength / 2) + QChar(0x2026) + text.right(shownTextLength / 2), box);
    shown->setTextFormat(Qt::PlainText);
    shown->setWordWrap(true);
    shown->setTextInteractionFlags(label->textInteractionFlags());
    shown->setContentsMargins(label->contentsMargins());
    label->hide();
    grid->addWidget(shown, row, column, rowSpan, columnSpan);
}

// A box is wide enough that a window manager's title bar shows the whole
// product name beside its buttons. The width is given to the box's layout,
// which the box sizes itself by; a minimum on its label would cut the text.
constexpr int minimumBoxWidth = 300;

void keepWideEnoughForItsTitle(QMessageBox *box)
{
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
        grid->addItem(new QSpacerItem(minimumBoxWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

int runMessageBox(QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons,
                  QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, ProductName, text, buttons, QApplication::activeWindow());
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    keepWideEnoughForItsTitle(&box);
    showLongTextShortened(&box);
    box.exec();
    if (box.clickedButton() == box.button(QMessageBox::Yes))
        return mrYes;
    if (box.clickedButton() == box.button(QMessageBox::No))
        return mrNo;
    return mrCancel;
}

class QtDialogs : public DialogService {
public:
    bool OpenFiles(const OpenFilesRequest &request, OpenFilesAnswer *answer) override
    {
        return RunOpenFileDialog(request, answer);
    }

    void ShowMessage(const QString &text) override
    {
        runMessageBox(QMessageBox::Information, text, QMessageBox::Yes, QMessageBox::Yes);
    }

    void MessageDialog(const QString &text, std::function<void(int)> closeDialogProc) override
    {
        // exec() runs a nested event loop, so the windows' timers keep firing.
        const int result = runMessageBox(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No,
                                         QMessageBox::No);
        if (closeDialogProc)
            closeDialogProc(result);
    }

    void OpenUrl(const QString &url) override
    {
        QDesktopServices::openUrl(QUrl(url));
    }

    void ShowError(const QString &text) override
    {
        runMessageBox(QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
    }
};

DialogService *&installedService()
{
    static DialogService *service = nullptr;
    return service;
}

} // namespace

QList<FileFilter> ParseFilterText(const QString &filter)
{
    QList<FileFilter> filters;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters.append({parts[i], splitPatterns(parts[i + 1], QLatin1Char(';'))});
    return filters;
}

QString QtNameFilter(const FileFilter &filter)
{
    QString description = filter.description.trimmed();
    const qsizetype open = description.lastIndexOf(QLatin1Char('('));
    if (open >= 0 && description.endsWith(QLatin1Char(')'))) {
        const QString listed = description.mid(open + 1, description.size() - open - 2);
        if (splitPatterns(listed, QLatin1Char(';')) == filter.patterns)
            description = description.left(open).trimmed();
    }
    const QString patterns = filter.patterns.join(QLatin1Char(' '));
    return description.isEmpty() ? patterns : description + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

DialogService &Dialogs()
{
    static QtDialogs qtDialogs;
    DialogService *service = installedService();
    return service ? *service : qtDialogs;
}

void SetDialogService(DialogService *service)
{
    installedService() = service;
}

bool TOpenDialog::Execute()
{
    OpenFilesRequest request;
    for (const FileFilter &filter : ParseFilterText(Filter))
        request.nameFilters << QtNameFilter(filter);
    // An index outside the list opens with the first filter.
    request.selectedFilter = FilterIndex >= 0 && FilterIndex < request.nameFilters.size() ? FilterIndex : 0;
    request.multiSelect = MultiSelect;

    OpenFilesAnswer answer;
    if (!Dialogs().OpenFiles(request, &answer) || answer.files.isEmpty())
        return false;
    Files = answer.files;
    FileName = Files.first();
    if (answer.selectedFilter >= 0)
        FilterIndex = answer.selectedFilter;
    return true;
}

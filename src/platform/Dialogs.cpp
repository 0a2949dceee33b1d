/*
 * Provides the program's dialogs behind the DialogService interface, where a built-in Qt
 * implementation answers unless another service has been installed with SetDialogService. Message
 * boxes all go through runMessageBox, which titles them with the product name, parents them on the
 * active window and turns the pressed button into mrYes, mrNo or mrCancel. The open-file dialog
 * turns its pipe-separated filter text into Qt name filters before it asks the service for files.
 */
#include "platform/Dialogs.h"

#include "platform/OpenFileDialog.h"
#include "platform/ProductName.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace {

// Splits on the separator, trims each part and drops blank ones, so " *.a ; ;*.b" gives *.a and
// *.b.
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

int runMessageBox(QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons,
                  QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, ProductName, text, buttons, QApplication::activeWindow());
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    box.exec();
    // Any other button, and closing the box without pressing one, yields mrCancel.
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
        // No is the default button; the callback, when one is given, receives the mapped result
        // after the box has closed.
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
    // Stays null until SetDialogService installs a service; passing null again goes back to the Qt
    // dialogs.
    static DialogService *service = nullptr;
    return service;
}

} // namespace

QList<FileFilter> ParseFilterText(const QString &filter)
{
    QList<FileFilter> filters;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Parts are taken in pairs, description then patterns: "Lists|*.m3u;*.txt|All|*" gives two
    // filters, and an unpaired last part is ignored.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters.append({parts[i], splitPatterns(parts[i + 1], QLatin1Char(';'))});
    return filters;
}

QString QtNameFilter(const FileFilter &filter)
{
    QString description = filter.description.trimmed();
    const qsizetype open = description.lastIndexOf(QLatin1Char('('));
    // A description that already ends in its own pattern list loses that list, so "Lists
    // (*.m3u;*.txt)" with those two patterns becomes "Lists (*.m3u *.txt)" instead of showing the
    // list twice.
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
    // A cancelled dialog, or one that returns no files, leaves Files, FileName and FilterIndex as
    // they were.
    if (!Dialogs().OpenFiles(request, &answer) || answer.files.isEmpty())
        return false;
    Files = answer.files;
    FileName = Files.first();
    // FilterIndex changes only when the service reports a non-negative filter.
    if (answer.selectedFilter >= 0)
        FilterIndex = answer.selectedFilter;
    return true;
}

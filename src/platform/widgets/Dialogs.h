#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

// Results that a confirmation box reports to its close-dialog procedure.
enum TModalResult { mrCancel = 2, mrYes = 6, mrNo = 7 };

// One filter of an open dialog: its description and its patterns.
struct FileFilter {
    QString description;
    QStringList patterns;
};

// Parses "desc|p1;p2|desc|p1|..." into its filters. A trailing description
// without patterns is dropped.
QList<FileFilter> ParseFilterText(const QString &filter);

// The name filter QFileDialog shows for a filter: "desc (p1 p2)". When the
// description already ends in its own pattern list "(p1;p2)", that list is
// replaced, so the patterns are not shown twice.
QString QtNameFilter(const FileFilter &filter);

// What an open dialog shows.
struct OpenFilesRequest {
    QStringList nameFilters;   // as built by QtNameFilter
    int selectedFilter = 0;    // 0-based index into nameFilters
    bool multiSelect = false;
};

// What a confirmed open dialog reports.
struct OpenFilesAnswer {
    QStringList files;         // full path names, in the dialog's order
    int selectedFilter = 0;    // the filter active at confirmation
};

// The user-facing dialogs of the player. The program uses the Qt one; tests
// install a scripted one.
class DialogService {
public:
    virtual ~DialogService() = default;

    // Shows a modal open dialog; false when it was cancelled.
    virtual bool OpenFiles(const OpenFilesRequest &request, OpenFilesAnswer *answer) = 0;
    // A modal information box with the single button Yes; returns when closed.
    virtual void ShowMessage(const QString &text) = 0;
    // A modal confirmation box with Yes and No, No the default. Calls
    // closeDialogProc once with mrYes, mrNo or mrCancel before it returns.
    // Timers go on running while the box is open.
    virtual void MessageDialog(const QString &text, std::function<void(int)> closeDialogProc) = 0;
    // Hands a web address to the desktop.
    virtual void OpenUrl(const QString &url) = 0;
    // The error box of the application's default error handling.
    virtual void ShowError(const QString &text) = 0;
};

// The installed service: the Qt one unless a test installed another.
DialogService &Dialogs();
// Installs a service; nullptr restores the Qt one. The caller keeps ownership.
void SetDialogService(DialogService *service);

// A file-open dialog. FilterIndex counts the filters from 0; it starts at 1
// and after a confirmed choice holds the filter that was active then.
class TOpenDialog : public QObject {
    Q_OBJECT
public:
    explicit TOpenDialog(QObject *parent = nullptr) : QObject(parent) {}

    QString Filter;
    int FilterIndex = 1;
    bool MultiSelect = false;
    QString FileName;    // the first chosen file
    QStringList Files;   // all chosen files

    // Shows the dialog through Dialogs(); true when the user confirmed.
    bool Execute();
};

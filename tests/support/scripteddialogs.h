#pragma once

#include "platform/widgets/Dialogs.h"

#include <QList>
#include <QQueue>

#include <functional>

// A dialog service for tests: it records every call and answers from queues
// filled by the test. Installed for its lifetime; the previous service (the
// Qt one) comes back when it is destroyed.
class ScriptedDialogs : public DialogService {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // Answers, used in order. An open dialog without a queued answer is
    // cancelled; a confirmation without one is answered No.
    void queueOpen(const QStringList &files, int filterIndex = -1);   // -1: confirm with the filter shown
    void queueOpenCancel();
    // whileOpen runs while the box is "open", before the answer is given.
    void queueConfirm(int result, std::function<void()> whileOpen = {});
    void queueYes(std::function<void()> whileOpen = {}) { queueConfirm(mrYes, std::move(whileOpen)); }
    void queueNo(std::function<void()> whileOpen = {}) { queueConfirm(mrNo, std::move(whileOpen)); }

    // Recorded calls.
    QList<OpenFilesRequest> openRequests;
    QStringList messages;        // ShowMessage texts
    QStringList confirmations;   // MessageDialog texts
    QList<int> confirmResults;   // what each close-dialog procedure was given
    QStringList urls;
    QStringList errors;

    bool OpenFiles(const OpenFilesRequest &request, OpenFilesAnswer *answer) override;
    void ShowMessage(const QString &text) override;
    void MessageDialog(const QString &text, std::function<void(int)> closeDialogProc) override;
    void OpenUrl(const QString &url) override;
    void ShowError(const QString &text) override;

private:
    struct OpenAnswer {
        bool confirm = false;
        QStringList files;
        int filterIndex = -1;
    };
    struct ConfirmAnswer {
        int result = mrNo;
        std::function<void()> whileOpen;
    };
    QQueue<OpenAnswer> openAnswers_;
    QQueue<ConfirmAnswer> confirmAnswers_;
};

/*
 * Stands in as the dialog service: each call is recorded in a public list and answered from one of
 * two first-in-first-out queues. Open answers come from openAnswers_ and confirmation answers from
 * confirmAnswers_. The constructor installs the object and the destructor removes it.
 */
#include "scripteddialogs.h"

ScriptedDialogs::ScriptedDialogs()
{
    SetDialogService(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    SetDialogService(nullptr);
}

void ScriptedDialogs::queueOpen(const QStringList &files, int filterIndex)
{
    openAnswers_.enqueue({true, files, filterIndex});
}

void ScriptedDialogs::queueOpenCancel()
{
    // A default OpenAnswer has confirm false, so when it is dequeued the dialog is cancelled.
    openAnswers_.enqueue({});
}

void ScriptedDialogs::queueConfirm(int result, std::function<void()> whileOpen)
{
    confirmAnswers_.enqueue({result, std::move(whileOpen)});
}

bool ScriptedDialogs::OpenFiles(const OpenFilesRequest &request, OpenFilesAnswer *answer)
{
    // The request is recorded even when the answer then cancels.
    openRequests.append(request);
    if (openAnswers_.isEmpty())
        return false;
    const OpenAnswer next = openAnswers_.dequeue();
    if (!next.confirm)
        return false;
    // A single-select dialog gets only the first queued file: {a, b} gives {a}.
    answer->files = request.multiSelect ? next.files : next.files.mid(0, 1);
    // Where filterIndex is -1, the filter the request asked for is kept.
    answer->selectedFilter = next.filterIndex >= 0 ? next.filterIndex : request.selectedFilter;
    return true;
}

void ScriptedDialogs::ShowMessage(const QString &text)
{
    messages.append(text);
}

void ScriptedDialogs::MessageDialog(const QString &text, std::function<void(int)> closeDialogProc)
{
    confirmations.append(text);
    ConfirmAnswer next;
    // If the queue is empty, the default ConfirmAnswer answers mrNo and has no whileOpen.
    if (!confirmAnswers_.isEmpty())
        next = confirmAnswers_.dequeue();
    // Runs before the result is recorded or passed on, so the test sees the state while the box is
    // open.
    if (next.whileOpen)
        next.whileOpen();
    // Recorded even when there is no close procedure to call.
    confirmResults.append(next.result);
    if (closeDialogProc)
        closeDialogProc(next.result);
}

void ScriptedDialogs::OpenUrl(const QString &url)
{
    urls.append(url);
}

void ScriptedDialogs::ShowError(const QString &text)
{
    errors.append(text);
}

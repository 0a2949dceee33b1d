/*
 * Sets up the application object and catches errors that escape event delivery, showing them in an
 * error box. It also keeps the first error raised during start-up until the program takes it.
 */
#include "platform/TApplication.h"

#include "platform/Dialogs.h"

#include <clocale>
#include <exception>

namespace {
bool startingUpNow = false;
std::exception_ptr startupError;
}

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // libmpv refuses to start under a locale whose decimal separator is not
    // a point; Qt has just set the locale from the environment.
    std::setlocale(LC_NUMERIC, "C");
    setApplicationName(QStringLiteral("tolvu-player"));
    setApplicationDisplayName(QString());
    // Closing the last window does not end the program on its own.
    setQuitOnLastWindowClosed(false);
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        HandleException(error);
    } catch (...) {
        // An error not derived from std::exception is shown with a fixed message.
        HandleException(std::runtime_error("Неизвестная ошибка."));
    }
    // After an error the event counts as not handled.
    return false;
}

void TApplication::HandleException(const std::exception &error)
{
    Dialogs().ShowError(QString::fromUtf8(error.what()));
}

void TApplication::SetStartingUp(bool on) { startingUpNow = on; }

bool TApplication::StartingUp() { return startingUpNow; }

void TApplication::KeepStartupError(std::exception_ptr error)
{
    // Only the first start-up error is kept; later ones are dropped.
    if (!startupError)
        startupError = error;
}

std::exception_ptr TApplication::TakeStartupError()
{
    std::exception_ptr error = startupError;
    // Taking the error clears it, so a second call returns null.
    startupError = nullptr;
    return error;
}

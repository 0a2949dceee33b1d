#include "platform/widgets/TApplication.h"

#include "platform/widgets/Dialogs.h"

#include <QFile>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>
#include <exception>
#include <stdexcept>

namespace {
bool startingUpNow = false;

// An error that is no exception of the standard library: told as unknown,
// or kept to end the program while it starts.
void handleUnknownError()
{
    const std::runtime_error unknown("Неизвестная ошибка.");
    if (startingUpNow)
        TApplication::KeepStartupError(std::make_exception_ptr(unknown));
    else
        TApplication::HandleException(unknown);
}

std::exception_ptr startupError;
} // namespace

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // libmpv refuses to start under a locale whose decimal separator is not
    // a point; Qt has just set the locale from the environment.
    std::setlocale(LC_NUMERIC, "C");
    // The name is the class of every window (WM_CLASS) and matches the
    // desktop entry. The display name stays empty: Qt would append a set one
    // to every window caption.
    setApplicationName(QStringLiteral("tolvu-player"));
    setApplicationDisplayName(QString());
    setDesktopFileName(QStringLiteral("tolvu-player"));
    setQuitOnLastWindowClosed(false);
    setWindowIcon(QIcon(QStringLiteral(":/tolvu-player.svg")));
    QFile style(QStringLiteral(":/tolvu.qss"));
    if (style.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(style.readAll()));

    // The windows speak Russian, and so do Qt's own dialogs and messages,
    // and the names of file types, whatever the environment's locale.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    auto *translator = new QTranslator(this);
    if (translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        HandleException(error);
    } catch (...) {
        handleUnknownError();
    }
    return false;
}

void TApplication::HandleException(const std::exception &error)
{
    Dialogs().ShowError(QString::fromUtf8(error.what()));
}

void TApplication::RunHandler(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const std::exception &error) {
        if (startingUpNow)
            KeepStartupError(std::current_exception());
        else
            HandleException(error);
    } catch (...) {
        handleUnknownError();
    }
}

void TApplication::SetStartingUp(bool on) { startingUpNow = on; }

bool TApplication::StartingUp() { return startingUpNow; }

void TApplication::KeepStartupError(std::exception_ptr error)
{
    if (!startupError)
        startupError = error;
}

std::exception_ptr TApplication::TakeStartupError()
{
    std::exception_ptr error = startupError;
    startupError = nullptr;
    return error;
}

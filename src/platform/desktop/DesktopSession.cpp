/*
 * Sets the toolkit platform through the environment, holds the toolkit's messages back until the
 * application object exists, and tells whether window positions are known. ToolkitPlatformChoice
 * writes QT_QPA_PLATFORM when made and puts it back at most once, since changed_ is cleared on the
 * first restore. StartupMessages installs holdMessage, which queues each message under heldLock
 * and turns a fatal one into one line and exit status 1. started() puts the earlier handler back
 * and replays the queue in arrival order.
 */
#include "platform/desktop/DesktopSession.h"

#include <QGuiApplication>
#include <QList>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {
const char *const PlatformVariable = "QT_QPA_PLATFORM";
} // namespace

QByteArray ToolkitPlatform(const QByteArray &qpaPlatform, const QByteArray &waylandDisplay,
                           const QByteArray &display)
{
    // The user's own value wins, so "wayland" comes back unchanged.
    if (!qpaPlatform.isEmpty())
        return qpaPlatform;
    // WAYLAND_DISPLAY "wayland-0" with DISPLAY ":0" gives "xcb"; WAYLAND_DISPLAY alone gives
    // empty.
    if (!waylandDisplay.isEmpty() && !display.isEmpty())
        return QByteArrayLiteral("xcb");
    return {};
}

ToolkitPlatformChoice::ToolkitPlatformChoice()
    : wasSet_(qEnvironmentVariableIsSet(PlatformVariable)), old_(qgetenv(PlatformVariable))
{
    const QByteArray platform = ToolkitPlatform(old_, qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"));
    // The variable is written only when the choice differs, so a user's value or an empty choice
    // with nothing set leaves changed_ false.
    if (platform != old_) {
        qputenv(PlatformVariable, platform);
        changed_ = true;
    }
}

ToolkitPlatformChoice::~ToolkitPlatformChoice() { restore(); }

void ToolkitPlatformChoice::restore()
{
    if (!changed_)
        return;
    // old_ is empty both when the variable was unset and when it was set to empty, so wasSet_
    // tells which of the two to bring back.
    if (wasSet_)
        qputenv(PlatformVariable, old_);
    else
        qunsetenv(PlatformVariable);
    changed_ = false;
}

namespace {

// A message of the toolkit, with copies of its context's texts.
struct HeldMessage {
    QtMsgType type;
    // The context's texts are copied, so a held message does not depend on the caller's strings;
    // pass() builds a context from these copies.
    QByteArray file, function, category;
    int line;
    QString text;
};

// Guards held, since the handler may be called on any thread.
std::mutex heldLock;
QList<HeldMessage> held;
QtMessageHandler passOn = nullptr;

void pass(const HeldMessage &message)
{
    const QMessageLogContext context(message.file.constData(), message.line, message.function.constData(),
                                     message.category.constData());
    passOn(message.type, context, message.text);
}

void holdMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtFatalMsg) {
        const std::lock_guard<std::mutex> guard(heldLock);
        held.append({type, context.file, context.function, context.category, context.line, text});
        return;
    }
    // Before the application object exists, the toolkit gives up only when
    // it cannot start its platform. Its own words (reinstalling the program)
    // would mislead; what the user needs to know is that there is no
    // desktop. Someone who looks into the toolkit's plugins gets its words
    // as well.
    if (qEnvironmentVariableIsSet("QT_DEBUG_PLUGINS")) {
        const std::lock_guard<std::mutex> guard(heldLock);
        for (const HeldMessage &message : std::as_const(held))
            std::fprintf(stderr, "%s\n", qUtf8Printable(message.text));
        std::fprintf(stderr, "%s\n", qUtf8Printable(text));
    }
    std::fprintf(stderr, "tolvu-player: %s\n", qUtf8Printable(StartupMessages::NoDesktopText()));
    std::fflush(stderr);
    // std::_Exit ends at once with status 1, running no destructors or exit handlers.
    std::_Exit(1);
}

} // namespace

StartupMessages::StartupMessages() { passOn = qInstallMessageHandler(holdMessage); }

StartupMessages::~StartupMessages() { started(); }

void StartupMessages::started()
{
    if (!passOn)
        return;
    // The earlier handler goes back before the swap, so no message can join held once it has been
    // emptied.
    qInstallMessageHandler(passOn);
    QList<HeldMessage> messages;
    {
        const std::lock_guard<std::mutex> guard(heldLock);
        messages.swap(held);
    }
    // Replayed outside the lock, so the handler never runs while heldLock is held.
    for (const HeldMessage &message : std::as_const(messages))
        pass(message);
    passOn = nullptr;
}

QString StartupMessages::NoDesktopText()
{
    return QStringLiteral("Плееру нужен графический рабочий стол, а подключиться к нему не удалось.");
}

namespace {
QString platformNameForTesting;
} // namespace

bool PositionsKnownOn(const QString &platformName)
{
    // A prefix test: "xcb" and "offscreen" give true, while "wayland" and "wayland-egl" give
    // false.
    return !platformName.startsWith(QLatin1String("wayland"));
}

bool WindowPositionsKnown()
{
    return PositionsKnownOn(platformNameForTesting.isEmpty() ? QGuiApplication::platformName()
                                                              : platformNameForTesting);
}

void SetPlatformNameForTesting(const QString &name) { platformNameForTesting = name; }

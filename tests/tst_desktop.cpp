#include "testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>

// The player as a desktop sees it: the built player runs as its own process
// on an X server of this test's own, under a window manager, with a sound
// server of its own. The window manager lists its window with the player's
// class and icon; the sound server lists its sound under the player's name.
namespace {

constexpr int startTimeoutMs = 20000;

// A started helper program, ended when the fixture goes.
struct Helper {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();

    ~Helper()
    {
        if (process->state() == QProcess::NotRunning)
            return;
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
};

QString run(const QProcessEnvironment &env, const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(10000))
        p.kill();
    p.waitForFinished(2000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// One property of a window, read as the window manager reads it.
struct WindowProperty {
    Atom type = None;
    int format = 0;
    QByteArray bytes;        // the property's items as Xlib hands them over
    unsigned long items = 0;
};

WindowProperty readProperty(Display *display, Window window, const char *name)
{
    WindowProperty property;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1 << 22, False,
                           AnyPropertyType, &property.type, &property.format, &property.items, &after, &data)
            == Success
        && data) {
        const int itemSize = property.format == 32 ? int(sizeof(long)) : property.format / 8;
        property.bytes = QByteArray(reinterpret_cast<const char *>(data), int(property.items) * itemSize);
        XFree(data);
    }
    return property;
}

// The windows the window manager manages, from its client list on the root.
QList<Window> managedWindows(Display *display)
{
    const WindowProperty list = readProperty(display, DefaultRootWindow(display), "_NET_CLIENT_LIST");
    QList<Window> windows;
    const auto *ids = reinterpret_cast<const long *>(list.bytes.constData());
    for (unsigned long i = 0; i < list.items; ++i)
        windows << Window(ids[i]);
    return windows;
}

QString windowName(Display *display, Window window)
{
    return QString::fromUtf8(readProperty(display, window, "_NET_WM_NAME").bytes);
}

// The player window among the windows the window manager manages.
Window playerWindow(Display *display)
{
    for (Window w : managedWindows(display))
        if (windowName(display, w).startsWith(QStringLiteral("Толву.Плеер")))
            return w;
    return None;
}

// The icons of _NET_WM_ICON: width, height, then width x height ARGB pixels,
// one after the other.
QList<QImage> windowIcons(Display *display, Window window)
{
    const WindowProperty property = readProperty(display, window, "_NET_WM_ICON");
    const auto *values = reinterpret_cast<const long *>(property.bytes.constData());
    QList<QImage> icons;
    unsigned long at = 0;
    while (at + 2 <= property.items) {
        const int width = int(values[at]);
        const int height = int(values[at + 1]);
        at += 2;
        if (width <= 0 || height <= 0 || at + quint64(width) * quint64(height) > property.items)
            break;
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, QRgb(quint32(values[at + quint64(y) * width + x])));
        at += quint64(width) * quint64(height);
        icons << image;
    }
    return icons;
}

// The lines "key = value" of pactl's listing of one kind, block by block.
QList<QMap<QString, QString>> pactlBlocks(const QString &listing)
{
    QList<QMap<QString, QString>> blocks;
    static const QRegularExpression property(QStringLiteral("^\\s*([a-z0-9_.]+) = \"(.*)\"$"));
    for (const QString &line : listing.split(QLatin1Char('\n'))) {
        if (!line.isEmpty() && !line.at(0).isSpace())
            blocks.append(QMap<QString, QString>());
        const QRegularExpressionMatch m = property.match(line);
        if (m.hasMatch() && !blocks.isEmpty())
            blocks.last().insert(m.captured(1), m.captured(2));
    }
    return blocks;
}

} // namespace

class TestDesktop : public QObject {
    Q_OBJECT
private slots:
    void thePlayersOwnNameClassAndIcon()
    {
        const QString player = QString::fromLocal8Bit(qgetenv("TOLVU_TEST_BUILD")) + QStringLiteral("/../tolvu-player");
        QVERIFY2(QFile::exists(player), "the player executable is built");

        QTemporaryDir home;
        QTemporaryDir runtime;
        QVERIFY(home.isValid() && runtime.isValid());
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        // An X server of this test's own: the window manager places windows
        // there without moving those of other tests. It does not reset
        // itself when its last client goes, which would turn away the
        // clients that connect meanwhile.
        Helper xServer;
        xServer.process->start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                        QStringLiteral("-screen"), QStringLiteral("0"),
                                                        QStringLiteral("1366x768x24"), QStringLiteral("-nolisten"),
                                                        QStringLiteral("tcp"), QStringLiteral("-noreset")});
        QVERIFY2(xServer.process->waitForStarted(startTimeoutMs), "Xvfb starts");
        QByteArray number;
        QElapsedTimer waited;
        waited.start();
        while (!number.contains('\n') && waited.elapsed() < startTimeoutMs) {
            xServer.process->waitForReadyRead(500);
            number += xServer.process->readAllStandardOutput();
        }
        QVERIFY2(number.contains('\n'), "Xvfb names its display");
        const QString display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + runtime.filePath(QStringLiteral("pulse/native")));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));

        Helper windowManager;
        windowManager.process->setProcessEnvironment(env);
        windowManager.process->start(QStringLiteral("openbox"), {});
        QVERIFY2(windowManager.process->waitForStarted(startTimeoutMs), "openbox starts");

        // A sound server of its own, with a silent output, no session bus
        // and no cookie to share.
        Helper soundServer;
        soundServer.process->setProcessEnvironment(env);
        soundServer.process->start(QStringLiteral("pulseaudio"),
                                   {QStringLiteral("--daemonize=no"), QStringLiteral("-n"),
                                    QStringLiteral("--use-pid-file=no"), QStringLiteral("--exit-idle-time=-1"),
                                    QStringLiteral("--disable-shm=yes"), QStringLiteral("--realtime=no"),
                                    QStringLiteral("--high-priority=no"),
                                    QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1"),
                                    QStringLiteral("--load=module-null-sink")});
        QVERIFY2(soundServer.process->waitForStarted(startTimeoutMs), "pulseaudio starts");
        QString info;
        QTRY_VERIFY2_WITH_TIMEOUT(
            (info = run(env, QStringLiteral("pactl"), {QStringLiteral("info")})).contains(QStringLiteral("Server Name")),
            qPrintable(QStringLiteral("pactl info answered: \"%1\"").arg(info)), startTimeoutMs);

        // A list of one file long enough to be playing while it is looked at.
        const QString song = home.filePath(QStringLiteral("song.wav"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                      QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=60"),
                      song});
        if (!ffmpeg.waitForFinished(60000))
            ffmpeg.kill();
        ffmpeg.waitForFinished(2000);
        QCOMPARE(ffmpeg.exitCode(), 0);
        writeFile(home.filePath(QStringLiteral("tolvu.listbox.ini")), song.toUtf8() + '\n');
        writeFile(home.filePath(QStringLiteral("tolvu.settings.ini")), "[List]\nLast=0\nPos=0\n");

        Helper playerProcess;
        playerProcess.process->setProcessEnvironment(env);
        playerProcess.process->start(player, {});
        QVERIFY(playerProcess.process->waitForStarted(startTimeoutMs));

        Display *x = XOpenDisplay(display.toLatin1().constData());
        QVERIFY(x);
        const auto closeDisplay = qScopeGuard([x] { XCloseDisplay(x); });

        // The window manager lists the player window.
        Window main = None;
        QTRY_VERIFY2_WITH_TIMEOUT((main = playerWindow(x)) != None,
                                  qPrintable(QStringLiteral("the manager lists no player window; the player %1, wrote: \"%2\"")
                                                 .arg(playerProcess.process->state() == QProcess::NotRunning
                                                          ? QStringLiteral("has ended")
                                                          : QStringLiteral("runs"))
                                                 .arg(QString::fromLocal8Bit(
                                                     playerProcess.process->readAllStandardOutput()
                                                     + playerProcess.process->readAllStandardError()))),
                                  startTimeoutMs);

        // Its class, which a task bar matches with the desktop entry.
        const WindowProperty wmClass = readProperty(x, main, "WM_CLASS");
        const QList<QByteArray> classParts = wmClass.bytes.split('\0');
        QCOMPARE(classParts.value(0), QByteArray("tolvu-player"));
        QCOMPARE(classParts.value(1), QByteArray("tolvu-player"));

        // Its icon, at the sizes a task bar and Alt+Tab ask for: the player's
        // own picture.
        const QList<QImage> icons = windowIcons(x, main);
        QList<int> widths;
        for (const QImage &icon : icons)
            widths << icon.width();
        QVERIFY2(widths.contains(32) && widths.contains(64), qPrintable(QStringLiteral("%1 icons").arg(icons.size())));
        const QImage shown = icons.at(widths.indexOf(32));
        const QImage ours = QIcon(QStringLiteral(":/tolvu-player.svg")).pixmap(32, 32).toImage()
                                .convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(shown.size(), ours.size());
        QVERIFY(shown == ours);

        // The desktop entry names the same class and icon.
        const QString entry = QString::fromUtf8(readFile(QDir::cleanPath(
            QString::fromLocal8Bit(qgetenv("TOLVU_TEST_DATA")) + QStringLiteral("/../../res/tolvu-player.desktop"))));
        QVERIFY(entry.contains(QStringLiteral("\nStartupWMClass=tolvu-player\n")));
        QVERIFY(entry.contains(QStringLiteral("\nIcon=tolvu-player\n")));
        QVERIFY(entry.contains(QStringLiteral("\nName[ru]=Толву.Плеер\n")));

        // Enter presses the play button: the sound server then lists the
        // player and its stream under the product's name.
        QTest::qWait(500);
        run(env, QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(main)});
        run(env, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("Return")});
        QString title;
        QTRY_VERIFY2_WITH_TIMEOUT((title = windowName(x, main)).contains(QStringLiteral("song")),
                                  qPrintable(QStringLiteral("the window's title stays \"%1\"").arg(title)), startTimeoutMs);

        auto names = [&](const QString &kind) {
            QStringList found;
            for (const auto &block :
                 pactlBlocks(run(env, QStringLiteral("pactl"), {QStringLiteral("list"), kind})))
                found << block.value(QStringLiteral("application.name"));
            return found;
        };
        QStringList streams;
        QTRY_VERIFY2_WITH_TIMEOUT((streams = names(QStringLiteral("sink-inputs"))).contains(QStringLiteral("Толву.Плеер")),
                                  qPrintable(QStringLiteral("the sound server lists the streams of: \"%1\"")
                                                 .arg(streams.join(QStringLiteral("\", \"")))),
                                  startTimeoutMs);
        QVERIFY(names(QStringLiteral("clients")).contains(QStringLiteral("Толву.Плеер")));
        // The stream is named by what plays.
        for (const auto &block : pactlBlocks(run(env, QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")})))
            QCOMPARE(block.value(QStringLiteral("media.name")), QStringLiteral("song.wav"));
        QVERIFY(!names(QStringLiteral("clients")).contains(QStringLiteral("mpv")));
    }
};

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"

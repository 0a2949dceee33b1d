// The player's three windows as the program creates them, over the real
// libmpv engine, in a home directory of their own whose play list holds the
// files given. Modes:
//   press A B [RUNS]       from a press (play button, double-click, next
//                          button) to the media player reporting Playing;
//                          prints each step's median, exits with 1 when one
//                          takes 60 ms or more
//   first-press FILE       the first press of the play button, a second
//                          after the window appeared: prints first_ms
//   play FILE SECONDS      plays FILE with the play button and measures the
//                          process over SECONDS of playing, from a second
//                          after the press on
//   idle-empty SECONDS     measures the window with nothing loaded
//   idle-paused FILE SECONDS  plays FILE for a moment, pauses it with the
//                          play button and measures the paused player
// The measuring modes print one line of key=value pairs: cpu_s (user and
// system time of all threads), wall_s, frames (pictures the video surface
// put on the screen), paints (paint events of all widgets), video_w and
// video_h (the video surface's size), drawing (how the surface draws:
// opengl or software) and peak_rss_mb (the process's peak resident memory so
// far).
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "platform/widgets/TApplication.h"
#include "platform/engine/mpvengine.h"
#include "benchutil.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>


#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr double pressGoalMs = 60;
constexpr int waitTimeoutMs = 10000;

// Runs the event loop for the given time, as the program's own loop would.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until the condition holds; false at the timeout.
bool runUntil(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > waitTimeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Counts the paint events of all widgets.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The windows in a home whose list holds the given files and whose settings
// name the first entry as the current one, so that the play button starts it.
class Player {
public:
    explicit Player(const QStringList &files)
    {
        qputenv("HOME", home_.path().toUtf8());
        writeHome(QStringLiteral("tolvu.listbox.ini"), files.join(QLatin1Char('\n')).toUtf8() + '\n');
        writeHome(QStringLiteral("tolvu.settings.ini"), "[List]\nLast=0\n");
        Form1 = new TForm1;
        Form2 = new TForm2;
        Form3 = new TForm3;
        QObject::connect(Form1->MediaPlayerControl1, &TMediaPlayerControl::frameSwapped, [this] { ++frames; });
        Form1->show();
        if (!QTest::qWaitForWindowExposed(Form1))
            std::fprintf(stderr, "bench_player: the player window was not shown\n");
        Form1->activateWindow();
        // As the program block does.
        QTimer::singleShot(0, [] { preloadMpvEngine(); });
    }

    ~Player()
    {
        delete Form3;
        delete Form2;
        delete Form1;
        Form1 = nullptr;
        Form2 = nullptr;
        Form3 = nullptr;
    }

    bool playing(const QString &file) const
    {
        return Form1->MediaPlayer1->State() == TMediaState::Playing && Form1->MediaPlayer1->FileName() == file;
    }

    // Milliseconds from the press to Playing, or -1 when it never came.
    double press(const std::function<void()> &input, const QString &file) const
    {
        QElapsedTimer timer;
        timer.start();
        input();
        if (!runUntil([&] { return playing(file); }))
            return -1;
        return timer.nsecsElapsed() / 1e6;
    }

    void clickPlay() const { QTest::mouseClick(Form1->bPause, Qt::LeftButton); }
    void clickStop() const { QTest::mouseClick(Form1->Button2, Qt::LeftButton); }
    void clickNext() const { QTest::mouseClick(Form1->bNext, Qt::LeftButton); }

    void doubleClickEntry(int row) const
    {
        auto *view = Form2->ListBox1->findChild<QAbstractItemView *>();
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Prints the measurement of the process over the given time.
    void measure(int seconds)
    {
        PaintCounter counter;
        qApp->installEventFilter(&counter);
        frames = 0;
        const double cpu = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        runFor(seconds * 1000);
        const double usedCpu = cpuSeconds() - cpu;
        qApp->removeEventFilter(&counter);
        const QSize area = Form1->MediaPlayerControl1->size();
        const bool software = Form1->MediaPlayerControl1->drawing() == TMediaPlayerControl::Drawing::Software;
        std::printf("cpu_s=%.3f wall_s=%.3f frames=%d paints=%d video_w=%d video_h=%d drawing=%s peak_rss_mb=%.1f\n",
                    usedCpu, wall.elapsed() / 1000.0, frames, counter.paints, area.width(), area.height(),
                    software ? "software" : "opengl", peakRssMb());
        std::fflush(stdout);
    }

    int frames = 0;

private:
    void writeHome(const QString &name, const QByteArray &contents)
    {
        QFile f(home_.filePath(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(contents);
    }

    QTemporaryDir home_;
};

int pressMode(const QStringList &files, int runs)
{
    Player player(files);
    const QString a = files[0];
    const QString b = files[1];
    std::vector<double> play, doubleClick, replaceByDoubleClick, replaceByNext;
    bool lost = false;
    auto keep = [&](std::vector<double> &into, double ms) {
        lost = lost || ms < 0;
        into.push_back(ms);
    };

    // The first press, which starts libmpv, is measured by first-press.
    runFor(1000);
    lost = player.press([&] { player.clickPlay(); }, a) < 0;
    Form2->show();
    if (!QTest::qWaitForWindowExposed(Form2))
        std::fprintf(stderr, "bench_player: the list window was not shown\n");
    runFor(200);
    for (int i = 0; i < runs && !lost; ++i) {
        player.clickStop();
        Form2->ListBox1->SelectItem(0);
        runFor(100);
        keep(play, player.press([&] { player.clickPlay(); }, a));
        runFor(300);
        player.clickStop();
        runFor(100);
        keep(doubleClick, player.press([&] { player.doubleClickEntry(0); }, a));
        runFor(300);
        keep(replaceByDoubleClick, player.press([&] { player.doubleClickEntry(1); }, b));
        runFor(300);
        player.doubleClickEntry(0);
        runUntil([&] { return player.playing(a); });
        runFor(300);
        keep(replaceByNext, player.press([&] { player.clickNext(); }, b));
        runFor(300);
    }
    if (lost) {
        std::printf("the media player did not report Playing within %d ms\n", waitTimeoutMs);
        return 2;
    }

    bool failed = false;
    auto row = [&](const char *what, double ms) {
        const bool ok = ms < pressGoalMs;
        failed = failed || !ok;
        std::printf("  %-58s %6.1f ms  goal < %.0f ms  %s\n", what, ms, pressGoalMs, ok ? "ok" : "MISSED");
    };
    std::printf("press to Playing with libmpv, median of %d presses\n", runs);
    row("play button, a stopped player", median(play));
    row("double-click on an entry, a stopped player", median(doubleClick));
    row("double-click on another entry, one playing: replaced", median(replaceByDoubleClick));
    row("next button, one playing: replaced", median(replaceByNext));
    return failed ? 1 : 0;
}

int firstPressMode(const QString &file)
{
    Player player({file});
    // A user's first press comes a moment after the window appeared.
    runFor(1000);
    const double ms = player.press([&] { player.clickPlay(); }, file);
    if (ms < 0) {
        std::printf("the media player did not report Playing within %d ms\n", waitTimeoutMs);
        return 2;
    }
    std::printf("first_ms=%.1f\n", ms);
    return 0;
}

int playMode(const QString &file, int seconds)
{
    Player player({file});
    if (player.press([&] { player.clickPlay(); }, file) < 0) {
        std::fprintf(stderr, "bench_player: %s did not play\n", qPrintable(file));
        return 2;
    }
    runFor(1000);
    player.measure(seconds);
    return 0;
}

int idleMode(const QString &file, int seconds)
{
    Player player(file.isEmpty() ? QStringList() : QStringList{file});
    if (!file.isEmpty()) {
        if (player.press([&] { player.clickPlay(); }, file) < 0) {
            std::fprintf(stderr, "bench_player: %s did not play\n", qPrintable(file));
            return 2;
        }
        runFor(1000);
        player.clickPlay();   // pauses: the position is kept, the file unloaded
        if (Form1->bPause->Hint() != QStringLiteral("Запуск")) {
            std::fprintf(stderr, "bench_player: the play button did not pause\n");
            return 2;
        }
    }
    runFor(1000);
    player.measure(seconds);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    QFile style(QStringLiteral(":/tolvu.qss"));
    if (style.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(style.readAll()));

    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);
    if (mode == QLatin1String("press") && args.size() >= 3)
        return pressMode({args[1], args[2]}, args.value(3, QStringLiteral("9")).toInt());
    if (mode == QLatin1String("first-press") && args.size() >= 2)
        return firstPressMode(args[1]);
    if (mode == QLatin1String("play") && args.size() >= 3)
        return playMode(args[1], args[2].toInt());
    if (mode == QLatin1String("idle-empty") && args.size() >= 2)
        return idleMode(QString(), args[1].toInt());
    if (mode == QLatin1String("idle-paused") && args.size() >= 3)
        return idleMode(args[1], args[2].toInt());
    std::fprintf(stderr,
                 "usage: bench_player press A B [RUNS] | first-press FILE | play FILE SECONDS | idle-empty SECONDS"
                 " | idle-paused FILE SECONDS\n");
    return 2;
}

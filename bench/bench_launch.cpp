// The program block of tolvu-player with clocks in it: it starts exactly as
// the player does, then prints how long after the process was spawned main()
// began, the player window's show handler had run and the window had been
// painted on the screen, with the CPU time used until then, and exits without closing the window (so that no
// file is written). bench_startup spawns it and reads that line.
//
// TOLVU_BENCH_SPAWN_NS holds the CLOCK_MONOTONIC time of the spawn in
// nanoseconds; without it the times count from main().
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/TApplication.h"
#include "platform/engine/mpvengine.h"

#include <QFile>
#include <QIcon>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <sys/resource.h>

namespace {

// CPU time of all threads so far, user and system, in microseconds.
long long cpuUs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL + usage.ru_utime.tv_usec
        + usage.ru_stime.tv_usec;
}

long long nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

// The first exposure of a window: the backing store has been flushed to the
// screen by the time the event has been handled.
class ExposeWatch : public QObject {
public:
    long long paintedNs = 0;
    long long paintedCpuUs = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && paintedNs == 0 && Form1 && watched == Form1->windowHandle()
            && Form1->windowHandle()->isExposed()) {
            QTimer::singleShot(0, this, [this] {
                paintedNs = nowNs();
                paintedCpuUs = cpuUs();
                QCoreApplication::quit();
            });
        }
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    const long long mainNs = nowNs();
    const char *spawn = std::getenv("TOLVU_BENCH_SPAWN_NS");
    const long long spawnNs = spawn ? std::atoll(spawn) : mainNs;

    TApplication app(argc, argv);
    app.setWindowIcon(QIcon(QStringLiteral(":/tolvu-player.svg")));
    QFile style(QStringLiteral(":/tolvu.qss"));
    if (style.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(style.readAll()));

    ExposeWatch watch;
    long long shownNs = 0;
    TApplication::SetStartingUp(true);
    try {
        Form1 = new TForm1;
        Form2 = new TForm2;
        Form3 = new TForm3;
        app.installEventFilter(&watch);

        Form1->show();
        if (std::exception_ptr error = TApplication::TakeStartupError())
            std::rethrow_exception(error);
        Form1->activateWindow();
        shownNs = nowNs();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_launch: %s\n", error.what());
        return 1;
    }
    TApplication::SetStartingUp(false);
    QTimer::singleShot(0, &app, [] { preloadMpvEngine(); });

    QTimer::singleShot(10000, &app, &QCoreApplication::quit);
    app.exec();
    if (watch.paintedNs == 0) {
        std::fprintf(stderr, "bench_launch: the player window was not exposed\n");
        return 1;
    }
    std::printf("main %lld shown %lld painted %lld cpu %lld\n", (mainNs - spawnNs) / 1000, (shownNs - spawnNs) / 1000,
                (watch.paintedNs - spawnNs) / 1000, watch.paintedCpuUs);
    std::fflush(stdout);
    // Leaves like a killed player: no close handler, no files written.
    std::_Exit(0);
}

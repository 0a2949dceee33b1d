// The least an idle window with a 100 ms timer costs on this machine: a Qt
// window whose timer does nothing. The reference for the player's idle cost,
// whose window runs such a timer throughout.
// Usage: bench_timerfloor SECONDS; prints cpu_s (user and system time of all
// threads over SECONDS, from a second after the window appeared).
#include "benchutil.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int seconds = app.arguments().value(1, QStringLiteral("10")).toInt();
    QLabel window(QStringLiteral("00:00:00"));
    window.resize(400, 300);
    window.show();

    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, [] {});
    tick.start();

    double before = 0;
    QTimer::singleShot(1000, [&] { before = cpuSeconds(); });
    QTimer::singleShot(1000 + seconds * 1000, [&] {
        std::printf("cpu_s=%.3f\n", cpuSeconds() - before);
        app.quit();
    });
    return app.exec();
}

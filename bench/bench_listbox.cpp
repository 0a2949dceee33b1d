// The play list at scale: 100,000 entries, a keystroke in the search box and
// an addition of 10,000 names in one update bracket. Each step is timed from
// the change to the end of the repaint. Exits with 1 when a step takes 100 ms
// or more.
#include "platform/widgets/TListBox.h"
#include "benchutil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr qint64 limitMs = 100;   // no visible stall
constexpr qint64 frameMs = 16;    // one frame, the aim for a keystroke


struct Bench {
    TListBox *list;
    bool failed = false;

    // Runs a change, lets the list lay itself out and paints it.
    qint64 time(const std::function<void()> &change)
    {
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        change();
        QApplication::processEvents();
        list->repaint();
        return timer.elapsed();
    }

    void report(const char *step, qint64 ms, qint64 aim = limitMs)
    {
        const bool ok = ms < limitMs;
        failed = failed || !ok;
        std::printf("%-58s %5lld ms  %s%s\n", step, static_cast<long long>(ms), ok ? "ok" : "TOO SLOW",
                    ok && aim < limitMs && ms >= aim ? " (over one frame)" : "");
    }

    // Types each character of text into the search box, one timing each.
    void type(const char *step, const QString &text)
    {
        qint64 worst = 0;
        for (const QChar c : text)
            worst = std::max(worst, time([&] { QTest::keyClicks(list->SearchBox(), QString(c)); }));
        report(step, worst, frameMs);
    }

    void erase(const char *step, int count)
    {
        qint64 worst = 0;
        for (int i = 0; i < count; ++i)
            worst = std::max(worst, time([&] { QTest::keyClick(list->SearchBox(), Qt::Key_Backspace); }));
        report(step, worst, frameMs);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QFile style(QStringLiteral(":/tolvu.qss"));
    if (style.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(style.readAll()));

    TListBox list;
    list.resize(700, 900);
    list.SearchBox()->SetPrompt(QStringLiteral("Поиск ..."));
    list.SearchBox()->SetText(QStringLiteral("Поиск ..."));
    list.show();
    if (!QTest::qWaitForWindowExposed(&list)) {
        std::fprintf(stderr, "the list window was not shown\n");
        return 2;
    }
    list.SearchBox()->setFocus();

    Bench bench{&list};
    const QStringList hundredThousand = benchEntries(0, 100000);
    const QStringList tenThousand = benchEntries(100000, 10000);

    std::printf("play list with %lld entries%s\n", static_cast<long long>(hundredThousand.size()),
                style.isOpen() ? ", player style sheet" : "");
    bench.report("load 100,000 entries (SetItems)", bench.time([&] { list.SetItems(hundredThousand); }));
    bench.report("select an entry at the end and scroll to it",
                 bench.time([&] { list.SelectItem(list.Count() - 1); }));
    bench.report("click into the search box: prompt to empty text",
                 bench.time([&] { list.SearchBox()->SetText(QString()); }));
    bench.type("keystroke, worst of typing \"mp3\"", QStringLiteral("mp3"));
    bench.type("keystroke, worst of typing \"artist 97\"", QStringLiteral(" artist 97"));
    bench.erase("keystroke, worst of erasing 10 characters", 10);
    bench.report("Esc: search text emptied", bench.time([&] { list.SearchBox()->SetText(QString()); }));

    const auto addBatch = [&] {
        list.BeginUpdate();
        for (const QString &name : tenThousand)
            list.Add(name);
        list.EndUpdate();
    };
    bench.report("add 10,000 names in one update bracket", bench.time(addBatch));
    list.SearchBox()->SetText(QStringLiteral("mp3"));
    bench.report("add 10,000 names in one update bracket, filtered", bench.time(addBatch));
    bench.report("delete the first entry, filtered", bench.time([&] { list.Delete(0); }));
    list.SearchBox()->SetText(QString());
    bench.report("delete the first entry", bench.time([&] { list.Delete(0); }));
    bench.report("clear", bench.time([&] { list.Clear(); }));

    std::printf("%s\n", bench.failed ? "FAILED: a step took 100 ms or more" : "all steps under 100 ms");
    return bench.failed ? 1 : 0;
}

// The play list's file at scale: loading and saving 100,000 entries with the
// player's ListFile, against reading and writing the same file line by line
// with plain std::ifstream and std::ofstream. Prints the median of several
// runs of each and the ratio; exits with 1 when the player's load or save
// takes 100 ms or more.
#include "platform/files/ListFile.h"
#include "benchutil.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double goalMs = 100;
constexpr int entryCount = 100000;
constexpr int runs = 11;


// The median time of the step in milliseconds.
double timeOf(const std::function<void()> &step)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        step();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tolvu.listbox.ini"));
    const std::string stdPath = path.toStdString();
    const std::string copyPath = dir.filePath(QStringLiteral("copy.ini")).toStdString();
    const QStringList names = benchEntries(0, entryCount);
    QString error;
    if (!ListFile::save(path, names, TextEncoding::Utf8, &error)) {
        std::fprintf(stderr, "bench_listfile: %s\n", qPrintable(error));
        return 2;
    }

    bool failed = false;
    qsizetype loaded = 0;
    const double load = timeOf([&] {
        TextFormat format;
        loaded = ListFile::load(path, &format, &error).size();
    });
    const double save = timeOf([&] { ListFile::save(path, names, TextEncoding::Utf8, &error); });

    std::vector<std::string> lines;
    const double read = timeOf([&] {
        lines.clear();
        std::ifstream in(stdPath, std::ios::binary);
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
    });
    const double write = timeOf([&] {
        std::ofstream out(copyPath, std::ios::binary);
        for (const std::string &line : lines)
            out << line << '\n';
    });
    if (loaded != entryCount || lines.size() != size_t(entryCount)) {
        std::fprintf(stderr, "bench_listfile: read %lld and %zu entries, not %d\n", static_cast<long long>(loaded),
                     lines.size(), entryCount);
        return 2;
    }

    auto row = [&](const char *what, double ms, double referenceMs) {
        const bool ok = ms < goalMs;
        failed = failed || !ok;
        std::printf("  %-40s %6.1f ms  goal < %.0f ms  %-6s std::fstream %6.1f ms, ratio %.2f\n", what, ms, goalMs,
                    ok ? "ok" : "MISSED", referenceMs, ms / referenceMs);
    };
    std::printf("play list file of %d entries (%lld bytes), median of %d runs\n", entryCount,
                static_cast<long long>(QFileInfo(path).size()), runs);
    row("load (ListFile::load)", load, read);
    row("save (ListFile::save)", save, write);
    return failed ? 1 : 0;
}

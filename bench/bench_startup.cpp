// Start-up to the first window: spawns the player with a home directory of
// its own, once empty and once holding a play list of 10,000 entries, and
// takes the median of several runs of
//  - bench_launch (the program block with clocks): spawn to main(), to the
//    show handler done and to the window painted;
//  - tolvu-player itself: spawn to its window being mapped, as seen by
//    another X client.
// Usage: bench_startup TOLVU_PLAYER BENCH_LAUNCH [RUNS]. Exits with 1 when a
// median misses the goal.
#include <X11/Xlib.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The goal in ms, applied only to rows printed with goal set; a median must be strictly below it.
constexpr double goalMs = 100;
// Bounds both the wait for a mapped window and the wait for the launcher's report, 10 s each.
constexpr int timeoutMs = 10000;

// Monotonic, so a wall-clock change during a run cannot distort the measured times; the child is
// handed a value from this same clock.
long long nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

// Takes the vector by value so sorting leaves the caller's order alone; an even count averages the
// middle two, e.g. {3,1,4,2} sorts to 1,2,3,4 and gives 2.5; an empty vector gives 0.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A play list as the player writes it: UTF-8 with its byte-order mark, one
// entry per line.
void writeList(const fs::path &file, int entries)
{
    // Binary mode, so each '\n' is written as one byte.
    std::ofstream out(file, std::ios::binary);
    out << "\xEF\xBB\xBF";
    // The path parts cycle at different periods; e.g. i=1000 gives "Artist 23/Album 46/1 - Track
    // title 1000.mp4".
    for (int i = 0; i < entries; ++i)
        out << "/home/user/Музыка/Artist " << i % 977 << "/Album " << i % 53 << "/" << i % 20 + 1
            << " - Track title " << i << (i % 2 ? ".mp3" : ".mp4") << '\n';
}

// The four optional fields are set together or not at all, only when the report line parses in
// full; main checks paintedMs and then dereferences the other three on that basis.
struct Run {
    double mappedMs = -1;                // spawn to the window's MapNotify
    std::optional<double> mainMs;        // from bench_launch's own clocks
    std::optional<double> shownMs;
    std::optional<double> paintedMs;
    std::optional<double> cpuMs;         // CPU time of all its threads until painted
};

class Starter {
public:
    // Selecting SubstructureNotify on the root window delivers MapNotify for every top-level
    // window of any client; the XSync makes the selection take effect before the first spawn.
    explicit Starter(Display *display) : display_(display)
    {
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
        XSync(display_, False);
    }

    // Spawns the program with the given home and waits for its window.
    std::optional<Run> run(const std::string &program, const fs::path &home, bool reportsItself)
    {
        // Discards events queued before this run, so a map from an earlier run or another client
        // is not taken for this one's window.
        drain();
        int out[2];
        if (pipe(out) != 0)
            return std::nullopt;
        // Taken before fork, so the fork's own cost counts toward every measured time.
        const long long spawnNs = nowNs();
        const pid_t pid = fork();
        if (pid == 0) {
            // The child's stdout goes into the pipe; both original ends are closed so only the
            // duplicate remains.
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            // Each run gets its own HOME, so the program starts from that home's files.
            setenv("HOME", home.c_str(), 1);
            setenv("TOLVU_BENCH_SPAWN_NS", std::to_string(spawnNs).c_str(), 1);
            execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
            // Reached only when execl fails; _exit skips the atexit handlers and stdio buffers
            // copied from the parent.
            _exit(127);
        }
        // The parent drops its write end, so reads can see end of file once the child's copy is
        // closed.
        close(out[1]);
        Run result;
        const long long mappedNs = waitForMap();
        if (mappedNs > 0)
            result.mappedMs = (mappedNs - spawnNs) / 1e6;
        // The report is read only from the program that prints one, and only once its window has
        // mapped; the line holds microseconds, divided by 1e3 into ms.
        if (reportsItself && mappedNs > 0) {
            std::string line = readAll(out[0]);
            long long mainUs = 0, shownUs = 0, paintedUs = 0, cpuUs = 0;
            if (std::sscanf(line.c_str(), "main %lld shown %lld painted %lld cpu %lld", &mainUs, &shownUs, &paintedUs,
                            &cpuUs) == 4) {
                result.cpuMs = cpuUs / 1e3;
                result.mainMs = mainUs / 1e3;
                result.shownMs = shownUs / 1e3;
                result.paintedMs = paintedUs / 1e3;
            }
        }
        // The child is killed once measured whatever happened, and waitpid reaps it so no zombie
        // is left.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(out[0]);
        // No window within the timeout gives nullopt, which main treats as fatal.
        if (mappedNs <= 0)
            return std::nullopt;
        return result;
    }

private:
    void drain()
    {
        // The XSync brings every event the server holds into the local queue before it is emptied.
        XSync(display_, False);
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
        }
    }

    // The time the first top-level window was mapped, or 0 at the timeout.
    long long waitForMap()
    {
        const long long deadline = nowNs() + timeoutMs * 1000000LL;
        pollfd fd{ConnectionNumber(display_), POLLIN, 0};
        while (nowNs() < deadline) {
            while (XPending(display_)) {
                XEvent event;
                XNextEvent(display_, &event);
                // Only a window without override_redirect counts, so a popup that bypasses the
                // window manager does not end the wait.
                if (event.type == MapNotify && !event.xmap.override_redirect)
                    return nowNs();
            }
            // Sleeps until the X connection is readable or the deadline; the +1 keeps a remainder
            // under 1 ms from rounding to a zero timeout and spinning, e.g. 0.4 ms left waits 1
            // ms.
            poll(&fd, 1, static_cast<int>((deadline - nowNs()) / 1000000) + 1);
        }
        // 0 means the timeout; run compares mappedNs against 0 to tell.
        return 0;
    }

    static std::string readAll(int fd)
    {
        std::string text;
        char buffer[256];
        pollfd p{fd, POLLIN, 0};
        const long long deadline = nowNs() + timeoutMs * 1000000LL;
        // Stops at end of file, a read error, a poll that sees no data for timeoutMs, or the
        // overall deadline, whichever comes first.
        while (nowNs() < deadline && poll(&p, 1, timeoutMs) > 0) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            text.append(buffer, n);
        }
        return text;
    }

    // Not owned; main opens it and closes it.
    Display *display_;
};

struct Case {
    const char *name;
    int listEntries;   // 0: an empty home
};

void printRow(const char *what, double ms, bool goal, bool *failed)
{
    std::printf("  %-52s %7.1f ms", what, ms);
    if (goal) {
        // failed is sticky: once any goal row misses, it stays true.
        const bool ok = ms < goalMs;
        *failed = *failed || !ok;
        std::printf("  goal < %.0f ms  %s", goalMs, ok ? "ok" : "MISSED");
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char *argv[])
{
    // Status 2 marks usage or setup errors, 1 a missed goal, 0 every goal met.
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TOLVU_PLAYER BENCH_LAUNCH [RUNS]\n", argv[0]);
        return 2;
    }
    const std::string player = argv[1];
    const std::string launcher = argv[2];
    // Defaults to 11 runs; a non-numeric or non-positive argument still gives at least one run.
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 11;

    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "bench_startup: no X display\n");
        return 2;
    }
    Starter starter(display);

    // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array rather than a
    // string literal.
    char pattern[] = "/tmp/tolvu-bench-startup-XXXXXX";
    if (!mkdtemp(pattern))
        return 2;
    const fs::path root = pattern;
    const fs::path listFile = root / "list-10000.ini";
    // Written once, then copied into each run's home.
    writeList(listFile, 10000);

    bool failed = false;
    const Case cases[] = {{"empty home", 0}, {"a play list of 10,000 entries", 10000}};
    std::printf("start-up to the first window, median of %d runs (other players: 117-226 ms)\n", runs);
    for (const Case &c : cases) {
        std::vector<double> mainMs, shownMs, paintedMs, cpuMs, launchMapped, playerMapped;
        // One run of each first, unmeasured: the files come into the page cache.
        for (int i = -1; i < runs; ++i) {
            // Within each iteration the launcher runs first, then the player.
            for (const bool instrumented : {true, false}) {
                // The suffix "-l" or "-p" gives the two programs separate homes; each is removed
                // right after its run.
                const fs::path home = root / ("home-" + std::to_string(i + 1) + (instrumented ? "-l" : "-p"));
                fs::create_directories(home);
                if (c.listEntries > 0)
                    fs::copy_file(listFile, home / "tolvu.listbox.ini");
                const std::optional<Run> r = starter.run(instrumented ? launcher : player, home, instrumented);
                fs::remove_all(home);
                // Any run without a window ends the whole benchmark with status 2, after the
                // temporary folder is removed.
                if (!r) {
                    std::fprintf(stderr, "bench_startup: no window from %s\n",
                                 (instrumented ? launcher : player).c_str());
                    fs::remove_all(root);
                    return 2;
                }
                if (i < 0)
                    continue;
                if (instrumented) {
                    launchMapped.push_back(r->mappedMs);
                    // launchMapped takes every measured run, while the report medians take only
                    // the runs whose line parsed.
                    if (r->paintedMs) {
                        mainMs.push_back(*r->mainMs);
                        shownMs.push_back(*r->shownMs);
                        paintedMs.push_back(*r->paintedMs);
                        cpuMs.push_back(*r->cpuMs);
                    }
                } else {
                    playerMapped.push_back(r->mappedMs);
                }
            }
        }
        std::printf("%s:\n", c.name);
        // The report rows print only when at least one run gave a report.
        if (!paintedMs.empty()) {
            printRow("bench_launch: spawn to main()", median(mainMs), false, &failed);
            printRow("bench_launch: spawn to show handler done", median(shownMs), true, &failed);
            printRow("bench_launch: spawn to window painted", median(paintedMs), true, &failed);
            printRow("bench_launch: CPU time until painted (all threads)", median(cpuMs), false, &failed);
        }
        printRow("bench_launch: spawn to window mapped (X)", median(launchMapped), false, &failed);
        // Of the two mapped rows, only the player's is held to the goal.
        printRow("tolvu-player: spawn to window mapped (X)", median(playerMapped), true, &failed);
    }
    fs::remove_all(root);
    XCloseDisplay(display);
    return failed ? 1 : 0;
}

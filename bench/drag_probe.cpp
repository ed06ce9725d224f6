// Drag benchmark: for two programs, taken in turns, the CPU time the process spends on a drag
// of the splitter bar, a real pointer with the left button held making a fixed number of
// motions at a mouse's pace.
//   drag_probe [--runs N] [--motions M] [--interval-ms T] [--server-pid PID] PROGRAM BASELINE
// With --server-pid it also reports the CPU time the X server (Xvfb) spent drawing.
#include "bench/x11_probe.h"

#include <X11/extensions/XTest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>
#include <time.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct Options {
    int runs = 10;
    int motions = 1000;
    int intervalMs = 4;
    pid_t server = -1;
    std::vector<std::string> programs;
};

struct Figures {
    std::vector<double> statUs;    // per motion, from utime + stime
    std::vector<double> runTimeUs; // per motion, from the scheduler's run time
    std::vector<double> serverUs;  // per motion, the X server's run time
};

struct Sample {
    double statMs = 0;
    std::uint64_t runTimeNs = 0;
    std::uint64_t serverNs = 0;
};

// Where the drag starts: on the bar (client x 165..167), halfway down the lists.
constexpr int StartX = probe::ClientArea.x + 166;
constexpr int DragY = probe::ClientArea.y + 180;
// The pointer stays between these client x, going back at either end.
constexpr int LowX = probe::ClientArea.x + 90;
constexpr int HighX = probe::ClientArea.x + 290;
// Steps of a hand-moved mouse, uneven so that the program's skip test (same distance as the
// last handled move) rarely drops one.
constexpr std::array<int, 7> Steps = {3, 2, 4, 1, 3, 5, 2};

Options Parse(int argc, char* argv[])
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--runs" && hasValue)
            options.runs = std::atoi(argv[++i]);
        else if (arg == "--motions" && hasValue)
            options.motions = std::atoi(argv[++i]);
        else if (arg == "--interval-ms" && hasValue)
            options.intervalMs = std::atoi(argv[++i]);
        else if (arg == "--server-pid" && hasValue)
            options.server = std::atoi(argv[++i]);
        else if (arg.rfind("--", 0) != 0)
            options.programs.push_back(arg);
        else
            options.runs = 0;
    }
    if (options.programs.size() != 2 || options.runs < 1 || options.motions < 1 || options.intervalMs < 0) {
        std::fprintf(stderr, "usage: drag_probe [--runs N] [--motions M] [--interval-ms T] [--server-pid PID] "
                             "PROGRAM BASELINE\n");
        std::exit(2);
    }
    return options;
}

Sample Take(pid_t pid, pid_t server)
{
    return {probe::CpuMsFromStat(pid), probe::RunTimeNs(pid), server > 0 ? probe::RunTimeNs(server) : 0};
}

void MovePointer(::Display* display, int x, int y)
{
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XFlush(display);
}

void Settle(probe::Screen& screen, pid_t pid)
{
    XSync(screen.Display(), False);
    screen.WaitQuiet(probe::ClientArea, 150ms, probe::Clock::now() + 3s);
    probe::WaitCpuIdle(pid, 100ms, probe::Clock::now() + 3s);
}

// One drag on a freshly started program; gives the CPU time per motion, in microseconds.
bool Drag(probe::Screen& screen, const Options& options, const std::string& program, Figures& figures)
{
    ::Display* display = screen.Display();
    screen.WaitQuiet(probe::ClientArea, 100ms, probe::Clock::now() + 2s);
    screen.Drain();
    const probe::Child child = probe::Launch(program);
    if (!screen.WaitCovered(probe::ClientArea, child.started + 20s, child.pid)) {
        probe::Stop(child.pid);
        std::fprintf(stderr, "%s showed no complete frame\n", program.c_str());
        return false;
    }
    Settle(screen, child.pid);

    MovePointer(display, StartX, DragY);
    Settle(screen, child.pid);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    Settle(screen, child.pid);

    const Sample before = Take(child.pid, options.server);
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    int x = StartX;
    int direction = 1;
    for (int motion = 0; motion < options.motions; ++motion) {
        const int step = Steps[static_cast<std::size_t>(motion) % Steps.size()];
        if (x + direction * step < LowX || x + direction * step > HighX)
            direction = -direction;
        x += direction * step;
        MovePointer(display, x, DragY);
        // Paced on absolute times, so that a late wake-up does not slow the whole drag.
        next.tv_nsec += static_cast<long>(options.intervalMs) * 1000000L;
        while (next.tv_nsec >= 1000000000L) {
            next.tv_nsec -= 1000000000L;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
    Settle(screen, child.pid);
    const Sample after = Take(child.pid, options.server);

    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    Settle(screen, child.pid);
    probe::Stop(child.pid);

    const double motions = options.motions;
    figures.statUs.push_back((after.statMs - before.statMs) * 1000.0 / motions);
    figures.runTimeUs.push_back(static_cast<double>(after.runTimeNs - before.runTimeNs) / 1000.0 / motions);
    figures.serverUs.push_back(static_cast<double>(after.serverNs - before.serverNs) / 1000.0 / motions);
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    const Options options = Parse(argc, argv);
    try {
        probe::Screen screen;
        int eventBase = 0;
        int errorBase = 0;
        int major = 0;
        int minor = 0;
        if (!XTestQueryExtension(screen.Display(), &eventBase, &errorBase, &major, &minor))
            throw std::runtime_error("the display has no XTEST extension");

        std::vector<Figures> figures(options.programs.size());
        std::printf("%d motions, one every %d ms, left button held; CPU per motion in microseconds\n", options.motions,
                    options.intervalMs);
        std::printf("%-4s %-20s %14s %14s %14s\n", "run", "program", "utime+stime", "run time", "X server");
        for (int run = 1; run <= options.runs; ++run) {
            for (std::size_t p = 0; p < options.programs.size(); ++p) {
                if (!Drag(screen, options, options.programs[p], figures[p]))
                    return 1;
                std::printf("%-4d %-20s %14.1f %14.1f %14.1f\n", run, probe::BaseName(options.programs[p]).c_str(),
                            figures[p].statUs.back(), figures[p].runTimeUs.back(), figures[p].serverUs.back());
                std::fflush(stdout);
            }
        }

        const std::string a = probe::BaseName(options.programs[0]);
        const std::string b = probe::BaseName(options.programs[1]);
        std::printf("\nmedians of %d interleaved runs, CPU per motion in microseconds\n", options.runs);
        probe::PrintComparisonHeader(a, b);
        probe::PrintComparison("process utime+stime", figures[0].statUs, figures[1].statUs);
        probe::PrintComparison("process run time", figures[0].runTimeUs, figures[1].runTimeUs);
        if (options.server > 0)
            probe::PrintComparison("X server run time", figures[0].serverUs, figures[1].serverUs);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "drag_probe: %s\n", error.what());
        return 1;
    }
    return 0;
}

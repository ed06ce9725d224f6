// Drag benchmark: for two programs, taken in turns, the CPU time the process spends on a drag
// of the splitter bar, a real pointer with the left button held making a fixed number of
// motions at a mouse's pace.
//   drag_probe [--runs N] [--motions M] [--interval-ms T] [--server-pid PID] PROGRAM BASELINE
// With --server-pid it also reports the CPU time the X server (Xvfb) spent drawing.
#include "bench/drag_session.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace {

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

// One drag on a freshly started program; gives the CPU time per motion, in microseconds.
bool Drag(probe::Screen& screen, const Options& options, const std::string& program, Figures& figures)
{
    const probe::HeldDrag drag(screen, program);
    if (!drag.Ready())
        return false;
    const probe::CpuSample before = probe::TakeCpu(drag.Pid(), options.server);
    probe::Sweep sweep(Steps);
    probe::Pace pace(std::chrono::milliseconds(options.intervalMs));
    for (int motion = 0; motion < options.motions; ++motion) {
        probe::MovePointer(screen.Display(), sweep.Next(), probe::GrabY);
        probe::SleepUntil(pace.Next());
    }
    probe::Settle(screen, drag.Pid());
    const probe::CpuSample after = probe::TakeCpu(drag.Pid(), options.server);

    const probe::CpuPerMotion cpu = probe::PerMotion(before, after, options.motions);
    figures.statUs.push_back(cpu.statUs);
    figures.runTimeUs.push_back(cpu.runTimeUs);
    figures.serverUs.push_back(cpu.serverUs);
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    const Options options = Parse(argc, argv);
    try {
        probe::Screen screen;
        probe::RequireXTest(screen.Display());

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

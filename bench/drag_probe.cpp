// Drag benchmark: for two programs, taken in turns, the CPU time the process spends on a drag
// of the splitter bar, a real pointer with the left button held making a fixed number of
// motions at a mouse's pace.
//   drag_probe [--runs N] [--motions M] [--interval-ms T] [--server-pid PID] PROGRAM BASELINE
// With --server-pid it also reports the CPU time the X server (Xvfb) spent drawing.
#include "bench/drag_session.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr char Usage[] = "drag_probe [--runs N] [--motions M] [--interval-ms T] [--server-pid PID] PROGRAM BASELINE";

struct Options {
    probe::DragCommandLine line;
    int intervalMs = 4;
    pid_t server = -1;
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
    options.line =
        probe::ReadDragCommandLine(argc, argv, 10, 1000, Usage, [&](const std::string& option, const char* value) {
            if (option == "--interval-ms") {
                options.intervalMs = std::atoi(value);
                return options.intervalMs >= 0;
            }
            if (option == "--server-pid") {
                options.server = std::atoi(value);
                return true;
            }
            return false;
        });
    return options;
}

// One drag on a freshly started program; adds its CPU time per motion to the figures.
bool Drag(probe::Screen& screen, const Options& options, const std::string& program, Figures& figures)
{
    probe::HeldDrag drag(screen, program, options.server);
    if (!drag.Ready())
        return false;
    probe::Sweep sweep(Steps);
    probe::Pace pace(std::chrono::milliseconds(options.intervalMs));
    for (int motion = 0; motion < options.line.motions; ++motion) {
        probe::MovePointer(screen.Display(), sweep.Next(), probe::GrabY());
        probe::SleepUntil(pace.Next());
    }
    const probe::CpuPerMotion cpu = drag.CpuSincePress(options.line.motions);
    figures.statUs.push_back(cpu.statUs);
    figures.runTimeUs.push_back(cpu.runTimeUs);
    figures.serverUs.push_back(cpu.serverUs);
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    const Options options = Parse(argc, argv);
    const std::vector<std::string>& programs = options.line.programs;
    return probe::RunDragProbe("drag_probe", [&](probe::Screen& screen) {
        std::vector<Figures> figures(programs.size());
        std::printf("%d motions, one every %d ms, left button held; CPU per motion in microseconds\n",
                    options.line.motions, options.intervalMs);
        std::printf("%-4s %-20s %14s %14s %14s\n", "run", "program", "utime+stime", "run time", "X server");
        for (int run = 1; run <= options.line.runs; ++run) {
            for (std::size_t p = 0; p < programs.size(); ++p) {
                if (!Drag(screen, options, programs[p], figures[p]))
                    return 1;
                std::printf("%-4d %-20s %14.1f %14.1f %14.1f\n", run, probe::BaseName(programs[p]).c_str(),
                            figures[p].statUs.back(), figures[p].runTimeUs.back(), figures[p].serverUs.back());
                std::fflush(stdout);
            }
        }

        std::printf("\nmedians of %d interleaved runs, CPU per motion in microseconds\n", options.line.runs);
        probe::PrintComparisonHeader(programs);
        probe::PrintComparison("process utime+stime", figures[0].statUs, figures[1].statUs);
        probe::PrintComparison("process run time", figures[0].runTimeUs, figures[1].runTimeUs);
        if (options.server > 0)
            probe::PrintComparison("X server run time", figures[0].serverUs, figures[1].serverUs);
        return 0;
    });
}

// Start-up benchmark: for two programs, taken in turns, the time from starting the process to
// its window's first complete frame on the screen, and its resident memory once idle.
//   startup_probe [--runs N] PROGRAM BASELINE      (needs $DISPLAY, a display of its own)
#include "bench/x11_probe.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Figures {
    std::vector<double> frameMs;
    std::vector<double> cpuMs;
    std::vector<double> residentKiB;
};

void Usage()
{
    std::fprintf(stderr, "usage: startup_probe [--runs N] PROGRAM BASELINE\n");
    std::exit(2);
}

} // namespace

int main(int argc, char* argv[])
{
    int runs = 10;
    std::vector<std::string> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (arg.rfind("--", 0) == 0)
            Usage();
        else
            programs.push_back(arg);
    }
    if (programs.size() != 2 || runs < 1)
        Usage();

    try {
        using namespace std::chrono_literals;
        probe::Screen screen;
        std::vector<Figures> figures(programs.size());
        std::printf("%-4s %-20s %16s %14s %14s\n", "run", "program", "first frame ms", "CPU ms", "idle RSS KiB");
        for (int run = 1; run <= runs; ++run) {
            for (std::size_t p = 0; p < programs.size(); ++p) {
                // Let the screen settle after the previous window went away.
                screen.WaitQuiet(probe::ClientArea, 100ms, probe::Clock::now() + 2s);
                screen.Drain();
                const probe::Child child = probe::Launch(programs[p]);
                const auto frame = screen.WaitCovered(probe::ClientArea, child.started + 20s, child.pid);
                if (!frame) {
                    probe::Stop(child.pid);
                    std::fprintf(stderr, "%s showed no complete frame\n", programs[p].c_str());
                    return 1;
                }
                // CPU time up to the frame: less sensitive than the wall clock to a busy machine.
                const double cpuMs = static_cast<double>(probe::RunTimeNs(child.pid)) / 1e6;
                const double frameMs = probe::Milliseconds(*frame - child.started).count();
                // Idle: nothing drawn and no CPU used for a while.
                screen.WaitQuiet(probe::ClientArea, 300ms, probe::Clock::now() + 3s);
                probe::WaitCpuIdle(child.pid, 200ms, probe::Clock::now() + 3s);
                const long resident = probe::ResidentKiB(child.pid);
                probe::Stop(child.pid);
                figures[p].frameMs.push_back(frameMs);
                figures[p].cpuMs.push_back(cpuMs);
                figures[p].residentKiB.push_back(static_cast<double>(resident));
                std::printf("%-4d %-20s %16.1f %14.1f %14ld\n", run, probe::BaseName(programs[p]).c_str(), frameMs,
                            cpuMs, resident);
                std::fflush(stdout);
            }
        }

        const std::string a = probe::BaseName(programs[0]);
        const std::string b = probe::BaseName(programs[1]);
        std::printf("\nmedians of %d interleaved runs\n", runs);
        probe::PrintComparisonHeader(a, b);
        probe::PrintComparison("first frame (ms)", figures[0].frameMs, figures[1].frameMs);
        probe::PrintComparison("CPU to first frame (ms)", figures[0].cpuMs, figures[1].cpuMs);
        probe::PrintComparison("idle RSS (KiB)", figures[0].residentKiB, figures[1].residentKiB);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "startup_probe: %s\n", error.what());
        return 1;
    }
    return 0;
}

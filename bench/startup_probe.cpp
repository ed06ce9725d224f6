// Start-up benchmark: for two programs, taken in turns, the time from starting the process to
// its window's first complete frame on the screen, and its resident memory once idle.
//   startup_probe [--runs N] PROGRAM BASELINE      (needs $DISPLAY, a display of its own)
#include "bench/x11_probe.h"

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Figures {
    std::vector<double> frameMs;
    std::vector<double> cpuMs;
    std::vector<double> residentKiB;
};

} // namespace

int main(int argc, char* argv[])
{
    const probe::CommandLine line = probe::ReadCommandLine(argc, argv, 10, "startup_probe [--runs N] PROGRAM BASELINE");
    const std::vector<std::string>& programs = line.programs;
    return probe::RunOnDisplay("startup_probe", [&](probe::Screen& screen) {
        using namespace std::chrono_literals;
        std::vector<Figures> figures(programs.size());
        std::printf("%-4s %-20s %16s %14s %14s\n", "run", "program", "first frame ms", "CPU ms", "idle RSS KiB");
        for (int run = 1; run <= line.runs; ++run) {
            for (std::size_t p = 0; p < programs.size(); ++p) {
                // Let the screen settle after the previous window went away.
                screen.WaitQuiet(probe::ClientArea(), 100ms, probe::Clock::now() + 2s);
                screen.Drain();
                const probe::Child child = probe::Launch(programs[p]);
                const auto frame = screen.WaitCovered(probe::ClientArea(), child.started + 20s, child.pid);
                if (!frame) {
                    probe::Stop(child.pid);
                    std::fprintf(stderr, "%s showed no complete frame\n", programs[p].c_str());
                    return 1;
                }
                // CPU time up to the frame: less sensitive than the wall clock to a busy machine.
                const double cpuMs = static_cast<double>(probe::RunTimeNs(child.pid)) / 1e6;
                const double frameMs = probe::Milliseconds(*frame - child.started).count();
                // Idle: nothing drawn and no CPU used for a while.
                screen.WaitQuiet(probe::ClientArea(), 300ms, probe::Clock::now() + 3s);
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

        std::printf("\nmedians of %d interleaved runs\n", line.runs);
        probe::PrintComparisonHeader(programs);
        probe::PrintComparison("first frame (ms)", figures[0].frameMs, figures[1].frameMs);
        probe::PrintComparison("CPU to first frame (ms)", figures[0].cpuMs, figures[1].cpuMs);
        probe::PrintComparison("idle RSS (KiB)", figures[0].residentKiB, figures[1].residentKiB);
        return 0;
    });
}

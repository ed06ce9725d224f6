// Drag latency benchmark: for two programs, taken in turns, how long the bar takes to reach
// the screen after each pointer motion of a drag. A real pointer with the left button held on
// the bar makes a fixed number of motions at a mouse's rate, each sent and synced with the
// server; the time of each runs from just before it is sent to the first damage of the screen
// that covers the bar's columns, in the rows of the panes, at that motion's place or a later
// one's (read as raw rectangles of the DAMAGE extension as they arrive). A motion
// whose place, or a later one's, is never drawn before the drag ends counts as never shown.
//   latency_probe [--runs N] [--motions M] [--intervals-ms 8,4] PROGRAM BASELINE
// Also gives the CPU time each process spends per motion in the same drags (utime + stime,
// in clock ticks, and the scheduler's run time, in nanoseconds), in microseconds.
#include "bench/drag_session.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr char Usage[] = "latency_probe [--runs N] [--motions M] [--intervals-ms 8,4] PROGRAM BASELINE";

struct Options {
    probe::DragCommandLine line;
    std::vector<int> intervalsMs = {8, 4};
};

// Steps alternate in length: two equal steps in a row would let the program's skip test
// (same distance as the last handled move) pass over a motion by design.
constexpr std::array<int, 2> Steps = {11, 14};
// The bar's columns that count: the pointer's and the next. The program's bar has its left
// edge on the pointer and is 3 wide; the baseline's rubber band, 6 wide, ends 2 right of it.
constexpr int BarColumns = 2;
// The rows in which both the bar and the baseline's rubber band stand.
int PaneTop()
{
    return probe::ClientArea().y + opening::PaneTop;
}
// How long after the last motion a late picture is still waited for.
constexpr auto Patience = 1s;

struct RunFigures {
    double p50Ms = 0;
    double p95Ms = 0;
    double maxMs = 0;
    int unshown = 0;
    double cpuUs = 0;     // per motion, from utime + stime
    double runTimeUs = 0; // per motion, from the scheduler's run time
};

// Per program and rate, one entry a run.
struct Figures {
    std::vector<double> p50Ms;
    std::vector<double> p95Ms;
    std::vector<double> maxMs;
    std::vector<double> unshown;
    std::vector<double> cpuUs;
    std::vector<double> runTimeUs;

    void Add(const RunFigures& run)
    {
        p50Ms.push_back(run.p50Ms);
        p95Ms.push_back(run.p95Ms);
        maxMs.push_back(run.maxMs);
        unshown.push_back(run.unshown);
        cpuUs.push_back(run.cpuUs);
        runTimeUs.push_back(run.runTimeUs);
    }
};

Options Parse(int argc, char* argv[])
{
    Options options;
    options.line =
        probe::ReadDragCommandLine(argc, argv, 5, 400, Usage, [&](const std::string& option, const char* value) {
            if (option == "--intervals-ms") {
                options.intervalsMs.clear();
                std::istringstream list(value);
                for (std::string item; std::getline(list, item, ',');)
                    options.intervalsMs.push_back(std::atoi(item.c_str()));
                return !options.intervalsMs.empty() &&
                       std::all_of(options.intervalsMs.begin(), options.intervalsMs.end(),
                                   [](int interval) { return interval > 0; });
            }
            return false;
        });
    return options;
}

// The value below which a share of the sorted values lies (nearest rank).
double Percentile(const std::vector<double>& sorted, double share)
{
    if (sorted.empty())
        return 0;
    const auto rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

struct Motion {
    int x = 0;
    probe::Clock::time_point sent;
};

// Motions sent so far, and which of them the screen has shown.
class Motions {
public:
    // Taken just before the motion is sent, so that no picture can precede it.
    void Sent(int x) { motions_.push_back({x, probe::Clock::now()}); }

    // Damage that arrived together at `when`: the latest motion whose bar it covers is shown,
    // and with it every earlier one not shown yet.
    void Damaged(const std::vector<XRectangle>& rects, probe::Clock::time_point when)
    {
        Region damaged = XCreateRegion();
        for (XRectangle rect : rects)
            XUnionRectWithRegion(&rect, damaged, damaged);
        for (std::size_t latest = motions_.size(); latest-- > shown_;)
            if (XRectInRegion(damaged, motions_[latest].x, PaneTop(), BarColumns,
                              static_cast<unsigned>(opening::PaneHeight())) == RectangleIn) {
                for (; shown_ <= latest; ++shown_)
                    latenciesMs_.push_back(probe::Milliseconds(when - motions_[shown_].sent).count());
                break;
            }
        XDestroyRegion(damaged);
    }

    bool AllShown() const { return shown_ == motions_.size(); }

    RunFigures Figures() const
    {
        std::vector<double> sorted = latenciesMs_;
        std::sort(sorted.begin(), sorted.end());
        RunFigures figures;
        figures.p50Ms = Percentile(sorted, 0.50);
        figures.p95Ms = Percentile(sorted, 0.95);
        figures.maxMs = sorted.empty() ? 0 : sorted.back();
        figures.unshown = static_cast<int>(motions_.size() - shown_);
        return figures;
    }

private:
    std::vector<Motion> motions_;
    std::vector<double> latenciesMs_;
    std::size_t shown_ = 0;
};

// Takes the screen's damage until the moment, handing it to the motions as it arrives.
void Watch(probe::Screen& screen, Motions& motions, probe::Clock::time_point until)
{
    for (;;) {
        const std::vector<XRectangle> rects = screen.NextDamage(until);
        if (rects.empty())
            return;
        motions.Damaged(rects, probe::Clock::now());
    }
}

// One drag on a freshly started program.
bool Drag(probe::Screen& screen, const Options& options, int intervalMs, const std::string& program,
          RunFigures& figures)
{
    probe::HeldDrag drag(screen, program);
    if (!drag.Ready())
        return false;
    ::Display* display = screen.Display();
    Motions motions;
    probe::Sweep sweep(Steps);
    probe::Pace pace{std::chrono::milliseconds(intervalMs)};
    for (int motion = 0; motion < options.line.motions; ++motion) {
        const int x = sweep.Next();
        motions.Sent(x);
        probe::MovePointer(display, x, probe::GrabY());
        XSync(display, False);
        Watch(screen, motions, pace.Next());
    }
    const auto lastMotion = probe::Clock::now();
    while (!motions.AllShown() && probe::Clock::now() < lastMotion + Patience)
        Watch(screen, motions, std::min(probe::Clock::now() + 20ms, lastMotion + Patience));
    const probe::CpuPerMotion cpu = drag.CpuSincePress(options.line.motions);

    figures = motions.Figures();
    figures.cpuUs = cpu.statUs;
    figures.runTimeUs = cpu.runTimeUs;
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    const Options options = Parse(argc, argv);
    const std::vector<std::string>& programs = options.line.programs;
    return probe::RunDragProbe("latency_probe", [&](probe::Screen& screen) {
        const std::size_t rates = options.intervalsMs.size();
        // figures[rate][program]
        std::vector<std::array<Figures, 2>> figures(rates);
        std::printf("%d motions a drag, steps of 11 and 14 pixels in turn, left button held;\n"
                    "latency from each motion to the first picture of the bar at its place or a later one's\n",
                    options.line.motions);
        std::printf("%-4s %-8s %-20s %9s %9s %9s %8s %12s %12s\n", "run", "rate", "program", "p50 ms", "p95 ms",
                    "max ms", "unshown", "utime+stime", "run time");
        for (int run = 1; run <= options.line.runs; ++run)
            for (std::size_t rate = 0; rate < rates; ++rate)
                for (std::size_t p = 0; p < programs.size(); ++p) {
                    const int intervalMs = options.intervalsMs[rate];
                    RunFigures one;
                    if (!Drag(screen, options, intervalMs, programs[p], one))
                        return 1;
                    figures[rate][p].Add(one);
                    std::printf("%-4d %5d Hz %-20s %9.2f %9.2f %9.2f %8d %12.1f %12.1f\n", run, 1000 / intervalMs,
                                probe::BaseName(programs[p]).c_str(), one.p50Ms, one.p95Ms, one.maxMs, one.unshown,
                                one.cpuUs, one.runTimeUs);
                    std::fflush(stdout);
                }

        for (std::size_t rate = 0; rate < rates; ++rate) {
            const Figures& fa = figures[rate][0];
            const Figures& fb = figures[rate][1];
            std::printf("\n%d Hz (one motion every %d ms), medians of %d interleaved runs\n",
                        1000 / options.intervalsMs[rate], options.intervalsMs[rate], options.line.runs);
            probe::PrintComparisonHeader(programs);
            probe::PrintComparison("latency p50 (ms)", fa.p50Ms, fb.p50Ms, 2);
            probe::PrintComparison("latency p95 (ms)", fa.p95Ms, fb.p95Ms, 2);
            probe::PrintComparison("latency max (ms)", fa.maxMs, fb.maxMs, 2);
            probe::PrintComparison("utime+stime / motion (us)", fa.cpuUs, fb.cpuUs);
            probe::PrintComparison("run time / motion (us)", fa.runTimeUs, fb.runTimeUs);
            const auto total = [](const std::vector<double>& values) {
                double sum = 0;
                for (const double value : values)
                    sum += value;
                return sum;
            };
            std::printf("%-26s %20.0f %20.0f   (of %d, all runs)\n", "motions never shown", total(fa.unshown),
                        total(fb.unshown), options.line.motions * options.line.runs);
        }
        return 0;
    });
}

// What the drag benchmarks share: their command line and their run on the display, and a drag
// of the splitter bar by a real pointer, a program started afresh with the left button held on
// its bar, pointer motions that sweep to and fro at a mouse's pace, and the CPU time spent on them.
#pragma once

#include "bench/x11_probe.h"
#include "tests/opening_layout.h"

#include <functional>
#include <span>
#include <string>

namespace probe {

// Where the drag starts: on the bar, one pixel right of its left edge, halfway down the lists.
inline int GrabX()
{
    return ClientArea().x + opening::LeftWidth() + 1;
}
inline int GrabY()
{
    return ClientArea().y + 180;
}
// The pointer stays between these client x, going back at either end.
inline int SweepLow()
{
    return ClientArea().x + 90;
}
inline int SweepHigh()
{
    return ClientArea().x + 290;
}

// A drag probe's command line: what every probe reads, and `--motions M`, the motions a drag
// makes.
struct DragCommandLine : CommandLine {
    int motions = 0;
};
DragCommandLine ReadDragCommandLine(int argc, char* argv[], int runs, int motions, const char* usage,
                                    const std::function<bool(const std::string& option, const char* value)>& own);

// RunOnDisplay for a drag probe, on a display that can fake input (XTEST).
int RunDragProbe(const char* probe, const std::function<int(Screen&)>& measure);

// One pointer motion through XTEST, flushed to the server.
void MovePointer(::Display* display, int x, int y);

// Waits until nothing is drawn inside the client area and the process uses no CPU.
void Settle(Screen& screen, pid_t pid);

// The CPU time a drag took, in microseconds a motion.
struct CpuPerMotion {
    double statUs = 0;    // utime + stime of the process
    double runTimeUs = 0; // the scheduler's run time of its threads
    double serverUs = 0;  // the X server's run time, when its pid is known
};

// A program started afresh, shown whole and idle, with the left button pressed on its bar.
// The button is released and the program stopped when the object goes.
class HeldDrag {
public:
    // With the X server's pid, its CPU time is counted too.
    HeldDrag(Screen& screen, const std::string& program, pid_t server = -1);
    ~HeldDrag();
    HeldDrag(const HeldDrag&) = delete;
    HeldDrag& operator=(const HeldDrag&) = delete;

    // False when the program showed no complete frame.
    bool Ready() const { return ready_; }

    // Waits until the program has drawn everything and uses no CPU, then gives the CPU time
    // spent since the press settled, shared among the motions made.
    CpuPerMotion CpuSincePress(int motions);

private:
    struct CpuSample {
        double statMs = 0;
        std::uint64_t runTimeNs = 0;
        std::uint64_t serverRunTimeNs = 0;
    };
    CpuSample TakeCpu() const;

    Screen& screen_;
    pid_t server_;
    Child child_;
    bool ready_ = false;
    CpuSample pressed_;
};

// Pointer x that go to and fro between SweepLow() and SweepHigh() from GrabX(), the steps taken
// in turn from a list.
class Sweep {
public:
    explicit Sweep(std::span<const int> steps) : steps_(steps) {}
    int Next();

private:
    std::span<const int> steps_;
    std::size_t taken_ = 0;
    int x_ = GrabX();
    int direction_ = 1;
};

// Evenly spaced moments from the one it is made at, on absolute times, so that a late
// wake-up does not slow the whole drag.
class Pace {
public:
    explicit Pace(Clock::duration interval) : interval_(interval), next_(Clock::now()) {}
    // The next moment.
    Clock::time_point Next() { return next_ += interval_; }

private:
    Clock::duration interval_;
    Clock::time_point next_;
};

// Sleeps until the moment on the monotonic clock.
void SleepUntil(Clock::time_point moment);

} // namespace probe

// A drag of the splitter bar by a real pointer, shared by the drag benchmarks: a program
// started afresh with the left button held on its bar, pointer motions that sweep to and fro
// at a mouse's pace, and the CPU time spent around them.
#pragma once

#include "bench/x11_probe.h"

#include <span>
#include <string>

namespace probe {

// Where the drag starts: on the bar (client x 165..167), halfway down the lists.
inline constexpr int GrabX = ClientArea.x + 166;
inline constexpr int GrabY = ClientArea.y + 180;
// The pointer stays between these client x, going back at either end.
inline constexpr int SweepLow = ClientArea.x + 90;
inline constexpr int SweepHigh = ClientArea.x + 290;

// Checks that the display can fake input; throws if not.
void RequireXTest(::Display* display);

// One pointer motion through XTEST, flushed to the server.
void MovePointer(::Display* display, int x, int y);

// Waits until nothing is drawn inside the client area and the process uses no CPU.
void Settle(Screen& screen, pid_t pid);

struct CpuSample {
    double statMs = 0;                 // utime + stime of the process
    std::uint64_t runTimeNs = 0;       // the scheduler's run time of its threads
    std::uint64_t serverRunTimeNs = 0; // the X server's, when its pid is known
};

CpuSample TakeCpu(pid_t pid, pid_t server);

// The CPU spent between two samples, in microseconds a motion.
struct CpuPerMotion {
    double statUs = 0;
    double runTimeUs = 0;
    double serverUs = 0;
};

inline CpuPerMotion PerMotion(const CpuSample& before, const CpuSample& after, int motions)
{
    const double count = motions;
    return {(after.statMs - before.statMs) * 1000.0 / count,
            static_cast<double>(after.runTimeNs - before.runTimeNs) / 1000.0 / count,
            static_cast<double>(after.serverRunTimeNs - before.serverRunTimeNs) / 1000.0 / count};
}

// A program started afresh, shown whole and idle, with the left button pressed on its bar.
// The button is released and the program stopped when the object goes.
class HeldDrag {
public:
    HeldDrag(Screen& screen, const std::string& program);
    ~HeldDrag();
    HeldDrag(const HeldDrag&) = delete;
    HeldDrag& operator=(const HeldDrag&) = delete;

    // False when the program showed no complete frame.
    bool Ready() const { return ready_; }
    pid_t Pid() const { return child_.pid; }

private:
    Screen& screen_;
    Child child_;
    bool ready_ = false;
};

// Pointer x that go to and fro between SweepLow and SweepHigh from GrabX, the steps taken
// in turn from a list.
class Sweep {
public:
    explicit Sweep(std::span<const int> steps) : steps_(steps) {}
    int Next();

private:
    std::span<const int> steps_;
    std::size_t taken_ = 0;
    int x_ = GrabX;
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

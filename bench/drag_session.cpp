// A drag of the splitter bar by a real pointer; see drag_session.h.
#include "bench/drag_session.h"

#include <X11/extensions/XTest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace probe {

using namespace std::chrono_literals;

DragCommandLine ReadDragCommandLine(int argc, char* argv[], int runs, int motions, const char* usage,
                                    const std::function<bool(const std::string& option, const char* value)>& own)
{
    int motionsRead = motions;
    const CommandLine line =
        ReadCommandLine(argc, argv, runs, usage, [&](const std::string& option, const char* value) {
            if (option != "--motions")
                return own && own(option, value);
            motionsRead = std::atoi(value);
            return motionsRead >= 1;
        });
    return {line, motionsRead};
}

int RunDragProbe(const char* probe, const std::function<int(Screen&)>& measure)
{
    return RunOnDisplay(probe, [&](Screen& screen) {
        int eventBase = 0;
        int errorBase = 0;
        int major = 0;
        int minor = 0;
        if (!XTestQueryExtension(screen.Display(), &eventBase, &errorBase, &major, &minor))
            throw std::runtime_error("the display has no XTEST extension");
        return measure(screen);
    });
}

void MovePointer(::Display* display, int x, int y)
{
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XFlush(display);
}

void Settle(Screen& screen, pid_t pid)
{
    XSync(screen.Display(), False);
    screen.WaitQuiet(ClientArea(), 150ms, Clock::now() + 3s);
    WaitCpuIdle(pid, 100ms, Clock::now() + 3s);
}

HeldDrag::HeldDrag(Screen& screen, const std::string& program, pid_t server) : screen_(screen), server_(server)
{
    // The previous program's window may still be going.
    screen.WaitQuiet(ClientArea(), 100ms, Clock::now() + 2s);
    screen.Drain();
    child_ = Launch(program);
    if (!screen.WaitCovered(ClientArea(), child_.started + 20s, child_.pid)) {
        std::fprintf(stderr, "%s showed no complete frame\n", program.c_str());
        return;
    }
    Settle(screen, child_.pid);
    MovePointer(screen.Display(), GrabX(), GrabY());
    Settle(screen, child_.pid);
    XTestFakeButtonEvent(screen.Display(), 1, True, CurrentTime);
    XFlush(screen.Display());
    Settle(screen, child_.pid);
    ready_ = true;
    pressed_ = TakeCpu();
}

HeldDrag::CpuSample HeldDrag::TakeCpu() const
{
    return {CpuMsFromStat(child_.pid), RunTimeNs(child_.pid), server_ > 0 ? RunTimeNs(server_) : 0};
}

CpuPerMotion HeldDrag::CpuSincePress(int motions)
{
    Settle(screen_, child_.pid);
    const CpuSample now = TakeCpu();
    const double count = motions;
    return {(now.statMs - pressed_.statMs) * 1000.0 / count,
            static_cast<double>(now.runTimeNs - pressed_.runTimeNs) / 1000.0 / count,
            static_cast<double>(now.serverRunTimeNs - pressed_.serverRunTimeNs) / 1000.0 / count};
}

HeldDrag::~HeldDrag()
{
    if (ready_) {
        XTestFakeButtonEvent(screen_.Display(), 1, False, CurrentTime);
        XFlush(screen_.Display());
        Settle(screen_, child_.pid);
    }
    Stop(child_.pid);
}

int Sweep::Next()
{
    const int step = steps_[taken_++ % steps_.size()];
    if (x_ + direction_ * step < SweepLow() || x_ + direction_ * step > SweepHigh())
        direction_ = -direction_;
    x_ += direction_ * step;
    return x_;
}

void SleepUntil(Clock::time_point moment)
{
    // The steady clock is the monotonic one.
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(moment.time_since_epoch()).count();
    const timespec at{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

} // namespace probe

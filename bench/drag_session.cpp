// A drag of the splitter bar by a real pointer; see drag_session.h.
#include "bench/drag_session.h"

#include <X11/extensions/XTest.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace probe {

using namespace std::chrono_literals;

void RequireXTest(::Display* display)
{
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor))
        throw std::runtime_error("the display has no XTEST extension");
}

void MovePointer(::Display* display, int x, int y)
{
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XFlush(display);
}

void Settle(Screen& screen, pid_t pid)
{
    XSync(screen.Display(), False);
    screen.WaitQuiet(ClientArea, 150ms, Clock::now() + 3s);
    WaitCpuIdle(pid, 100ms, Clock::now() + 3s);
}

CpuSample TakeCpu(pid_t pid, pid_t server)
{
    return {CpuMsFromStat(pid), RunTimeNs(pid), server > 0 ? RunTimeNs(server) : 0};
}

HeldDrag::HeldDrag(Screen& screen, const std::string& program) : screen_(screen)
{
    // The previous program's window may still be going.
    screen.WaitQuiet(ClientArea, 100ms, Clock::now() + 2s);
    screen.Drain();
    child_ = Launch(program);
    if (!screen.WaitCovered(ClientArea, child_.started + 20s, child_.pid)) {
        std::fprintf(stderr, "%s showed no complete frame\n", program.c_str());
        return;
    }
    Settle(screen, child_.pid);
    MovePointer(screen.Display(), GrabX, GrabY);
    Settle(screen, child_.pid);
    XTestFakeButtonEvent(screen.Display(), 1, True, CurrentTime);
    XFlush(screen.Display());
    Settle(screen, child_.pid);
    ready_ = true;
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
    if (x_ + direction_ * step < SweepLow || x_ + direction_ * step > SweepHigh)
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

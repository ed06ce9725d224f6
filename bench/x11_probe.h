// Watching a program from outside its process: starting it, seeing its frames reach an X
// display through the DAMAGE extension, and reading its memory and CPU time from /proc.
#pragma once

#include "tests/opening_layout.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace probe {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Where both windows put their client area on the screen: where the program's definition puts
// it, and the baseline with it.
inline Rect ClientArea()
{
    return {opening::ClientX(), opening::ClientY(), opening::ClientWidth(), opening::ClientHeight()};
}

// A connection to $DISPLAY that hears of every change to the screen's contents.
class Screen {
public:
    Screen();
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    ::Display* Display() const { return display_; }

    // Forgets the damage reported so far.
    void Drain();
    // Waits until the damage reported since the last Drain covers the whole of area. Gives
    // the moment it did, or nothing if the deadline passed or the process ended first.
    std::optional<Clock::time_point> WaitCovered(Rect area, Clock::time_point deadline, pid_t pid);
    // Waits until nothing has changed inside area for quiet, or until the deadline.
    void WaitQuiet(Rect area, Clock::duration quiet, Clock::time_point deadline);
    // Waits until damage is reported or the deadline passes, and gives every rectangle that
    // has arrived by then; empty at the deadline. The wait ends within microseconds of either.
    std::vector<XRectangle> NextDamage(Clock::time_point deadline);

private:
    // Hands each damaged rectangle to sink until it returns true or the deadline passes.
    template <typename Sink> bool Watch(Clock::time_point deadline, Sink&& sink);

    ::Display* display_ = nullptr;
    unsigned long damage_ = 0;
    int damageEventBase_ = 0;
};

struct Child {
    pid_t pid = -1;
    Clock::time_point started;
};

// Starts path with no arguments and its output discarded; the time is taken just before fork.
Child Launch(const std::string& path);
// Asks the process to end, and kills it if it has not ended within two seconds.
void Stop(pid_t pid);
bool Running(pid_t pid);

// Resident memory in KiB (VmRSS of /proc/PID/status).
long ResidentKiB(pid_t pid);
// User plus system CPU time of all threads, from /proc/PID/stat, in milliseconds (clock-tick
// resolution).
double CpuMsFromStat(pid_t pid);
// Run time on the CPU of all threads, from /proc/PID/task/*/schedstat, in nanoseconds.
std::uint64_t RunTimeNs(pid_t pid);
// Waits until the process has used no CPU over one interval, or until the deadline.
void WaitCpuIdle(pid_t pid, Clock::duration interval, Clock::time_point deadline);

// A probe's command line: `--runs N` and the probe's own options, each with a value, then the
// two programs compared, PROGRAM and BASELINE.
struct CommandLine {
    int runs = 0;
    std::vector<std::string> programs;
};
// `own` is handed each other option with its value and says whether it knows both; anything
// else prints `usage` and ends the process with status 2.
CommandLine ReadCommandLine(int argc, char* argv[], int runs, const char* usage,
                            const std::function<bool(const std::string& option, const char* value)>& own = {});

// What a probe's main() does around its measuring: opens the display, hands it to `measure`
// and gives back its status; an error ends the probe with a message and status 1.
int RunOnDisplay(const char* probe, const std::function<int(Screen&)>& measure);

double Median(std::vector<double> values);
// Prints the header of a comparison of the two programs' figures.
void PrintComparisonHeader(const std::vector<std::string>& programs);
// Prints one figure of two programs measured in turns: each one's median, the ratio of the
// medians, the median of the ratios of runs taken side by side (which a machine that slows
// down and speeds up during the run disturbs less) and the lowest and highest of those ratios.
void PrintComparison(const char* name, const std::vector<double>& a, const std::vector<double>& b, int decimals = 1);
std::string BaseName(const std::string& path);

} // namespace probe

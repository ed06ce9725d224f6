// Watching a program from outside its process; see x11_probe.h.
#include "bench/x11_probe.h"

#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace probe {

Screen::Screen()
{
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr)
        throw std::runtime_error("cannot open the display $DISPLAY");
    int errorBase = 0;
    if (!XDamageQueryExtension(display_, &damageEventBase_, &errorBase))
        throw std::runtime_error("the display has no DAMAGE extension");
    // Damage on the root window takes in drawing into every window on the screen.
    damage_ = XDamageCreate(display_, XDefaultRootWindow(display_), XDamageReportRawRectangles);
    XSync(display_, False);
}

Screen::~Screen()
{
    XDamageDestroy(display_, damage_);
    XCloseDisplay(display_);
}

template <typename Sink> bool Screen::Watch(Clock::time_point deadline, Sink&& sink)
{
    const int fd = XConnectionNumber(display_);
    for (;;) {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type != damageEventBase_ + XDamageNotify)
                continue;
            const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
            if (sink(damage.area))
                return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd wait{fd, POLLIN, 0};
        // Short waits, so that a caller's extra condition (a process that ended) is seen soon.
        (void)poll(&wait, 1, static_cast<int>(std::min<long>(left, 20)));
        if (sink(std::nullopt))
            return true;
    }
}

std::vector<XRectangle> Screen::NextDamage(Clock::time_point deadline)
{
    std::vector<XRectangle> rects;
    const auto take = [&] {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == damageEventBase_ + XDamageNotify)
                rects.push_back(reinterpret_cast<const XDamageNotifyEvent&>(event).area);
        }
    };
    take();
    while (rects.empty()) {
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero())
            break;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        const timespec timeout{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        pollfd wait{XConnectionNumber(display_), POLLIN, 0};
        (void)ppoll(&wait, 1, &timeout, nullptr);
        take();
    }
    return rects;
}

void Screen::Drain()
{
    XSync(display_, False);
    (void)Watch(Clock::now(), [](const auto&) { return false; });
}

std::optional<Clock::time_point> Screen::WaitCovered(Rect area, Clock::time_point deadline, pid_t pid)
{
    Region covered = XCreateRegion();
    std::optional<Clock::time_point> done;
    bool ended = false;
    (void)Watch(deadline, [&](const std::optional<XRectangle>& rect) {
        if (!rect) {
            ended = !Running(pid);
            return ended;
        }
        XRectangle part = *rect;
        XUnionRectWithRegion(&part, covered, covered);
        if (XRectInRegion(covered, area.x, area.y, static_cast<unsigned>(area.width),
                          static_cast<unsigned>(area.height)) == RectangleIn) {
            done = Clock::now();
            return true;
        }
        return false;
    });
    XDestroyRegion(covered);
    return done;
}

void Screen::WaitQuiet(Rect area, Clock::duration quiet, Clock::time_point deadline)
{
    auto lastChange = Clock::now();
    (void)Watch(deadline, [&](const std::optional<XRectangle>& rect) {
        const auto now = Clock::now();
        if (rect && rect->x < area.x + area.width && area.x < rect->x + rect->width && rect->y < area.y + area.height &&
            area.y < rect->y + rect->height)
            lastChange = now;
        return now - lastChange >= quiet;
    });
}

Child Launch(const std::string& path)
{
    Child child;
    child.started = Clock::now();
    child.pid = fork();
    if (child.pid < 0)
        throw std::runtime_error("fork failed");
    if (child.pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        // On the display the probe watches, whatever platform the caller's environment names.
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
        execv(path.c_str(), argv);
        _exit(127);
    }
    return child;
}

bool Running(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == 0;
}

void Stop(pid_t pid)
{
    if (!Running(pid))
        return;
    kill(pid, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < deadline) {
        if (!Running(pid))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

long ResidentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

double CpuMsFromStat(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    // The command name may hold spaces; the fields after it are plain numbers.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0;
    unsigned long long stime = 0;
    // Fields 3 to 13 come before utime (14) and stime (15).
    for (int i = 3; i <= 13; ++i)
        fields >> field;
    fields >> utime >> stime;
    return static_cast<double>(utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::uint64_t RunTimeNs(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::uint64_t total = 0;
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr)
        return 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
        std::uint64_t onCpu = 0;
        if (schedstat >> onCpu)
            total += onCpu;
    }
    closedir(dir);
    return total;
}

void WaitCpuIdle(pid_t pid, Clock::duration interval, Clock::time_point deadline)
{
    std::uint64_t before = RunTimeNs(pid);
    while (Clock::now() < deadline) {
        std::this_thread::sleep_for(interval);
        const std::uint64_t after = RunTimeNs(pid);
        if (after == before)
            return;
        before = after;
    }
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

CommandLine ReadCommandLine(int argc, char* argv[], int runs, const char* usage,
                            const std::function<bool(const std::string& option, const char* value)>& own)
{
    CommandLine line{runs, {}};
    bool understood = true;
    for (int i = 1; i < argc && understood; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg.rfind("--", 0) != 0)
            line.programs.push_back(arg);
        else if (!hasValue)
            understood = false;
        else if (arg == "--runs")
            line.runs = std::atoi(argv[++i]);
        else
            understood = own && own(arg, argv[++i]);
    }
    if (!understood || line.programs.size() != 2 || line.runs < 1) {
        std::fprintf(stderr, "usage: %s\n", usage);
        std::exit(2);
    }
    return line;
}

int RunOnDisplay(const char* probe, const std::function<int(Screen&)>& measure)
{
    try {
        Screen screen;
        return measure(screen);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", probe, error.what());
        return 1;
    }
}

void PrintComparisonHeader(const std::vector<std::string>& programs)
{
    std::printf("%-26s %20s %20s %9s %12s %17s\n", "", BaseName(programs[0]).c_str(), BaseName(programs[1]).c_str(),
                "ratio", "paired", "paired range");
}

void PrintComparison(const char* name, const std::vector<double>& a, const std::vector<double>& b, int decimals)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (b[i] > 0)
            ratios.push_back(a[i] / b[i]);
    const double ma = Median(a);
    const double mb = Median(b);
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("%-26s %20.*f %20.*f %8.3fx %11.3fx", name, decimals, ma, decimals, mb, mb > 0 ? ma / mb : 0.0,
                Median(ratios));
    if (!ratios.empty())
        std::printf(" %7.3f-%.3fx", *low, *high);
    std::printf("\n");
}

std::string BaseName(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace probe

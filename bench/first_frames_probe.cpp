// First frames of a start in a dark style: starts a program again and again and reads the lists'
// interiors from the screen at every change to the client area that the X server reports, from
// the first frame until the window is idle, and counts the starts that showed a light list.
//   first_frames_probe [--runs N] PROGRAM      (needs $DISPLAY, a display of its own)
#include "bench/x11_probe.h"

#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// What a list's interior shows.
enum class Shade { Unpainted, Light, Dark };

const char* Name(Shade shade)
{
    switch (shade) {
    case Shade::Unpainted: return "unpainted";
    case Shade::Light: return "light";
    case Shade::Dark: return "dark";
    }
    return "?";
}

// The screen under a window not painted yet is the root window's black.
Shade ShadeOf(unsigned long pixel)
{
    const unsigned long red = (pixel >> 16) & 0xFF;
    const unsigned long green = (pixel >> 8) & 0xFF;
    const unsigned long blue = pixel & 0xFF;
    if (pixel == 0)
        return Shade::Unpainted;
    return (red * 299 + green * 587 + blue * 114) / 1000 > 128 ? Shade::Light : Shade::Dark;
}

// The two lists' interiors on the screen now, read in one request: light if either is.
Shade ListsNow(probe::Screen& screen)
{
    const probe::Rect client = probe::ClientArea();
    const int middle = opening::PaneTop + opening::PaneHeight() / 2;
    const int left = opening::LeftWidth() / 2;
    const int right = (opening::RightLeft() + opening::ClientWidth()) / 2;
    XImage* image = XGetImage(screen.Display(), XDefaultRootWindow(screen.Display()), client.x + left,
                              client.y + middle, static_cast<unsigned>(right - left + 1), 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return Shade::Unpainted;
    const Shade one = ShadeOf(XGetPixel(image, 0, 0));
    const Shade other = ShadeOf(XGetPixel(image, right - left, 0));
    XDestroyImage(image);
    if (one == Shade::Light || other == Shade::Light)
        return Shade::Light;
    return one == Shade::Dark && other == Shade::Dark ? Shade::Dark : Shade::Unpainted;
}

bool Touches(const XRectangle& rect, const probe::Rect& area)
{
    return rect.x < area.x + area.width && area.x < rect.x + rect.width && rect.y < area.y + area.height &&
           area.y < rect.y + rect.height;
}

} // namespace

int main(int argc, char* argv[])
{
    int runs = 20;
    std::string program;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (program.empty() && arg.rfind("--", 0) != 0)
            program = arg;
        else
            runs = 0;
    }
    if (program.empty() || runs < 1) {
        std::fprintf(stderr, "usage: first_frames_probe [--runs N] PROGRAM\n");
        return 2;
    }
    return probe::RunOnDisplay("first_frames_probe", [&](probe::Screen& screen) {
        std::printf("%-4s %14s %-40s\n", "run", "first frame ms", "the lists in each frame, with its time in ms");
        int lightStarts = 0;
        std::vector<double> firstFrames;
        for (int run = 1; run <= runs; ++run) {
            screen.WaitQuiet(probe::ClientArea(), 100ms, probe::Clock::now() + 2s);
            screen.Drain();
            const probe::Child child = probe::Launch(program);
            std::string shown;
            Shade last = Shade::Unpainted;
            bool light = false;
            double first = -1;
            // From the launch until nothing has changed on the client area for a while after the
            // first frame.
            auto deadline = child.started + 20s;
            while (probe::Clock::now() < deadline) {
                const std::vector<XRectangle> damage = screen.NextDamage(deadline);
                bool touched = false;
                for (const XRectangle& rect : damage)
                    touched = touched || Touches(rect, probe::ClientArea());
                if (!touched) {
                    if (first >= 0 && damage.empty())
                        break;
                    continue;
                }
                const Shade now = ListsNow(screen);
                const double ms = probe::Milliseconds(probe::Clock::now() - child.started).count();
                if (now != last) {
                    char step[64];
                    std::snprintf(step, sizeof step, "%s%s %.0f", shown.empty() ? "" : ", ", Name(now), ms);
                    shown += step;
                    last = now;
                }
                light = light || now == Shade::Light;
                if (now != Shade::Unpainted && first < 0)
                    first = ms;
                if (first >= 0)
                    deadline = std::min(child.started + 20s, probe::Clock::now() + 500ms);
            }
            probe::Stop(child.pid);
            if (first < 0) {
                std::fprintf(stderr, "%s showed no frame\n", program.c_str());
                return 1;
            }
            lightStarts += light;
            firstFrames.push_back(first);
            std::printf("%-4d %14.1f %s\n", run, first, shown.c_str());
            std::fflush(stdout);
        }
        std::printf("\n%d of %d starts showed a light list; first frame median %.1f ms\n", lightStarts, runs,
                    probe::Median(firstFrames));
        return 0;
    });
}

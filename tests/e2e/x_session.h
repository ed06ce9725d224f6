// Runs the real program on a virtual X display of the test's own: starts Xvfb (and a window
// manager when asked), moves the real pointer and presses keys through xdotool, and reads
// the screen back from the X server to compare it pixel by pixel.
#pragma once

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

struct xcb_connection_t;

namespace e2e {

// Where the program's client area stands on the screen, and the panes in it at first show.
inline constexpr QRect ClientRect{78, 153, 378, 397};
inline constexpr int PaneTop = 1;
inline constexpr int PaneHeight = 374;
inline constexpr int FirstLeftWidth = 165;
inline constexpr int BarWidth = 3;
inline constexpr int StripHeight = 21;

// Generous on purpose: a loaded machine or a sanitizer build starts and paints slowly.
inline constexpr int Patience = 60000; // milliseconds

struct ToolResult {
    bool ok = false;
    QByteArray output;
    QString error;
};

// Xvfb on a free display number, stopped with the object (or with the test process, should
// it die).
class VirtualDisplay {
public:
    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool Start(QString* error);
    QString Name() const { return name_; }
    // This process's environment pointed at the display, on the X11 platform whatever the test
    // process itself runs on.
    QProcessEnvironment Environment() const;

    // Runs a tool such as xdotool against the display to its end.
    ToolResult Run(const QString& program, const QStringList& arguments) const;
    // The screen's pixels in `area`, or a null image when the screen cannot be read.
    QImage Grab(const QRect& area) const;

    // The real pointer and keyboard.
    bool MovePointer(int x, int y) const;
    bool Press() const;
    bool Release() const;
    bool Key(const QString& keys) const;

private:
    struct Disconnect {
        void operator()(xcb_connection_t* connection) const;
    };

    QProcess server_;
    QString name_;
    // The test's own client of the display, for reading the screen.
    std::unique_ptr<xcb_connection_t, Disconnect> connection_;
};

// openbox on the display while the object lives.
class WindowManager {
public:
    explicit WindowManager(const VirtualDisplay& display) : display_(display) {}
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool Start(QString* error);

private:
    const VirtualDisplay& display_;
    QProcess process_;
};

// The program under test, killed with the object if it is still running.
class Program {
public:
    Program(const VirtualDisplay& display, const QStringList& arguments);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Waits until the window is on the screen and its client area is painted; returns the
    // window's id, or an empty string with the reason in `error`.
    QString WaitForWindow(QString* error);
    // Waits for the process to end; true when it ended by itself with status 0.
    bool WaitForCleanExit(QString* error);

private:
    const VirtualDisplay& display_;
    QProcess process_;
};

// The window's rectangle on the screen as the X server reports it.
QRect WindowGeometry(const VirtualDisplay& display, const QString& window);

// Empty when the two images are equal, otherwise where they first differ.
QString Difference(const QImage& actual, const QImage& expected, const QString& what);

// Polls the screen until `area` shows `expected`; empty on success, else the last difference,
// with both pictures of it saved under the temporary directory, named after `what`.
QString WaitForScreen(const VirtualDisplay& display, const QRect& area, const QImage& expected, const QString& what);

// Checks a picture of the client area against the layout of a freshly opened window: the
// left list in columns 0-164, the bar in 165-167 in `bar`, the right list in 168-377, all in
// rows 1-374, with rows 0 and 375 free and the strip's border on rows 376 and 396.
QString CheckFirstShowLayout(const QImage& client, QRgb bar);

} // namespace e2e

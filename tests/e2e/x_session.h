// Runs the real program on a virtual X display of the test's own: starts Xvfb (and a window
// manager when asked), moves the real pointer and presses keys through xdotool, and reads
// the screen back from the X server to compare it pixel by pixel.
#pragma once

#include "tests/e2e/client_pictures.h"
#include "tests/e2e/processes.h"
#include "tests/opening_layout.h"

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

struct xcb_connection_t;

namespace e2e {

// Where the program's client area stands on the screen.
inline QRect ClientRect()
{
    return {opening::ClientX(), opening::ClientY(), opening::ClientWidth(), opening::ClientHeight()};
}

// Xvfb on a free display number, stopped with the object (or with the test process, should
// it die).
class VirtualDisplay {
public:
    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Empty once the display accepts clients, else what went wrong. Room for the window at
    // scale 1 unless a larger screen is asked for.
    QString Start(QSize screen = QSize(640, 600));
    QString Name() const { return name_; }
    // This process's environment pointed at the display, on the X11 platform whatever the test
    // process itself runs on.
    QProcessEnvironment Environment() const;

    // Runs a tool such as xdotool against the display to its end.
    ToolResult Run(const QString& program, const QStringList& arguments) const;
    // The screen's pixels in `area`, or a null image when the screen cannot be read.
    QImage Grab(const QRect& area) const;

    // The cursor the server shows now, as a screenshot tool that includes the cursor reads it:
    // its picture, and its hot spot within the picture. A null picture when it cannot be read.
    struct Cursor {
        QImage picture;
        QPoint hotSpot;
    };
    Cursor ShownCursor() const;

    // Lays a window of the test's own over `area` and takes it away again, as when the user moves
    // another window off this one: the windows beneath paint the area afresh, each from its own
    // event loop as it handles the exposure. Empty once none of the cover shows, else what went
    // wrong.
    QString Uncover(const QRect& area) const;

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

    // Empty once openbox manages the screen, else what went wrong.
    QString Start();

private:
    const VirtualDisplay& display_;
    QProcess process_;
};

// Another program of the desktop's session on the display, such as a settings daemon, while the
// object lives.
class SessionProgram {
public:
    explicit SessionProgram(const VirtualDisplay& display) : display_(display) {}
    ~SessionProgram();
    SessionProgram(const SessionProgram&) = delete;
    SessionProgram& operator=(const SessionProgram&) = delete;

    // Starts it and waits until it has written `ready` to its standard error; empty once it
    // has, else what went wrong.
    QString Start(const QString& program, const QStringList& arguments, const QByteArray& ready);
    // Sends it a signal, as a desktop does to have it read its settings again, and waits until
    // it has written `ready` once more; empty once it has, else what went wrong.
    QString Signal(int signal, const QByteArray& ready);

private:
    QString WaitFor(const QByteArray& ready);

    const VirtualDisplay& display_;
    QProcess process_;
    QByteArray output_;
};

// A D-Bus session bus of the test's own (dbus-daemon) while the object lives, with a private
// home, configuration and runtime folder, as a desktop's session has. It starts on demand only the
// services named to it, and watches the calls made on it (dbus-monitor). Every process still on
// the bus is ended with it, the services it started among them, before its folder is removed.
class SessionBus {
public:
    explicit SessionBus(const VirtualDisplay& display) : display_(display) {}
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    // Empty once the bus accepts clients and is watched, else what went wrong. `desktop` becomes
    // the session's XDG_CURRENT_DESKTOP; `services` are the bus names of the installed services
    // that it starts on demand, such as the desktop portal: with none, it is a session on which
    // no desktop portal is installed.
    QString Start(const QString& desktop, const QStringList& services = {});
    // What a program of the session has in its environment: the bus and the private folders.
    const QProcessEnvironment& Settings() const { return settings_; }
    // Runs a tool of the session, such as gsettings or dbus-send, to its end.
    ToolResult Run(const QString& program, const QStringList& arguments) const;
    // Waits until every call to the desktop portal's settings (org.freedesktop.portal.Settings)
    // that the process `pid` made before now has been answered, by an error too; empty once they
    // all have, also when it made none, else what went wrong.
    QString WaitForPortalAnswers(qint64 pid);

private:
    // What dbus-monitor has printed so far.
    const QByteArray& Watched();
    // Waits until what is watched shows, from `from` on, an answer of `peer` to the test's own
    // connection; the offset of the answer in Watched(), or -1 if none showed within `milliseconds`.
    qsizetype AnswerWatched(const QString& peer, qsizetype from, int milliseconds);
    // Ends every process on the bus but the test itself: the services that the bus started, and
    // any program of the session still running.
    void EndEveryClient();

    const VirtualDisplay& display_;
    QTemporaryDir home_;
    QProcess daemon_;
    QProcess monitor_;
    QByteArray watched_;
    // The name of the test's own connection to the bus, through which it asks the bus.
    QString connection_;
    QProcessEnvironment settings_;
};

// Whether the program runs under a window manager.
enum class Manager { None, Openbox };

// The program under test, started with the object, under openbox when asked for (started
// first, and stopped after the program), and killed with the object if it is still running.
class Program {
public:
    // `settings` adds to the environment it runs in, as a desktop's session sets it.
    // `binary` is the program's own unless given, such as the QSplitter program to compare with.
    explicit Program(const VirtualDisplay& display, const QStringList& arguments = {}, Manager manager = Manager::None,
                     const QProcessEnvironment& settings = {}, const QString& binary = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Waits until the window is on the screen and its client area is painted, which shows when
    // the left list's interior has `listInterior` (with none, any colour but the black of a
    // window not painted yet); empty once it is, else what went wrong, also in starting the
    // window manager.
    QString WaitForWindow(std::optional<QRgb> listInterior = DefaultListInterior());
    // The list's interior in the platform's own colours, as the test process has them.
    static QRgb DefaultListInterior();
    // Once WaitForWindow has found it: the window's id, and the picture of its client area as
    // it first showed.
    const QString& Window() const { return window_; }
    const QImage& FirstShow() const { return firstShow_; }
    qint64 ProcessId() const { return process_.processId(); }
    // Waits for the process to end; empty when it ended by itself with status 0, else what
    // went wrong.
    QString WaitForCleanExit();

private:
    const VirtualDisplay& display_;
    std::optional<WindowManager> windowManager_;
    QString windowManagerFailed_;
    QProcess process_;
    QString window_;
    QImage firstShow_;
};

// The window's rectangle on the screen as the X server reports it.
QRect WindowGeometry(const VirtualDisplay& display, const QString& window);

// Polls the screen until `area` shows `expected`; empty on success, else the last difference,
// with both pictures of it saved under the temporary directory, named after `what`.
QString WaitForScreen(const VirtualDisplay& display, const QRect& area, const QImage& expected, const QString& what);
// Polls the screen until `wrong` finds nothing wrong with the picture of `area`; empty on
// success, else what it found last, with that picture saved under the temporary directory.
QString WaitForScreen(const VirtualDisplay& display, const QRect& area,
                      const std::function<QString(const QImage&)>& wrong, const QString& what);

} // namespace e2e

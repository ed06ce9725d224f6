// Runs the real program under a real Wayland compositor of the test's own: sway, headless, in
// a private runtime directory. The pointer and keyboard are wayvnc's virtual ones, driven over
// VNC's protocol (RFB) and so through the compositor's own input path; the screen is read from
// the compositor's screenshots (grim), which hold the cursor as it shows, and the window is
// found, moved and closed through sway's IPC (swaymsg). Run as root, the compositor, the
// program and the tools run as the user nobody, as sway refuses to run as root.
#pragma once

#include "tests/e2e/processes.h"

#include <QImage>
#include <QJsonDocument>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace e2e {

// The keys the tests press, as X keysyms.
enum class Key : quint32 {
    Tab = 0xff09,
    Home = 0xff50,
    Left = 0xff51,
    Right = 0xff53,
    End = 0xff57,
    AltLeft = 0xffe9,
    LetterE = 0x65,
};

// A virtual pointer and keyboard on one output, as a VNC viewer drives them: RFB's handshake,
// then its pointer and key messages. Positions are the output's device pixels.
class VirtualInput {
public:
    VirtualInput() = default;
    ~VirtualInput();
    VirtualInput(const VirtualInput&) = delete;
    VirtualInput& operator=(const VirtualInput&) = delete;

    // Empty once the server has taken us as its client, else what went wrong.
    QString Connect(const QString& socketPath);
    QSize FramebufferSize() const { return framebuffer_; }
    // The output's size in device pixels, where the pointer goes. wayvnc 0.10 first describes
    // the framebuffer of an output at scale 2 in logical pixels, but takes positions in device ones.
    void MapOnto(QSize device) { device_ = device; }

    bool MovePointer(QPoint device);
    bool Press();
    bool Release();
    // Presses the keys in order and releases them in the reverse order, as a chord is typed.
    bool Keys(std::initializer_list<Key> keys);

private:
    bool SendPointer();
    bool Send(const QByteArray& message);
    QByteArray Receive(qint64 size);

    int socket_ = -1;
    QSize framebuffer_;
    QSize device_;
    QPoint pointer_;
    bool pressed_ = false;
};

// One output of the compositor: where it lies in the layout in logical pixels, and its scale.
struct Output {
    QString name;
    QRect logical;
    qreal scale = 1;

    // A point of the layout in the output's device pixels, and a rectangle of it (whole at whole
    // scales, and at fractional ones where the tests place the window).
    QPoint Device(QPointF logicalPoint) const;
    QRect Device(const QRect& logicalRect) const;
};

// sway headless with one output, HEADLESS-1, and wayvnc's input on it, while the object lives;
// everything it starts is stopped with it, or with the test process should that die.
class WaylandSession {
public:
    static constexpr char FirstOutput[] = "HEADLESS-1";

    WaylandSession() = default;
    ~WaylandSession();
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    // Empty once the compositor and the input are ready, else what went wrong.
    QString Start();

    // What the program and the tools get, and nothing of the test process's own environment
    // but the sanitizers' options: the session's runtime directory and display, and Qt's
    // Wayland platform.
    QProcessEnvironment Environment() const;
    std::optional<User> RunAs() const { return user_; }
    // The program under test, copied where the session's user can run it.
    QString ProgramPath() const;

    // A sway command; empty if sway carried it out, else what went wrong.
    QString Sway(const QString& command) const;
    // The answer to an IPC query, such as get_tree; null if there was none.
    QJsonDocument Query(const QString& type) const;
    std::optional<Output> FindOutput(const QString& name) const;
    // Sets an output's scale and waits until the compositor reports it.
    QString SetScale(const QString& output, qreal scale);
    // Makes another output right of the first, at `scale`, with input of its own, and names it
    // in `name`; empty once it is ready, else what went wrong.
    QString AddOutput(qreal scale, QString& name);

    // The output's pixels, or those of `area`, in device pixels, the cursor drawn in them as the
    // compositor shows it; a null image if they cannot be read.
    QImage Grab(const Output& output, const QRect& area = {}) const;
    // The pointer and keyboard on an output; null for an output without input.
    VirtualInput* Input(const QString& output = FirstOutput);

private:
    struct OutputInput {
        QString output;
        std::unique_ptr<QProcess> server;
        VirtualInput input;
    };
    QString StartInput(const QString& output);
    ToolResult Run(const QString& program, const QStringList& arguments) const;
    QString Path(const QString& name) const;

    // Declared first, so that it goes last, after everything that uses it has stopped.
    QTemporaryDir directory_;
    std::optional<User> user_;
    QProcess compositor_;
    QString display_;
    QString ipcSocket_;
    std::vector<std::unique_ptr<OutputInput>> inputs_;
};

// The program under test in the session, started with the object as the session's user with
// the session's environment alone, on the processors given, and killed with the object if it is
// still running.
class WaylandProgram {
public:
    explicit WaylandProgram(WaylandSession& session, Processors processors = Processors::Any);
    ~WaylandProgram();
    WaylandProgram(const WaylandProgram&) = delete;
    WaylandProgram& operator=(const WaylandProgram&) = delete;

    // Waits until the compositor shows the window, with the program's app id, and its client
    // area is painted; empty once it is, else what went wrong.
    QString WaitForWindow();
    // Reads again where the window is, after a move; empty if it was found.
    QString Locate();
    // Once found: the window's rectangle and its client area's in the layout's logical pixels,
    // the output it is on, and the client area's picture as it first showed, in device pixels.
    QRect Window() const { return window_; }
    QRect ClientRect() const;
    const Output& On() const { return output_; }
    const QImage& FirstShow() const { return firstShow_; }
    // The client area's pixels on the screen now, in device pixels.
    QImage GrabClient() const;

    // Sends a sway command to the window, such as "kill" (the close a title bar's button sends)
    // or a move; empty if sway carried it out.
    QString Command(const QString& command) const;
    // Waits up to `milliseconds` for the process to end; empty when it ended by itself with
    // status 0. A program still running then is killed, and that is reported.
    QString WaitForCleanExit(int milliseconds = Patience);

private:
    WaylandSession& session_;
    QProcess process_;
    qint64 container_ = 0;
    QRect window_;
    Output output_;
    QImage firstShow_;
};

} // namespace e2e

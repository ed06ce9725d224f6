// The headless compositor, its virtual input and screenshots, and the program under it.
#include "tests/e2e/wayland_session.h"

#include "tests/opening_layout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPalette>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace e2e {
namespace {

// The outputs' size in device pixels: room for the window at scale 2, and for a drag beyond
// either side of it at scale 1. Each side is a multiple of 210, so that every scale tested,
// 1.25, 1.5, 1.75 and 2, divides it into whole logical pixels: grim takes one scale for both
// directions from the output's width in device and logical pixels, and resamples the picture
// where the two directions differ.
constexpr int OutputWidth = 1260;
constexpr int OutputHeight = 1050;

// The leak suppressions' file in LeakSanitizer's options, and what stands before it.
constexpr char LeakSuppressions[] = "(^|:)suppressions=([^:]+)";

// What every process of the session gets: its home and runtime directory, the session's own.
QProcessEnvironment BaseEnvironment(const QString& directory)
{
    // Starts empty rather than as a copy of the test's own environment, so a setting of the
    // desktop reaches a child process only where the code passes it on by name.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), directory);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), directory);
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    return environment;
}

// The first file in the directory whose name matches, sockets included.
QString FindEntry(const QString& directory, const QString& pattern)
{
    // Anchored, the pattern has to fit the whole name: "wayland-\d+" takes wayland-1 and leaves
    // its lock file wayland-1.lock alone.
    const QRegularExpression name(QRegularExpression::anchoredPattern(pattern));
    for (const QString& entry : QDir(directory).entryList(QDir::Files | QDir::System))
        if (name.match(entry).hasMatch())
            return entry;
    return {};
}

// A missing or non-numeric member reads as 0, so an absent rectangle becomes an empty one at the
// origin instead of an error.
QRect JsonRect(const QJsonValue& rect)
{
    return {rect[QLatin1String("x")].toInt(), rect[QLatin1String("y")].toInt(), rect[QLatin1String("width")].toInt(),
            rect[QLatin1String("height")].toInt()};
}

struct FoundWindow {
    QJsonObject node;
    QString output;
};

// The window of the process in sway's tree, with the output it is on.
std::optional<FoundWindow> FindWindow(const QJsonObject& node, qint64 pid, const QString& output = {})
{
    // The output's name is handed down the recursion: a node of type output replaces it, and
    // whatever lies below inherits it.
    const QString on = node[QLatin1String("type")].toString() == QLatin1String("output")
                           ? node[QLatin1String("name")].toString()
                           : output;
    // A node without a pid reads as 0, which no running process has.
    if (node[QLatin1String("pid")].toInteger() == pid)
        return FoundWindow{node, on};
    // The session's configuration floats its windows, and sway keeps those in a list apart from
    // the tiled ones, so a search of "nodes" alone would miss the program.
    for (const char* children : {"nodes", "floating_nodes"})
        for (const QJsonValue child : node[QLatin1String(children)].toArray())
            if (auto found = FindWindow(child.toObject(), pid, on))
                return found;
    return std::nullopt;
}

// RFB's KeyEvent: type 4, the down flag, two bytes of padding, then the key's code as 32 bits,
// high byte first. Pressing a key of code 0x65 gives 04 01 00 00 00 00 00 65.
QByteArray KeyMessage(bool down, Key key)
{
    QByteArray message(8, '\0');
    message[0] = 4;
    message[1] = down ? 1 : 0;
    qToBigEndian<quint32>(static_cast<quint32>(key), message.data() + 4);
    return message;
}

} // namespace

// A negative descriptor means that no socket was opened.
VirtualInput::~VirtualInput()
{
    if (socket_ >= 0)
        ::close(socket_);
}

// Returns an empty string on success, otherwise what went wrong. The handshake goes in lock step:
// each message is sent once the server's previous one has been read, so no step can be moved or
// left out.
QString VirtualInput::Connect(const QString& socketPath)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath);
    // Equality is refused as well, because the path needs a terminating zero, which the zeroed
    // address supplies after a shorter one.
    if (path.size() >= static_cast<qsizetype>(sizeof address.sun_path))
        return QStringLiteral("the socket's path is too long: ") + socketPath;
    std::copy(path.begin(), path.end(), address.sun_path);
    // Close-on-exec keeps the connection out of the tools and servers that the test starts later.
    socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The socket exists a moment before the server listens on it.
    if (socket_ < 0 ||
        !Eventually([&] { return ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0; }))
        return QStringLiteral("cannot connect to ") + socketPath;
    // RFB 3.8: the versions, the security types offered (1 is none), the result, then the
    // client's and the server's initialisation, which gives the framebuffer's size.
    if (!Receive(12).startsWith("RFB 003.") || !Send("RFB 003.008\n"))
        return QStringLiteral("the VNC server did not speak RFB 3");
    // One byte says how many security types follow, one byte each. A count of 0, a server's
    // refusal, leaves the list empty and fails the same test; the unsigned cast keeps counts above
    // 127 from turning negative.
    const QByteArray count = Receive(1);
    if (count.isEmpty() || !Receive(static_cast<quint8>(count[0])).contains('\x01') || !Send(QByteArray(1, '\x01')))
        return QStringLiteral("the VNC server offers no access without authentication");
    // Four zero bytes mean success. A timeout gives fewer bytes and so compares unequal too. The 1
    // sent next asks for a shared session.
    if (Receive(4) != QByteArray(4, '\0') || !Send(QByteArray(1, '\x01')))
        return QStringLiteral("the VNC server refused the client");
    // 24 bytes: width and height with two bytes each, 16 of pixel format, and at offset 20 the
    // length of the desktop's name.
    const QByteArray init = Receive(24);
    if (init.size() != 24)
        return QStringLiteral("the VNC server did not describe its framebuffer");
    framebuffer_ = QSize(qFromBigEndian<quint16>(init.constData()), qFromBigEndian<quint16>(init.constData() + 2));
    // The name is read and dropped, so that it does not stay in the stream ahead of later
    // messages.
    Receive(qFromBigEndian<quint32>(init.constData() + 20));
    return {};
}

// Takes device pixels of the output. A point outside is refused before pointer_ changes: with
// device_ at 1260 x 1050 the last one accepted is (1259, 1049).
bool VirtualInput::MovePointer(QPoint device)
{
    if (!QRect(QPoint(), device_).contains(device))
        return false;
    pointer_ = device;
    return SendPointer();
}

// The button's state is kept because each pointer message carries place and buttons together:
// moves that follow a press are sent with the button down, which makes them a drag.
bool VirtualInput::Press()
{
    pressed_ = true;
    return SendPointer();
}

bool VirtualInput::Release()
{
    pressed_ = false;
    return SendPointer();
}

// Presses the keys in the order given and lets them go in reverse, as a hand does with a shortcut:
// for Alt and E, Alt down, E down, E up, Alt up. The modifier is thus held for as long as the
// other key is down.
bool VirtualInput::Keys(std::initializer_list<Key> keys)
{
    for (const Key key : keys)
        if (!Send(KeyMessage(true, key)))
            return false;
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
        if (!Send(KeyMessage(false, *key)))
            return false;
    return true;
}

// The pointer's place and buttons in one message: bit 0 of the mask is the left button.
bool VirtualInput::SendPointer()
{
    // RFB's PointerEvent, with the coordinates high byte first: the button down at (600, 580) is
    // 05 01 02 58 02 44.
    QByteArray message(6, '\0');
    message[0] = 5;
    message[1] = pressed_ ? 1 : 0;
    qToBigEndian<quint16>(static_cast<quint16>(pointer_.x()), message.data() + 2);
    qToBigEndian<quint16>(static_cast<quint16>(pointer_.y()), message.data() + 4);
    return Send(message);
}

bool VirtualInput::Send(const QByteArray& message)
{
    // A server that has gone away makes this return false; without MSG_NOSIGNAL the write would
    // raise SIGPIPE and end the test process. A partly sent message counts as failed.
    return ::send(socket_, message.constData(), static_cast<std::size_t>(message.size()), MSG_NOSIGNAL) ==
           message.size();
}

// Gives exactly the bytes asked for, or fewer when the server closes, fails or stays silent.
// Callers notice a failure by the length or the content.
QByteArray VirtualInput::Receive(qint64 size)
{
    QByteArray data(size, '\0');
    qint64 received = 0;
    pollfd readable{socket_, POLLIN, 0};
    // A stream may deliver a message in pieces, so it is gathered in a loop; the time limit starts
    // anew for each piece.
    while (received < size && ::poll(&readable, 1, Patience) == 1) {
        const ssize_t read = ::recv(socket_, data.data() + received, static_cast<std::size_t>(size - received), 0);
        if (read <= 0)
            break;
        received += read;
    }
    data.truncate(received);
    return data;
}

// From logical pixels of the whole layout to device pixels of this output: on an output at logical
// (1260, 0) with scale 1.5, the point (1360, 100) becomes (150, 150).
QPoint Output::Device(QPointF logicalPoint) const
{
    return ((logicalPoint - logical.topLeft()) * scale).toPoint();
}

// Both edges are converted and rounded, not the size, so that neighbouring rectangles still meet
// without gap or overlap. At scale 1.5 on an output at the origin, x 1 with width 3 runs from 2 up
// to 6, hence 4 pixels wide. QRect's second corner is inclusive, which is why 1 is taken off.
QRect Output::Device(const QRect& logicalRect) const
{
    return {Device(logicalRect.topLeft()),
            Device(logicalRect.topLeft() + QPoint(logicalRect.width(), logicalRect.height())) - QPoint(1, 1)};
}

// The input servers are clients of the compositor, so they are stopped while it still runs.
WaylandSession::~WaylandSession()
{
    for (const auto& input : inputs_)
        Stop(*input->server);
    Stop(compositor_);
}

QString WaylandSession::Path(const QString& name) const
{
    return directory_.filePath(name);
}

// Start() puts the copy here. QFile::copy carries the permissions over, so it can be executed.
QString WaylandSession::ProgramPath() const
{
    return Path(QStringLiteral("splitpanes"));
}

// Returns an empty string once the compositor answers and the first output has its input. The
// order matters: the directory changes owner before anything runs in it, files are copied and
// closed before sway starts, and the sockets' names have to be known before the first query.
QString WaylandSession::Start()
{
    if (!directory_.isValid())
        return QStringLiteral("no runtime directory: ") + directory_.errorString();
    // Started as root, as in many containers, the session's processes get the user nobody instead.
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (nobody == nullptr)
            return QStringLiteral("there is no user nobody to run the compositor as");
        // Whether others, nobody among them, lack the search permission on the root directory,
        // without which no absolute path can be followed. A failed stat counts as closed.
        struct stat root = {};
        const bool rootClosed = ::stat("/", &root) != 0 || (root.st_mode & S_IXOTH) == 0;
        user_ = User{nobody->pw_uid, nobody->pw_gid, rootClosed};
        if (::chown(QFile::encodeName(directory_.path()).constData(), user_->uid, user_->gid) != 0)
            return QStringLiteral("cannot give the runtime directory to nobody");
    }
    // The program's and the leak suppressions' own folders may be closed to the user.
    if (!QFile::copy(QStringLiteral(SPLITPANES_BINARY), ProgramPath()))
        return QStringLiteral("cannot copy the program into the runtime directory");
    // Group 1 is the start or the colon before the option, group 2 the file. In
    // "print_suppressions=0:suppressions=/a/b" the first name is passed over, as an underscore
    // stands before its "suppressions", and group 2 is /a/b.
    static const QRegularExpression suppressions(QString::fromLatin1(LeakSuppressions));
    const QString leaks = qEnvironmentVariable("LSAN_OPTIONS");
    if (const auto found = suppressions.match(leaks); found.hasMatch())
        if (!QFile::copy(found.captured(2), Path(QStringLiteral("lsan.supp"))))
            return QStringLiteral("cannot copy the leak suppressions into the runtime directory");

    // Windows keep their own size (floating), with no border of the compositor's around them.
    QFile config(Path(QStringLiteral("config")));
    if (!config.open(QIODevice::WriteOnly) ||
        config.write(QStringLiteral("default_border none\n"
                                    "default_floating_border none\n"
                                    "for_window [app_id=\".*\"] floating enable\n"
                                    "xwayland disable\n"
                                    "output %1 resolution %2x%3 position 0 0 scale 1\n")
                         .arg(QLatin1String(FirstOutput))
                         .arg(OutputWidth)
                         .arg(OutputHeight)
                         .toUtf8()) < 0)
        return QStringLiteral("cannot write the compositor's configuration");
    // Closing writes out what QFile still buffers; sway, started below, could otherwise read an
    // incomplete configuration.
    config.close();

    QProcessEnvironment environment = BaseEnvironment(directory_.path());
    // An output in memory, drawn by the processor, and no demand for input devices: the compositor
    // needs neither screen, graphics card nor seat hardware.
    environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    // The cursor drawn into the output's picture, as a screen without a cursor plane draws it:
    // wlroots from 0.19 on gives its headless outputs a cursor plane, which screenshots leave out.
    environment.insert(QStringLiteral("WLR_NO_HARDWARE_CURSORS"), QStringLiteral("1"));
    compositor_.setStandardOutputFile(QProcess::nullDevice());
    compositor_.setStandardErrorFile(Path(QStringLiteral("sway.log")));
    Launch(compositor_, QStringLiteral("sway"), {QStringLiteral("-c"), config.fileName()}, environment, user_);
    // Called on failure, for the end of sway's log, at most 2000 characters.
    const auto log = [&] {
        QFile file(Path(QStringLiteral("sway.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()).right(2000) : QString();
    };
    if (!compositor_.waitForStarted(Patience))
        return QStringLiteral("sway did not start: ") + compositor_.errorString();
    // Sway picks the names of its sockets itself, so they are looked up in the directory. The wait
    // also ends when sway dies, so that a failed start is reported without sitting out the time
    // limit; its result is ignored because the names are checked next.
    Eventually([&] {
        display_ = FindEntry(directory_.path(), QStringLiteral("wayland-\\d+"));
        ipcSocket_ = FindEntry(directory_.path(), QStringLiteral("sway-ipc\\..*\\.sock"));
        return (!display_.isEmpty() && !ipcSocket_.isEmpty()) || compositor_.state() == QProcess::NotRunning;
    });
    // A socket's file can exist before sway serves it, so readiness means an answer that lists the
    // first output as active.
    if (display_.isEmpty() || ipcSocket_.isEmpty() || !Eventually([&] { return FindOutput(FirstOutput).has_value(); }))
        return QStringLiteral("sway did not start:\n") + log();
    // Last, since the input server connects to the running compositor and its framebuffer is
    // compared with the output.
    return StartInput(FirstOutput);
}

// Starts one VNC server for the output and connects the virtual pointer and keyboard to it.
// Returns an empty string on success.
QString WaylandSession::StartInput(const QString& output)
{
    // Entered into the list before anything can fail, so the destructor stops the server in any
    // case. Held by pointer, the entry stays where it is when another output is added, and what
    // Input() returned remains valid.
    auto& entry = *inputs_.emplace_back(std::make_unique<OutputInput>());
    entry.output = output;
    entry.server = std::make_unique<QProcess>();
    // Each server in a runtime directory of its own, where wayvnc from 0.6 on keeps a control
    // socket that a second server would find taken; the display named by its full path.
    const QString runtime = Path(QStringLiteral("vnc-") + output);
    if (!QDir().mkdir(runtime) ||
        (user_ && ::chown(QFile::encodeName(runtime).constData(), user_->uid, user_->gid) != 0))
        return QStringLiteral("cannot make a runtime directory for wayvnc");
    QProcessEnvironment environment = Environment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), Path(display_));
    const QString socket = runtime + QStringLiteral("/input.sock");
    entry.server->setStandardOutputFile(QProcess::nullDevice());
    entry.server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // At most a frame a second: the tests read the screen through the compositor, not through
    // VNC, so the server's capture of it is only a cost.
    Launch(
        *entry.server, QStringLiteral("wayvnc"),
        {QStringLiteral("--output=") + output, QStringLiteral("--max-fps=1"), QStringLiteral("--unix-socket"), socket},
        environment, user_);
    // The wait ends on either event, so the server's state is looked at again: a socket left by a
    // server that has ended is no success.
    if (!Eventually([&] { return QFileInfo::exists(socket) || entry.server->state() == QProcess::NotRunning; }) ||
        entry.server->state() == QProcess::NotRunning)
        return QStringLiteral("wayvnc did not start on ") + output;
    if (QString wrong = entry.input.Connect(socket); !wrong.isEmpty())
        return wrong;
    // The framebuffer may count device or logical pixels: at scale 2, 1260 x 1050 or 630 x 525.
    // Any other size means that the server shows something else than this output.
    const auto found = FindOutput(output);
    if (!found || (entry.input.FramebufferSize() != found->Device(found->logical).size() &&
                   entry.input.FramebufferSize() != found->logical.size()))
        return QStringLiteral("wayvnc's framebuffer is not the output %1").arg(output);
    // The device size in both cases, so that callers give points as Output::Device() returns them.
    entry.input.MapOnto(found->Device(found->logical).size());
    return {};
}

// Usable once Start() has found the two sockets, whose names it hands to the session's clients.
QProcessEnvironment WaylandSession::Environment() const
{
    QProcessEnvironment environment = BaseEnvironment(directory_.path());
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), display_);
    environment.insert(QStringLiteral("SWAYSOCK"), Path(ipcSocket_));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    // The sanitizer build's options, the leak suppressions read from the session's copy.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (qEnvironmentVariableIsSet(name))
            environment.insert(QLatin1String(name), qEnvironmentVariable(name));
    // Has to follow the loop that copies the variable.
    if (environment.contains(QStringLiteral("LSAN_OPTIONS"))) {
        static const QRegularExpression suppressions(QString::fromLatin1(LeakSuppressions));
        // The reference \1 puts back the colon, if there was one, and the options around it stay
        // as they were: "a=1:suppressions=/x:b=2" changes in the middle part alone.
        environment.insert(
            QStringLiteral("LSAN_OPTIONS"),
            environment.value(QStringLiteral("LSAN_OPTIONS"))
                .replace(suppressions, QStringLiteral("\\1suppressions=") + Path(QStringLiteral("lsan.supp"))));
    }
    return environment;
}

ToolResult WaylandSession::Run(const QString& program, const QStringList& arguments) const
{
    return RunTool(program, arguments, Environment(), user_);
}

// Returns an empty string if sway carried the command out. The replies are searched first because
// they hold sway's own reason; the tool's error is left for a run that gave no such reply.
QString WaylandSession::Sway(const QString& command) const
{
    const ToolResult result = Run(QStringLiteral("swaymsg"), {command});
    for (const QJsonValue reply : QJsonDocument::fromJson(result.output).array())
        if (!reply[QLatin1String("success")].toBool())
            return QStringLiteral("sway refused \"%1\": %2").arg(command, reply[QLatin1String("error")].toString());
    return result.ok ? QString() : result.error;
}

// A failed run gives output that does not parse, hence a null document whose array and object are
// empty: callers see nothing found and can ask again.
QJsonDocument WaylandSession::Query(const QString& type) const
{
    return QJsonDocument::fromJson(
        Run(QStringLiteral("swaymsg"), {QStringLiteral("-r"), QStringLiteral("-t"), type}).output);
}

// Asks sway anew on each call, which lets callers poll it for a change. An output that is not
// active is treated as absent.
std::optional<Output> WaylandSession::FindOutput(const QString& name) const
{
    for (const QJsonValue output : Query(QStringLiteral("get_outputs")).array())
        if (output[QLatin1String("name")].toString() == name && output[QLatin1String("active")].toBool())
            return Output{name, JsonRect(output[QLatin1String("rect")]), output[QLatin1String("scale")].toDouble()};
    return std::nullopt;
}

QString WaylandSession::SetScale(const QString& output, qreal scale)
{
    if (QString wrong = Sway(QStringLiteral("output %1 scale %2").arg(output).arg(scale)); !wrong.isEmpty())
        return wrong;
    // Sway's consent does not yet mean that the scale is in effect, so its own report is awaited.
    // The exact comparison suits 1.25, 1.5, 1.75 and 2, which binary fractions hold without
    // rounding; a scale such as 1.1 is rounded.
    if (!Eventually([&] {
            const auto found = FindOutput(output);
            return found && found->scale == scale;
        }))
        return QStringLiteral("the output %1 never took the scale %2").arg(output).arg(scale);
    return {};
}

QString WaylandSession::AddOutput(qreal scale, QString& name)
{
    // Sway names the new output itself, so the name is found by comparing the lists before and
    // after. The caller's string should come in empty: still being empty is the sign that no
    // output was made.
    QStringList before;
    for (const QJsonValue output : Query(QStringLiteral("get_outputs")).array())
        before << output[QLatin1String("name")].toString();
    if (QString wrong = Sway(QStringLiteral("create_output")); !wrong.isEmpty())
        return wrong;
    for (const QJsonValue output : Query(QStringLiteral("get_outputs")).array())
        if (!before.contains(output[QLatin1String("name")].toString()))
            name = output[QLatin1String("name")].toString();
    const auto first = FindOutput(FirstOutput);
    if (name.isEmpty() || !first)
        return QStringLiteral("sway made no output");
    // Placed edge to edge with the first output, so the pointer and windows can cross over: a
    // first output 1260 logical pixels wide ends at 1259, and the new one starts at 1260.
    if (QString wrong = Sway(QStringLiteral("output %1 resolution %2x%3 position %4 0 scale %5")
                                 .arg(name)
                                 .arg(OutputWidth)
                                 .arg(OutputHeight)
                                 .arg(first->logical.right() + 1)
                                 .arg(scale));
        !wrong.isEmpty())
        return wrong;
    // The scale has to be settled before StartInput() compares the framebuffer with the output's
    // size.
    if (!Eventually([&] {
            const auto found = FindOutput(name);
            return found && found->scale == scale;
        }))
        return QStringLiteral("the output %1 never took the scale %2").arg(name).arg(scale);
    return StartInput(name);
}

// The area is in device pixels of the output, and an invalid one stands for the whole output. A
// failed screenshot gives a null image.
QImage WaylandSession::Grab(const Output& output, const QRect& area) const
{
    // PPM: no compression to make and undo. At a whole scale grim takes the area in logical
    // pixels and gives it at the scale asked for, device pixel for device pixel; at a fractional
    // one only the whole output comes without resampling. With the cursor, which grim from 1.5
    // on leaves out unless asked.
    QStringList arguments{QStringLiteral("-c"), QStringLiteral("-t"), QStringLiteral("ppm")};
    // Truncated, so a fractional scale never equals it: 1.5 gives 1. That comparison also stands
    // before the divisions below, which keeps a factor of 0 out of them.
    const auto factor = static_cast<int>(output.scale);
    const auto logicalEdge = [factor](int device) { return device % factor == 0; };
    const bool whole = area.isValid() && output.scale == factor && logicalEdge(area.left()) &&
                       logicalEdge(area.top()) && logicalEdge(area.width()) && logicalEdge(area.height());
    if (whole) {
        // At scale 2 on an output at logical (1260, 0), the area 200 x 60 at (100, 40) is asked
        // for as 100 x 30 at (1310, 20). Edges that the factor does not divide take the other
        // branch.
        const QRect logical(output.logical.topLeft() + area.topLeft() / factor, area.size() / factor);
        arguments << QStringLiteral("-s") << QString::number(factor) << QStringLiteral("-g")
                  << QStringLiteral("%1,%2 %3x%4")
                         .arg(logical.x())
                         .arg(logical.y())
                         .arg(logical.width())
                         .arg(logical.height());
    } else {
        arguments << QStringLiteral("-o") << output.name;
    }
    const ToolResult shot = Run(QStringLiteral("grim"), arguments << QStringLiteral("-"));
    if (!shot.ok)
        return {};
    // RGB32 gives opaque pixels, which can be compared directly with a palette colour's QRgb.
    const QImage image = QImage::fromData(shot.output, "PPM").convertToFormat(QImage::Format_RGB32);
    return whole || !area.isValid() ? image : image.copy(area);
}

// The session keeps ownership. An output without an input server gives null.
VirtualInput* WaylandSession::Input(const QString& output)
{
    for (const auto& input : inputs_)
        if (input->output == output)
            return &input->input;
    return nullptr;
}

// Keeps a reference to the session, which therefore has to outlive the program.
WaylandProgram::WaylandProgram(WaylandSession& session, Processors processors) : session_(session)
{
    QProcessEnvironment environment = session.Environment();
    // Its Qt warnings fail the test; its other diagnostics (a sanitizer's report among them)
    // go to the test's log.
    RelayQtMessages(process_, environment);
    Launch(process_, session.ProgramPath(), {}, environment, session.RunAs(), processors);
}

WaylandProgram::~WaylandProgram()
{
    Stop(process_);
}

// Takes a snapshot of the window's id, rectangle and output, and returns an empty string. On
// failure the members keep their earlier values. After the window moves, ClientRect() and the
// grabs go by the old place until this runs again.
QString WaylandProgram::Locate()
{
    const auto found = FindWindow(session_.Query(QStringLiteral("get_tree")).object(), process_.processId());
    if (!found || !found->node[QLatin1String("visible")].toBool())
        return QStringLiteral("the compositor shows no window of the program");
    const auto output = session_.FindOutput(found->output);
    if (!output)
        return QStringLiteral("the program's window is on no output");
    const QString appId = found->node[QLatin1String("app_id")].toString();
    if (appId != QLatin1String(SPLITPANES_APP_ID))
        return QStringLiteral("the window's app id is \"%1\", not the desktop entry's id %2")
            .arg(appId, QLatin1String(SPLITPANES_APP_ID));
    // Command() addresses the window by this id.
    container_ = found->node[QLatin1String("id")].toInteger();
    window_ = JsonRect(found->node[QLatin1String("rect")]);
    output_ = *output;
    return {};
}

QString WaylandProgram::WaitForWindow()
{
    // Holds the reason of the latest attempt, which is the one reported when time runs out.
    QString located;
    const bool shown = Eventually([&] {
        located = Locate();
        return located.isEmpty() || process_.state() == QProcess::NotRunning;
    });
    // Looked at first, since the wait also ends when the program does; its exit status then says
    // more than a missing window.
    if (process_.state() == QProcess::NotRunning)
        return QStringLiteral("the program ended before showing its window, status %1").arg(process_.exitCode());
    if (!shown)
        return located;
    // The menu bar's height depends on font and style, so the height is only required to exceed
    // the client area's.
    if (window_.width() != opening::ClientWidth() || window_.height() <= opening::ClientHeight())
        return QStringLiteral("the window is %1 x %2, expected %3 wide with a menu bar above a client area %4 high")
            .arg(window_.width())
            .arg(window_.height())
            .arg(opening::ClientWidth())
            .arg(opening::ClientHeight());
    // Painted once the left list's interior shows.
    const QRgb base = QGuiApplication::palette().color(QPalette::Base).rgb();
    // One logical pixel, 80 to the right and 180 below the client area's corner, as a square of
    // device pixels: 2 x 2 at scale 1.5 as well as at 2.
    const QRect interior(output_.Device(ClientRect().topLeft() + QPoint(80, 180)), QSize(1, 1) * output_.scale);
    if (!Eventually([&] {
            const QImage pixel = session_.Grab(output_, interior);
            return !pixel.isNull() && pixel.pixel(0, 0) == base;
        }))
        return QStringLiteral("the window was never painted at the left list's place");
    // Taken after the wait for paint, so that the picture kept of the first show is not one of an
    // empty window.
    firstShow_ = GrabClient();
    return {};
}

QRect WaylandProgram::ClientRect() const
{
    // Measured up from the bottom, as the menu bar's height is not known: a window at y 100, 420
    // high with a client area of 397, ends before 520, so the client area starts at 123.
    return {window_.left(), window_.bottom() + 1 - opening::ClientHeight(), opening::ClientWidth(),
            opening::ClientHeight()};
}

QImage WaylandProgram::GrabClient() const
{
    return session_.Grab(output_, output_.Device(ClientRect()));
}

QString WaylandProgram::Command(const QString& command) const
{
    return session_.Sway(QStringLiteral("[con_id=%1] %2").arg(container_).arg(command));
}

// Waits for the program to end by itself and returns an empty string if it did so normally with
// status 0. One still running is killed, so that it cannot disturb what the test does next.
QString WaylandProgram::WaitForCleanExit(int milliseconds)
{
    if (!Eventually([&] { return process_.state() == QProcess::NotRunning; }, milliseconds)) {
        // Asked before the kill, while the answer still tells a window that did not close from a
        // process that lingers without one.
        const bool windowShown = Locate().isEmpty();
        process_.kill();
        process_.waitForFinished(Patience);
        return QStringLiteral("the program was still running %1 s later, %2, and was killed")
            .arg(milliseconds / 1000)
            .arg(windowShown ? QStringLiteral("its window still shown") : QStringLiteral("with no window left"));
    }
    // Both are checked, because the exit code means nothing after a crash. A sanitizer that ends
    // the program with a status of its own fails here too.
    if (process_.exitStatus() != QProcess::NormalExit || process_.exitCode() != 0)
        return QStringLiteral("the program ended with status %1%2")
            .arg(process_.exitCode())
            .arg(process_.exitStatus() == QProcess::CrashExit ? QStringLiteral(" (crashed)") : QString());
    return {};
}

} // namespace e2e

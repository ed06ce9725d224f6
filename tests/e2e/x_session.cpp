// The virtual display, window manager and program that the end-to-end tests drive.
#include "tests/e2e/x_session.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <set>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

namespace e2e {

void VirtualDisplay::Disconnect::operator()(xcb_connection_t* connection) const
{
    xcb_disconnect(connection);
}

VirtualDisplay::~VirtualDisplay()
{
    connection_.reset();
    Stop(server_);
}

QString VirtualDisplay::Start(QSize screen)
{
    // -displayfd picks a free display number and writes it to our standard output once the
    // server accepts clients; -noreset keeps it up between one program and the next.
    server_.setStandardErrorFile(QProcess::nullDevice());
    Launch(server_, QStringLiteral("Xvfb"),
           {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()), QStringLiteral("-nolisten"),
            QStringLiteral("tcp"), QStringLiteral("-noreset")},
           QProcessEnvironment::systemEnvironment());
    if (!server_.waitForStarted(Patience))
        return QStringLiteral("Xvfb did not start: ") + server_.errorString();
    const QDeadlineTimer deadline(Patience);
    while (!server_.canReadLine()) {
        if (server_.state() == QProcess::NotRunning || deadline.hasExpired())
            return QStringLiteral("Xvfb reported no display number");
        server_.waitForReadyRead(100);
    }
    name_ = QLatin1Char(':') + QString::fromLatin1(server_.readLine().trimmed());
    connection_.reset(xcb_connect(name_.toLatin1().constData(), nullptr));
    if (xcb_connection_has_error(connection_.get()) != 0)
        return QStringLiteral("cannot connect to Xvfb on ") + name_;
    return {};
}

QProcessEnvironment VirtualDisplay::Environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Settings of the developer's desktop would change the pictures the tests compare.
    for (const char* name : {"QT_QPA_PLATFORM", "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_SCALE_FACTOR",
                             "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("DISPLAY"), name_);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return environment;
}

ToolResult VirtualDisplay::Run(const QString& program, const QStringList& arguments) const
{
    return RunTool(program, arguments, Environment());
}

QImage VirtualDisplay::Grab(const QRect& area) const
{
    // What a screenshot tool reads: the server's own pixels of the root window, which hold
    // every window shown on it.
    xcb_connection_t* connection = connection_.get();
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    const auto request = xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root,
                                       static_cast<int16_t>(area.x()), static_cast<int16_t>(area.y()),
                                       static_cast<uint16_t>(area.width()), static_cast<uint16_t>(area.height()), ~0u);
    xcb_generic_error_t* error = nullptr;
    const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
        xcb_get_image_reply(connection, request, &error), &std::free);
    std::free(error);
    if (!reply || reply->depth != 24 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return {};
    // The display is started 24 bits deep: 32-bit pixels, 0xRRGGBB, least significant byte
    // first, as QImage's RGB32 holds them once the unused byte is opaque.
    const int bytes = xcb_get_image_data_length(reply.get());
    const int stride = area.height() > 0 ? bytes / area.height() : 0;
    if (stride < area.width() * 4)
        return {};
    QImage image(area.size(), QImage::Format_RGB32);
    const uint8_t* data = xcb_get_image_data(reply.get());
    for (int y = 0; y < area.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::memcpy(line, data + static_cast<std::ptrdiff_t>(y) * stride, static_cast<std::size_t>(area.width()) * 4);
        for (int x = 0; x < area.width(); ++x)
            line[x] |= 0xFF000000u;
    }
    return image;
}

VirtualDisplay::Cursor VirtualDisplay::ShownCursor() const
{
    xcb_connection_t* connection = connection_.get();
    // XFixes answers only a client that has said which version it speaks.
    std::free(xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 4, 0), nullptr));
    const std::unique_ptr<xcb_xfixes_get_cursor_image_reply_t, decltype(&std::free)> reply(
        xcb_xfixes_get_cursor_image_reply(connection, xcb_xfixes_get_cursor_image(connection), nullptr), &std::free);
    if (!reply || xcb_xfixes_get_cursor_image_cursor_image_length(reply.get()) != reply->width * reply->height)
        return {};
    // Premultiplied ARGB, one 32-bit pixel each.
    const QImage picture(reinterpret_cast<const uchar*>(xcb_xfixes_get_cursor_image_cursor_image(reply.get())),
                         reply->width, reply->height, QImage::Format_ARGB32_Premultiplied);
    return {picture.convertToFormat(QImage::Format_ARGB32), QPoint(reply->xhot, reply->yhot)};
}

QString VirtualDisplay::Uncover(const QRect& area) const
{
    // A colour that no look paints: the area shows the cover until the windows beneath repaint it,
    // as the program's window has no background of its own for the server to fill in first.
    constexpr QRgb Cover = 0xFFFF00FF;
    xcb_connection_t* connection = connection_.get();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t cover = xcb_generate_id(connection);
    // Unmanaged, so that the window manager neither frames it nor moves the focus to it.
    const uint32_t values[] = {Cover & 0xFFFFFFu, 1};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, cover, screen->root, static_cast<int16_t>(area.x()),
                      static_cast<int16_t>(area.y()), static_cast<uint16_t>(area.width()),
                      static_cast<uint16_t>(area.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(connection, cover);
    xcb_flush(connection);
    // How many pixels of the area show the cover; -1 when the screen cannot be read.
    const auto coverShown = [&] {
        const QImage picture = Grab(area);
        if (picture.isNull())
            return qsizetype(-1);
        qsizetype count = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                count += picture.pixel(x, y) == Cover;
        return count;
    };
    const bool shown = Eventually([&] { return coverShown() == qsizetype(area.width()) * area.height(); });
    xcb_destroy_window(connection, cover);
    xcb_flush(connection);
    if (!shown)
        return QStringLiteral("the cover never showed over the area");
    if (!Eventually([&] { return coverShown() == 0; }))
        return QStringLiteral("the area was never painted again after the cover went");
    return {};
}

bool VirtualDisplay::MovePointer(int x, int y) const
{
    // Not xdotool's --sync: it waits for a motion that never comes when the pointer is
    // already there.
    if (!Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(x), QString::number(y)}).ok)
        return false;
    const QByteArray there = QStringLiteral("x:%1 y:%2 ").arg(x).arg(y).toLatin1();
    return Eventually(
        [&] { return Run(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation")}).output.startsWith(there); });
}

bool VirtualDisplay::Press() const
{
    return Run(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QStringLiteral("1")}).ok;
}

bool VirtualDisplay::Release() const
{
    return Run(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")}).ok;
}

bool VirtualDisplay::Key(const QString& keys) const
{
    return Run(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}).ok;
}

namespace {

// The window through which openbox shows that it manages the screen, named on the root window.
QString CheckWindow(const VirtualDisplay& display)
{
    static const QRegularExpression id(QStringLiteral("window id # (0x[0-9a-f]+)"));
    const ToolResult root =
        display.Run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    return id.match(QString::fromLatin1(root.output)).captured(1);
}

bool WindowExists(const VirtualDisplay& display, const QString& window)
{
    return display.Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}).ok;
}

} // namespace

WindowManager::~WindowManager()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    const QString check = CheckWindow(display_);
    Stop(process_);
    // Gone from the server too, not only as a process: a window mapped while the server still
    // counts the old one as the manager would wait for it forever.
    if (!check.isEmpty())
        Eventually([&] { return !WindowExists(display_, check); });
}

QString WindowManager::Start()
{
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // openbox runs the --startup command once it has taken over the screen; its output
    // comes to us.
    static constexpr char Ready[] = "window manager ready";
    Launch(
        process_, QStringLiteral("openbox"),
        {QStringLiteral("--sm-disable"), QStringLiteral("--startup"), QStringLiteral("echo ") + QLatin1String(Ready)},
        display_.Environment());
    if (!process_.waitForStarted(Patience))
        return QStringLiteral("openbox did not start: ") + process_.errorString();
    QByteArray output;
    const bool ready = Eventually([&] {
        output += process_.readAllStandardOutput();
        return output.contains(Ready) || process_.state() != QProcess::Running;
    });
    if (!ready || process_.state() != QProcess::Running)
        return QStringLiteral("openbox did not take over the screen");
    return {};
}

SessionProgram::~SessionProgram()
{
    Stop(process_);
}

QString SessionProgram::Start(const QString& program, const QStringList& arguments, const QByteArray& ready)
{
    Launch(process_, program, arguments, display_.Environment());
    if (!process_.waitForStarted(Patience))
        return Describe(program, arguments) + QStringLiteral(" did not start: ") + process_.errorString();
    return WaitFor(ready);
}

QString SessionProgram::Signal(int signal, const QByteArray& ready)
{
    if (process_.state() != QProcess::Running || ::kill(static_cast<pid_t>(process_.processId()), signal) != 0)
        return QStringLiteral("%1 could not be signalled").arg(process_.program());
    return WaitFor(ready);
}

QString SessionProgram::WaitFor(const QByteArray& ready)
{
    const bool found = Eventually([&] {
        output_ += process_.readAllStandardError();
        return output_.contains(ready) || process_.state() != QProcess::Running;
    });
    if (!found || !output_.contains(ready))
        return QStringLiteral("%1 never wrote %2: %3")
            .arg(process_.program(), QString::fromLatin1(ready), QString::fromLocal8Bit(output_));
    // Each wait looks for a mark written after the last one.
    output_.remove(0, output_.indexOf(ready) + ready.size());
    return {};
}

namespace {

constexpr char PortalSettings[] = "org.freedesktop.portal.Settings";

// The kernel's calls themselves: glibc 2.36's <sys/pidfd.h> declares its wrappers without C
// linkage for C++.
int OpenProcess(pid_t pid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}
void SendSignal(int process, int signal)
{
    ::syscall(SYS_pidfd_send_signal, process, signal, nullptr, 0);
}

// Ends processes that are not the test's children, each held by a pidfd, so that a process id
// used again meanwhile reaches no other process: asks them to end, and kills those that have
// not ended within the patience.
void EndProcesses(const std::vector<int>& processes)
{
    for (const int signal : {SIGTERM, SIGKILL}) {
        for (const int process : processes)
            SendSignal(process, signal);
        const QDeadlineTimer deadline(Patience);
        // A pidfd becomes readable when its process has ended.
        const bool ended = std::ranges::all_of(processes, [&](int process) {
            pollfd end{process, POLLIN, 0};
            return ::poll(&end, 1, static_cast<int>(deadline.remainingTime())) > 0;
        });
        if (ended)
            break;
    }
    for (const int process : processes)
        ::close(process);
}

QDBusMessage Ping(const QString& peer)
{
    return QDBusMessage::createMethodCall(peer, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"),
                                          QStringLiteral("Ping"));
}

} // namespace

SessionBus::~SessionBus()
{
    // Before the bus goes: a service that it started would outlive it for a while, with its files
    // in the session's folder as the folder is removed.
    EndEveryClient();
    Stop(monitor_);
    Stop(daemon_);
}

QString SessionBus::Start(const QString& desktop, const QStringList& services)
{
    if (!home_.isValid())
        return QStringLiteral("no temporary folder for the session");
    const QString runtime = home_.filePath(QStringLiteral("runtime"));
    const QString serviceFolder = home_.filePath(QStringLiteral("services"));
    QDir().mkpath(runtime);
    QDir().mkpath(serviceFolder);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    settings_.insert(QStringLiteral("HOME"), home_.path());
    settings_.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
    settings_.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath(QStringLiteral("cache")));
    settings_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    settings_.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop);
    // The services the bus may start are those named, each by its installed file: not the others
    // installed, which the desktop portal and the programs would start too (the portal's document
    // store, which mounts a file system in the runtime folder, or the accessibility bus).
    for (const QString& service : services) {
        const QString file = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                    QStringLiteral("dbus-1/services/%1.service").arg(service));
        if (file.isEmpty() || !QFile::link(file, QDir(serviceFolder).filePath(QFileInfo(file).fileName())))
            return QStringLiteral("the D-Bus service %1 is not installed").arg(service);
    }
    // The session bus's own rules, listening in the runtime folder as a desktop session's bus does.
    QFile config(home_.filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write the bus's configuration");
    config.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                                "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                "<busconfig><type>session</type><listen>unix:path=%1/bus</listen>"
                                "<servicedir>%2</servicedir>"
                                "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                     .arg(runtime, serviceFolder)
                     .toUtf8());
    config.close();
    QProcessEnvironment environment = display_.Environment();
    environment.insert(settings_);
    daemon_.setStandardErrorFile(QProcess::nullDevice());
    Launch(daemon_, QStringLiteral("dbus-daemon"),
           {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
            QStringLiteral("--config-file=") + config.fileName()},
           environment);
    if (!daemon_.waitForStarted(Patience))
        return QStringLiteral("dbus-daemon did not start: ") + daemon_.errorString();
    if (!Eventually([&] { return daemon_.canReadLine() || daemon_.state() == QProcess::NotRunning; }))
        return QStringLiteral("dbus-daemon reported no address");
    const QString address = QString::fromLatin1(daemon_.readLine().trimmed());
    if (address.isEmpty())
        return QStringLiteral("dbus-daemon ended at once");
    settings_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);

    connection_ = QStringLiteral("session of ") + home_.path();
    const QDBusConnection bus = QDBusConnection::connectToBus(address, connection_);
    if (!bus.isConnected())
        return QStringLiteral("cannot connect to the session's bus: ") + bus.lastError().message();
    // Every call to the portal's settings and every answer on the bus, as the bus passes them on.
    monitor_.setStandardErrorFile(QProcess::nullDevice());
    Launch(monitor_, QStringLiteral("dbus-monitor"),
           {QStringLiteral("--address"), address,
            QStringLiteral("type='method_call',interface='%1'").arg(QLatin1String(PortalSettings)),
            QStringLiteral("type='method_return'"), QStringLiteral("type='error'")},
           environment);
    if (!monitor_.waitForStarted(Patience))
        return QStringLiteral("dbus-monitor did not start: ") + monitor_.errorString();
    // Watching once it shows the answer to a ping of the bus itself, pinged again while it does not.
    const QString driver = QStringLiteral("org.freedesktop.DBus");
    if (!Eventually([&] {
            return bus.call(Ping(driver), QDBus::Block, Patience).type() == QDBusMessage::ReplyMessage &&
                   AnswerWatched(driver, 0, 0) >= 0;
        }))
        return QStringLiteral("dbus-monitor never showed what passed on the bus");
    return {};
}

ToolResult SessionBus::Run(const QString& program, const QStringList& arguments) const
{
    QProcessEnvironment environment = display_.Environment();
    environment.insert(settings_);
    return RunTool(program, arguments, environment);
}

const QByteArray& SessionBus::Watched()
{
    watched_ += monitor_.readAllStandardOutput();
    return watched_;
}

qsizetype SessionBus::AnswerWatched(const QString& peer, qsizetype from, int milliseconds)
{
    // dbus-monitor prints each message's header on a line of its own, such as
    // "method return time=1.5 sender=:1.7 -> destination=:1.2 serial=9 reply_serial=3".
    const QRegularExpression answer(QStringLiteral("^method return time=\\S+ sender=%1 -> destination=%2 ")
                                        .arg(QRegularExpression::escape(peer),
                                             QRegularExpression::escape(QDBusConnection(connection_).baseService())),
                                    QRegularExpression::MultilineOption);
    qsizetype at = -1;
    Eventually([&] { return (at = QString::fromLatin1(Watched()).indexOf(answer, from)) >= 0; }, milliseconds);
    return at;
}

QString SessionBus::WaitForPortalAnswers(qint64 pid)
{
    const QDBusConnection bus(connection_);
    const QDBusConnectionInterface* driver = bus.interface();
    // Each of the process's connections pinged. The process answers after sending every call that
    // it handed to the connection before (Qt's D-Bus thread sends what it was handed before it
    // reads what comes in), and the bus passes messages on in the order they come: what is watched
    // before the answer holds every call that it made before its window showed.
    const qsizetype from = Watched().size();
    std::vector<std::pair<QString, QDBusPendingCall>> pings;
    for (const QString& name : driver->registeredServiceNames().value())
        if (name.startsWith(QLatin1Char(':')) && driver->servicePid(name).value() == pid)
            pings.emplace_back(name, bus.asyncCall(Ping(name), Patience));
    if (pings.empty())
        return {};
    // Qt's connection answers, through which the program and Qt ask the portal. Not every
    // connection of a process does: that of GTK's accessibility bridge, which Qt's GTK theme loads,
    // dispatches nothing where there is no accessibility bus.
    const auto answered = [](const auto& ping) { return ping.second.isFinished() && !ping.second.isError(); };
    if (!Eventually([&] { return std::ranges::any_of(pings, answered); }))
        return QStringLiteral("no connection of the process %1 answered a ping on the bus").arg(pid);
    QStringList unanswered;
    for (const auto& ping : pings) {
        if (!answered(ping))
            continue;
        const qsizetype at = AnswerWatched(ping.first, from, Patience);
        if (at < 0)
            return QStringLiteral("dbus-monitor never showed the answer to a ping");
        const QRegularExpression call(
            QStringLiteral("^method call time=\\S+ sender=%1 -> \\S+ serial=(\\d+) "
                           "path=[^;]*; interface=%2;")
                .arg(QRegularExpression::escape(ping.first), QRegularExpression::escape(QLatin1String(PortalSettings))),
            QRegularExpression::MultilineOption);
        for (const QRegularExpressionMatch& made : call.globalMatch(QString::fromLatin1(Watched().left(at))))
            unanswered << QStringLiteral("^(?:method return|error) time=\\S+ sender=\\S+ -> destination=%1 .*"
                                         "reply_serial=%2$")
                              .arg(QRegularExpression::escape(ping.first), made.captured(1));
    }
    const auto hasAnswer = [&](const QString& answer) {
        return QString::fromLatin1(Watched()).contains(QRegularExpression(answer, QRegularExpression::MultilineOption));
    };
    if (!Eventually([&] { return std::ranges::all_of(unanswered, hasAnswer); }))
        return QStringLiteral("the desktop portal's settings never answered the process %1").arg(pid);
    return {};
}

void SessionBus::EndEveryClient()
{
    if (connection_.isEmpty())
        return;
    std::vector<int> clients;
    {
        const QDBusConnection bus(connection_);
        if (bus.isConnected()) {
            const QDBusConnectionInterface* driver = bus.interface();
            std::set<uint> seen{static_cast<uint>(QCoreApplication::applicationPid())};
            // Each connection has a unique name, ":1.4"; its process is the one that made it.
            for (const QString& name : driver->registeredServiceNames().value()) {
                if (!name.startsWith(QLatin1Char(':')))
                    continue;
                const uint pid = driver->servicePid(name).value();
                if (pid == 0 || !seen.insert(pid).second)
                    continue;
                const int process = OpenProcess(static_cast<pid_t>(pid));
                // Still on the bus once held: the process held is the one on the bus.
                if (process >= 0 && driver->servicePid(name).value() == pid)
                    clients.push_back(process);
                else if (process >= 0)
                    ::close(process);
            }
        }
    }
    QDBusConnection::disconnectFromBus(connection_);
    EndProcesses(clients);
}

Program::Program(const VirtualDisplay& display, const QStringList& arguments, Manager manager,
                 const QProcessEnvironment& settings, const QString& binary)
    : display_(display)
{
    if (manager == Manager::Openbox) {
        windowManagerFailed_ = windowManager_.emplace(display).Start();
        if (!windowManagerFailed_.isEmpty())
            return;
    }
    QProcessEnvironment environment = display.Environment();
    environment.insert(settings);
    // Its Qt warnings fail the test; its other diagnostics (a sanitizer's report among them)
    // go to the test's log.
    RelayQtMessages(process_, environment);
    Launch(process_, binary.isEmpty() ? QStringLiteral(SPLITPANES_BINARY) : binary, arguments, environment);
}

Program::~Program()
{
    Stop(process_);
}

QRgb Program::DefaultListInterior()
{
    return QGuiApplication::palette().color(QPalette::Base).rgb();
}

QString Program::WaitForWindow(std::optional<QRgb> listInterior)
{
    if (!windowManagerFailed_.isEmpty())
        return windowManagerFailed_;
    QString window;
    const bool shown = Eventually([&] {
        if (process_.state() == QProcess::NotRunning)
            return true;
        const ToolResult found =
            display_.Run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                     QStringLiteral("--name"), QStringLiteral("^Form1$")});
        window = QString::fromLatin1(found.output).section(QLatin1Char('\n'), 0, 0).trimmed();
        return !window.isEmpty();
    });
    if (process_.state() == QProcess::NotRunning)
        return QStringLiteral("the program ended before showing its window, status %1").arg(process_.exitCode());
    if (!shown) {
        const bool unmapped = !display_
                                   .Run(QStringLiteral("xdotool"),
                                        {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Form1$")})
                                   .output.trimmed()
                                   .isEmpty();
        return unmapped ? QStringLiteral("the window titled Form1 was never mapped")
                        : QStringLiteral("no window titled Form1 appeared");
    }
    // Painted once the left list's interior shows; the screen under an unpainted window is black.
    const QRect interior(ClientRect().x() + 80, ClientRect().y() + 180, 1, 1);
    if (!Eventually([&] {
            const QImage pixel = display_.Grab(interior);
            return !pixel.isNull() &&
                   (listInterior ? pixel.pixel(0, 0) == *listInterior : pixel.pixel(0, 0) != qRgb(0, 0, 0));
        }))
        return QStringLiteral("the window was never painted at the left list's place");
    window_ = window;
    firstShow_ = display_.Grab(ClientRect());
    return {};
}

QString Program::WaitForCleanExit()
{
    if (!Eventually([&] { return process_.state() == QProcess::NotRunning; }))
        return QStringLiteral("the program is still running");
    if (process_.exitStatus() != QProcess::NormalExit || process_.exitCode() != 0)
        return QStringLiteral("the program ended with status %1%2")
            .arg(process_.exitCode())
            .arg(process_.exitStatus() == QProcess::CrashExit ? QStringLiteral(" (crashed)") : QString());
    return {};
}

QRect WindowGeometry(const VirtualDisplay& display, const QString& window)
{
    const QString info =
        QString::fromLatin1(display.Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}).output);
    const auto field = [&](const char* name) {
        const QRegularExpression pattern(QLatin1String(name) + QStringLiteral(":\\s*(-?\\d+)"));
        return pattern.match(info).captured(1).toInt();
    };
    return {field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height")};
}

QString WaitForScreen(const VirtualDisplay& display, const QRect& area, const QImage& expected, const QString& what)
{
    return WaitForPicture([&] { return display.Grab(area); }, expected, what);
}

QString WaitForScreen(const VirtualDisplay& display, const QRect& area,
                      const std::function<QString(const QImage&)>& wrong, const QString& what)
{
    return WaitForRightPicture([&] { return display.Grab(area); }, wrong, what);
}

} // namespace e2e

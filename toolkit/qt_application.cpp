// Qt's start-up for the program: what it is told and what it leaves out, and the run of the one form.
#include "toolkit/qt_application.h"

#include "toolkit/qt_desktop_scheme.h"
#include "toolkit/qt_form.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdlib>

namespace forms {

struct Application::Impl {
    // Qt keeps references to these for the application's life. Only the program's name is
    // handed on: the user's command line never reaches Qt.
    int argc = 1;
    char name[16] = "splitpanes";
    char* argv[2] = {name, nullptr};
    bool prepared = LeaveOutUnused();
    QApplication application{argc, argv};
    // Asked as early as it can be, so that its answer comes before the window's first frame.
    PortalColourScheme colourScheme;

    // Turns off, before Qt starts, what Qt would set up and the program never uses.
    static bool LeaveOutUnused()
    {
        // The menu bar is the window's own: Qt does not ask the desktop for a global one over D-Bus.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
        // No control takes text, so no input method is loaded: "none" loads no plugin, also in
        // the list that Qt 6.7 and later read before the single name.
        qputenv("QT_IM_MODULE", "none");
        qputenv("QT_IM_MODULES", "none");
        // With no session bus, the accessibility bridge would try to start one (dbus-launch); it fails at once instead.
        const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
            (runtimeDir.isEmpty() || !QFileInfo::exists(runtimeDir + QLatin1String("/bus"))))
            qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        return true;
    }
};

Application::Application() : impl_(std::make_unique<Impl>())
{
    // The desktop entry's id, which Wayland compositors take as the window's app id.
    QGuiApplication::setDesktopFileName(QStringLiteral(SPLITPANES_APP_ID));
}
// Qt's Wayland client can hang as it disconnects: on one core a third to half of the exits with
// Qt 6.4 and 6.8, and still now and then with 6.11; fewer on more cores. In Qt 6.4's
// src/client/qwaylanddisplay.cpp, EventThread::run() leaves its loop when told to stop without
// cancelling the read that readAndDispatchEvents() on the GUI thread has just prepared for it,
// so the frame-queue thread waits in wl_display_read_events() for ever and ~QWaylandDisplay
// waits for that thread. The window and everything of the program are gone by now and nothing
// is kept, so on Wayland the process ends here, before Qt's teardown; the compositor frees what
// the connection held. tst_e2e_wayland_window's repeated close fails without this.
Application::~Application()
{
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        std::_Exit(EXIT_SUCCESS);
}

void Application::Run(QtForm& form)
{
    form.RaiseLoad();
    impl_->colourScheme.AwaitAnswer();
    form.Show();
    QApplication::exec();
}

} // namespace forms

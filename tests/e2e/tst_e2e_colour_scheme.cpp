// The real program following the desktop's colour scheme while it runs, on a virtual X display
// under openbox, as a user switches the scheme: through qt6ct's platform theme, which reloads its
// configuration in the running program, through Qt's GTK platform theme, which takes its
// colours from the GTK theme that the desktop names over XSETTINGS (xsettingsd here), through
// Plasma's platform theme and Breeze as Plasma applies a colour scheme, and GNOME's dark style
// through the desktop portal, switched with gsettings. Read from the screen: after each switch
// the strip inside its border is the new scheme's button face, the lists its base, the focused
// bar its highlight; and in every look the bar stands apart from the lists at least as far as
// QSplitter's handle does in the same look.
#include "tests/e2e/x_session.h"
#include "tests/opening_layout.h"
#include "tests/test_checks.h"

#include <QDir>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QPalette>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <csignal>

using namespace e2e;

namespace {

// Places in the client area as the window opens.
QRect BarArea()
{
    return {opening::LeftWidth(), opening::PaneTop, ui::BarWidth, opening::PaneHeight()};
}
// The strip inside its sunken border of two pixels.
QRect StripInside()
{
    constexpr int Border = 2;
    const int top = opening::ClientHeight() - opening::StripHeight();
    return {Border, top + Border, opening::ClientWidth() - 2 * Border, opening::StripHeight() - 2 * Border};
}
int MiddleRow()
{
    return opening::PaneTop + opening::PaneHeight() / 2;
}
QPoint LeftInterior()
{
    return {opening::LeftWidth() / 2, MiddleRow()};
}
QPoint RightInterior()
{
    return {(opening::RightLeft() + opening::ClientWidth()) / 2, MiddleRow()};
}

QString Hex(QRgb colour)
{
    return QStringLiteral("#%1").arg(colour & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
}

// What the window shows of a colour scheme while it is the active window.
struct Shown {
    QRgb buttonFace;
    QRgb base;
    QRgb highlight;
};

// A qt6ct colour scheme file: the colours of the active group, one for each palette role in
// the order of QPalette::ColorRole.
Shown ReadScheme(const QString& path)
{
    const QStringList active = QSettings(path, QSettings::IniFormat).value("ColorScheme/active_colors").toStringList();
    const auto role = [&](QPalette::ColorRole r) { return QColor::fromString(active.value(r).trimmed()).rgb(); };
    return {role(QPalette::Button), role(QPalette::Base), role(QPalette::Highlight)};
}

// Where `area` of the picture is not all `colour`; empty if it is.
QString AreaWrong(const QImage& picture, const QRect& area, QRgb colour, const QString& what)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (picture.pixel(x, y) != colour)
                return QStringLiteral("the %1 is %2 at (%3, %4), expected %5")
                    .arg(what, Hex(picture.pixel(x, y)))
                    .arg(x)
                    .arg(y)
                    .arg(Hex(colour));
    return {};
}

// Where a picture of the client area does not show `shown`: every pixel of the strip inside its
// border in the button face, the bar one solid colour, the lists' interiors in the base. Empty
// if it does. The bar at rest shows the button face only where that stands apart from the lists.
QString SchemeWrong(const QImage& client, const Shown& shown)
{
    const QString strip = AreaWrong(client, StripInside(), shown.buttonFace, QStringLiteral("strip"));
    if (!strip.isEmpty())
        return strip;
    const QString bar = AreaWrong(client, BarArea(), client.pixel(BarArea().topLeft()), QStringLiteral("bar"));
    if (!bar.isEmpty())
        return bar;
    for (const QPoint interior : {LeftInterior(), RightInterior()})
        if (client.pixel(interior) != shown.base)
            return QStringLiteral("a list's interior is %1, expected the base %2")
                .arg(Hex(client.pixel(interior)), Hex(shown.base));
    return {};
}

// The client area with the ten rows of the menu bar above it.
QRect MenuBarAndClient()
{
    return ClientRect().adjusted(0, -10, 0, 0);
}

// In a picture of MenuBarAndClient(): where the menu bar, a list, the bar or the strip is light
// though the style is dark, or dark though it is light; empty where none is.
QString StyleWrong(const QImage& picture, bool dark)
{
    for (const QPoint at : {QPoint(5, 5), LeftInterior() + QPoint(0, 10), RightInterior() + QPoint(0, 10),
                            StripInside().center() + QPoint(0, 10), BarArea().center() + QPoint(0, 10)})
        if ((qGray(picture.pixel(at)) > 100) == dark)
            return QStringLiteral("%1 at (%2, %3): %4")
                .arg(dark ? QStringLiteral("light") : QStringLiteral("dark"))
                .arg(at.x())
                .arg(at.y())
                .arg(Hex(picture.pixel(at)));
    return {};
}

// Where the bar or the strip cannot be told from the lists: each must show a colour unlike
// the lists' interiors, or a line unlike them must lie between. Empty if both can.
QString IndistinctFromLists(const QImage& client)
{
    const QRgb left = client.pixel(LeftInterior());
    const QRgb right = client.pixel(RightInterior());
    const auto lineBetween = [&](QPoint from, QPoint to, QRgb list) {
        for (QPoint at = from; at != to; at += QPoint(to.x() > at.x(), to.y() > at.y()))
            if (client.pixel(at) != list)
                return true;
        return false;
    };
    const QPoint bar(BarArea().center().x(), MiddleRow());
    const QPoint strip(LeftInterior().x(), StripInside().center().y());
    QString wrong;
    if (!lineBetween(LeftInterior(), bar, left) || !lineBetween(QPoint(bar.x(), MiddleRow()), RightInterior(), right))
        wrong += QStringLiteral("nothing sets the bar apart from the lists (%1); ").arg(Hex(client.pixel(bar)));
    if (!lineBetween(LeftInterior(), strip, left))
        wrong += QStringLiteral("nothing sets the strip apart from the left list (%1); ").arg(Hex(client.pixel(strip)));
    return wrong;
}

// The focused bar in `highlight`, every pixel, and unlike the lists' interiors.
QString FocusedBarWrong(const QImage& client, QRgb highlight)
{
    if (highlight == client.pixel(LeftInterior()) || highlight == client.pixel(RightInterior()))
        return QStringLiteral("the highlight %1 is the lists' colour").arg(Hex(highlight));
    const QRect bar = BarArea();
    for (int y = bar.top(); y <= bar.bottom(); ++y)
        for (int x = bar.left(); x <= bar.right(); ++x)
            if (client.pixel(x, y) != highlight)
                return QStringLiteral("the focused bar is %1 at (%2, %3), expected the highlight %4")
                    .arg(Hex(client.pixel(x, y)))
                    .arg(x)
                    .arg(y)
                    .arg(Hex(highlight));
    return {};
}

// qt6ct's configuration naming a colour scheme, saved as qt6ct's settings dialog saves it:
// written beside the file and renamed over it, which qt6ct's watch on the folder sees. The
// dialog saves the fonts too, here Qt's own defaults, without which qt6ct warns that it has none.
bool ChooseQt6ctScheme(const QString& configHome, const QString& scheme)
{
    QDir().mkpath(configHome + QStringLiteral("/qt6ct"));
    QSaveFile config(configHome + QStringLiteral("/qt6ct/qt6ct.conf"));
    if (!config.open(QIODevice::WriteOnly))
        return false;
    config.write(QStringLiteral("[Appearance]\ncolor_scheme_path=%1\ncustom_palette=true\nstyle=Fusion\n\n"
                                "[Fonts]\nfixed=\"%2\"\ngeneral=\"%3\"\n")
                     .arg(scheme, QFontDatabase::systemFont(QFontDatabase::FixedFont).toString(),
                          QFontDatabase::systemFont(QFontDatabase::GeneralFont).toString())
                     .toUtf8());
    return config.commit();
}

// xsettingsd's configuration naming a GTK theme, as a desktop's settings daemon publishes it.
bool ChooseGtkTheme(const QString& path, const QString& theme)
{
    QSaveFile config(path);
    if (!config.open(QIODevice::WriteOnly))
        return false;
    config.write(QStringLiteral("Net/ThemeName \"%1\"\n").arg(theme).toUtf8());
    return config.commit();
}

QString Qt6ctScheme(const QString& name)
{
    return QStringLiteral("/usr/share/qt6ct/colors/%1.conf").arg(name);
}

constexpr char XSettingsLoaded[] = "Loaded 1 setting";

// WCAG's contrast ratio of two colours, from 1 (the same) to 21 (black on white), by their
// relative luminance.
double Contrast(QRgb one, QRgb other)
{
    const auto luminance = [](QRgb colour) {
        const auto linear = [](int channel) {
            const double c = channel / 255.0;
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) + 0.0722 * linear(qBlue(colour));
    };
    const double a = luminance(one);
    const double b = luminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

int Device(double logical, qreal scale)
{
    return static_cast<int>(std::lround(logical * scale));
}

// The client area on the screen at a display scale, in device pixels.
QRect ScaledClientRect(qreal scale)
{
    const QRect logical = ClientRect();
    return {Device(logical.x(), scale), Device(logical.y(), scale), Device(logical.width(), scale),
            Device(logical.height(), scale)};
}

// How far the divider stands apart from the lists in a picture of the client area, for a
// window laid out as it opens, the bar at its design place: the highest contrast between a
// pixel of a row and the interior of the list on its side of the bar, from one list's interior
// to the other's. The row crosses the bar and the lists' frame lines beside it, a quarter of
// the way down, clear of the grip that Fusion draws across the middle of QSplitter's handle.
double DividerContrast(const QImage& client, qreal scale)
{
    const int y = Device(opening::PaneTop + opening::PaneHeight() / 4, scale);
    const int middle = Device(opening::LeftWidth() + ui::BarWidth / 2.0, scale);
    const int left = Device(LeftInterior().x(), scale);
    const int right = Device(RightInterior().x(), scale);
    double highest = 1;
    for (int x = left; x <= right; ++x)
        highest = std::max(highest, Contrast(client.pixel(x, y), client.pixel(x < middle ? left : right, y)));
    return highest;
}

// Where the bar is not one solid colour, every device pixel; empty if it is.
QString BarNotSolid(const QImage& client, qreal scale)
{
    const QRect bar = BarArea();
    const QRect device(QPoint(Device(bar.left(), scale), Device(bar.top(), scale)),
                       QPoint(Device(bar.right() + 1, scale) - 1, Device(bar.bottom() + 1, scale) - 1));
    return AreaWrong(client, device, client.pixel(device.topLeft()), QStringLiteral("bar"));
}

// The desktops whose looks the window meets, each as its colours reach Qt.
enum class Desktop {
    Plain,  // no platform theme: Qt's Fusion style in Qt's own colours
    Qt6ct,  // qt6ct's platform theme with a colour scheme file
    Gtk,    // Qt's GTK platform theme, the GTK theme named over XSETTINGS
    Plasma, // Plasma's platform theme and Breeze, a colour scheme applied to kdeglobals
    Gnome,  // GNOME's style through the desktop portal, set with gsettings: "default" or "prefer-dark"
};

QString PlasmaScheme(const QString& name)
{
    return QStringLiteral("/usr/share/color-schemes/%1.colors").arg(name);
}

// What GNOME's style needs on the session's bus: the desktop portal, its GTK back end, which serves
// the portal's settings from GSettings, and dconf, through which gsettings writes them.
const QStringList GnomePortalServices{QStringLiteral("org.freedesktop.portal.Desktop"),
                                      QStringLiteral("org.freedesktop.impl.portal.desktop.gtk"),
                                      QStringLiteral("ca.desrt.dconf")};

bool PlasmaIntegrationInstalled()
{
    return QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                             QStringLiteral("/platformthemes/KDEPlasmaPlatformTheme6.so"));
}

// A desktop session's look on the display while the object lives: the settings a program of the
// session has in its environment, and the session's bus and daemons. Plasma and GNOME get a
// session bus of their own, through which their colour schemes are switched; Plasma's starts no
// service, as none is needed to apply a scheme.
class Look {
public:
    explicit Look(const VirtualDisplay& display) : bus_(display), settingsDaemon_(display) {}

    // Empty once the look is set up, else what went wrong.
    QString Start(Desktop desktop, const QString& scheme)
    {
        desktop_ = desktop;
        if (!config_.isValid())
            return QStringLiteral("no temporary folder");
        switch (desktop) {
        case Desktop::Plain: return {};
        case Desktop::Qt6ct:
            settings_.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("qt6ct"));
            settings_.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
            return Switch(scheme);
        case Desktop::Gtk:
            settings_.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("gtk3"));
            if (!ChooseGtkTheme(GtkConfig(), scheme))
                return QStringLiteral("cannot write ") + GtkConfig();
            return settingsDaemon_.Start(QStringLiteral("xsettingsd"), {QStringLiteral("-c"), GtkConfig()},
                                         QByteArrayLiteral("Took ownership of selection"));
        case Desktop::Plasma: {
            if (const QString wrong = bus_.Start(QStringLiteral("KDE")); !wrong.isEmpty())
                return wrong;
            settings_ = bus_.Settings();
            settings_.insert(QStringLiteral("KDE_FULL_SESSION"), QStringLiteral("true"));
            settings_.insert(QStringLiteral("KDE_SESSION_VERSION"), QStringLiteral("6"));
            return Switch(scheme);
        }
        case Desktop::Gnome:
            if (const QString wrong = bus_.Start(QStringLiteral("GNOME"), GnomePortalServices); !wrong.isEmpty())
                return wrong;
            settings_ = bus_.Settings();
            return Switch(scheme);
        }
        return {};
    }

    // Switches the running session to another scheme as its desktop does; empty once the
    // desktop has been told, else what went wrong.
    QString Switch(const QString& scheme)
    {
        switch (desktop_) {
        case Desktop::Plain: return {};
        case Desktop::Qt6ct:
            return ChooseQt6ctScheme(config_.path(), scheme) ? QString() : QStringLiteral("cannot write qt6ct.conf");
        case Desktop::Gtk:
            return ChooseGtkTheme(GtkConfig(), scheme) ? settingsDaemon_.Signal(SIGHUP, XSettingsLoaded)
                                                       : QStringLiteral("cannot write ") + GtkConfig();
        case Desktop::Plasma: {
            // As Plasma applies a scheme: its colours written into kdeglobals, then every
            // program told over the session bus that the palette changed (KGlobalSettings'
            // PaletteChanged, 0).
            QFile colours(PlasmaScheme(scheme));
            const QString configHome = settings_.value(QStringLiteral("XDG_CONFIG_HOME"));
            QDir().mkpath(configHome);
            QSaveFile kdeglobals(configHome + QStringLiteral("/kdeglobals"));
            if (!colours.open(QIODevice::ReadOnly) || !kdeglobals.open(QIODevice::WriteOnly))
                return QStringLiteral("cannot apply the Plasma colour scheme ") + scheme;
            kdeglobals.write(colours.readAll());
            kdeglobals.write(QStringLiteral("\n[General]\nColorScheme=%1\n").arg(scheme).toUtf8());
            if (!kdeglobals.commit())
                return QStringLiteral("cannot write kdeglobals");
            const ToolResult told =
                bus_.Run(QStringLiteral("dbus-send"),
                         {QStringLiteral("--session"), QStringLiteral("--type=signal"),
                          QStringLiteral("/KGlobalSettings"), QStringLiteral("org.kde.KGlobalSettings.notifyChange"),
                          QStringLiteral("int32:0"), QStringLiteral("int32:0")});
            return told.ok ? QString() : told.error;
        }
        case Desktop::Gnome: {
            const ToolResult set = bus_.Run(QStringLiteral("gsettings"),
                                            {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.interface"),
                                             QStringLiteral("color-scheme"), scheme});
            return set.ok ? QString() : set.error;
        }
        }
        return {};
    }

    const QProcessEnvironment& Settings() const { return settings_; }
    // The session's bus, for Plasma and GNOME; null for the others, which have none.
    SessionBus* Bus() { return desktop_ == Desktop::Plasma || desktop_ == Desktop::Gnome ? &bus_ : nullptr; }

private:
    QString GtkConfig() const { return config_.filePath(QStringLiteral("xsettingsd.conf")); }

    Desktop desktop_ = Desktop::Plain;
    QTemporaryDir config_;
    SessionBus bus_;
    SessionProgram settingsDaemon_;
    QProcessEnvironment settings_;
};

// Waits until the program's window shows all that it will of its session's look, in `area` of the
// screen: the program's calls to the desktop portal's settings on `bus` (if it has one) answered,
// then the area painted afresh by the program's event loop after the answers, as it repaints a
// part that another window uncovers. Empty once it is, else what went wrong.
QString Settle(const VirtualDisplay& display, const Program& program, SessionBus* bus, const QRect& area)
{
    if (bus != nullptr)
        if (const QString wrong = bus->WaitForPortalAnswers(program.ProcessId()); !wrong.isEmpty())
            return wrong;
    return display.Uncover(area);
}

} // namespace

Q_DECLARE_METATYPE(Desktop)

class EndToEndColourSchemeTest : public QObject {
    Q_OBJECT

private slots:
    void init() { FailOnUnexpectedWarnings(); }
    void initTestCase();
    void qt6ctReloadsTheScheme_data();
    void qt6ctReloadsTheScheme();
    void gtkThemeSwitchedOverXSettings();
    void dividerStandsApart_data();
    void dividerStandsApart();
    void plasmaSchemeAppliedLive();
    void gnomeDarkStyleFollowedLive();
    void desktopsOwnSchemeKept_data();
    void desktopsOwnSchemeKept();
    void noPortalChangesNothing();

private:
    // Tab from the left list, past the right list, to the bar, and wait until it shows
    // `highlight`; empty once it does, else what went wrong.
    QString FocusTheBar(QRgb highlight);
    // The client area as a program started in each of the desktop's `schemes` shows it, into
    // `started` by scheme; empty once each has shown, else what went wrong.
    QString StartedIn(Desktop desktop, const QStringList& schemes, QMap<QString, QImage>& started);
    // A program started in the first of `schemes`, then switched through the others while it runs
    // as the desktop switches them: empty once its client area has become, at its start and after
    // each switch, what `started` holds for that scheme, pixel for pixel; else what went wrong.
    QString SwitchedLive(Desktop desktop, const QStringList& schemes, const QMap<QString, QImage>& started);

    VirtualDisplay display_;
};

void EndToEndColourSchemeTest::initTestCase()
{
    FailOnUnexpectedWarnings();
    // Room for the window at scale 2.
    VERIFY_NOTHING_WRONG(display_.Start(QSize(1280, 1200)));
}

QString EndToEndColourSchemeTest::FocusTheBar(QRgb highlight)
{
    if (!display_.Key(QStringLiteral("Tab")) || !display_.Key(QStringLiteral("Tab")))
        return QStringLiteral("xdotool could not press Tab");
    return WaitForScreen(
        display_, ClientRect(), [&](const QImage& client) { return FocusedBarWrong(client, highlight); },
        QStringLiteral("focused"));
}

QString EndToEndColourSchemeTest::StartedIn(Desktop desktop, const QStringList& schemes, QMap<QString, QImage>& started)
{
    for (const QString& scheme : schemes) {
        if (started.contains(scheme))
            continue;
        Look look(display_);
        if (const QString wrong = look.Start(desktop, scheme); !wrong.isEmpty())
            return wrong;
        Program program(display_, {}, Manager::Openbox, look.Settings());
        if (const QString wrong = program.WaitForWindow(std::nullopt); !wrong.isEmpty())
            return wrong;
        started.insert(scheme, program.FirstShow());
    }
    return {};
}

QString EndToEndColourSchemeTest::SwitchedLive(Desktop desktop, const QStringList& schemes,
                                               const QMap<QString, QImage>& started)
{
    Look look(display_);
    if (const QString wrong = look.Start(desktop, schemes.first()); !wrong.isEmpty())
        return wrong;
    Program program(display_, {}, Manager::Openbox, look.Settings());
    if (const QString wrong = program.WaitForWindow(std::nullopt); !wrong.isEmpty())
        return wrong;
    if (const QString wrong = PictureDifference(program.FirstShow(), started[schemes.first()], schemes.first());
        !wrong.isEmpty())
        return wrong;
    for (qsizetype i = 1; i < schemes.size(); ++i) {
        if (const QString wrong = look.Switch(schemes[i]); !wrong.isEmpty())
            return wrong;
        const QString what =
            QStringLiteral("%1-switched-to-%2").arg(QLatin1String(QTest::currentTestFunction()), schemes[i]);
        if (const QString wrong = WaitForScreen(display_, ClientRect(), started[schemes[i]], what); !wrong.isEmpty())
            return wrong;
    }
    return {};
}

void EndToEndColourSchemeTest::qt6ctReloadsTheScheme_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("dark to light") << Qt6ctScheme(QStringLiteral("darker")) << Qt6ctScheme(QStringLiteral("airy"));
    QTest::newRow("light to dark") << Qt6ctScheme(QStringLiteral("airy")) << Qt6ctScheme(QStringLiteral("darker"));
    QTest::newRow("light to high contrast")
        << Qt6ctScheme(QStringLiteral("airy")) << QStringLiteral(SPLITPANES_E2E_DIR "/high-contrast.conf");
}

// The program starts in one of qt6ct's schemes; the scheme is switched in qt6ct's
// configuration, and qt6ct reloads it in the running program.
void EndToEndColourSchemeTest::qt6ctReloadsTheScheme()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QVERIFY2(QFileInfo::exists(before) && QFileInfo::exists(after), "qt6ct's colour schemes are missing");
    const Shown first = ReadScheme(before);
    const Shown switched = ReadScheme(after);
    QVERIFY(first.buttonFace != switched.buttonFace);

    Look look(display_);
    VERIFY_NOTHING_WRONG(look.Start(Desktop::Qt6ct, before));
    // Under a window manager, so that the window is the active one and shows the active colours.
    Program program(display_, {}, Manager::Openbox, look.Settings());
    VERIFY_NOTHING_WRONG(program.WaitForWindow(first.base));
    VERIFY_NOTHING_WRONG(SchemeWrong(program.FirstShow(), first));

    VERIFY_NOTHING_WRONG(look.Switch(after));
    VERIFY_NOTHING_WRONG(WaitForScreen(
        display_, ClientRect(), [&](const QImage& client) { return SchemeWrong(client, switched); },
        QStringLiteral("switched")));
    VERIFY_NOTHING_WRONG(IndistinctFromLists(display_.Grab(ClientRect())));
    VERIFY_NOTHING_WRONG(FocusTheBar(switched.highlight));
}

// Qt's GTK platform theme as a GTK desktop on X11 has it (Xfce, MATE, Cinnamon, GNOME on Xorg):
// the theme that the settings daemon names is switched from light to dark, back to light, and
// to GTK's own high-contrast theme, in the running program. Each time the client area becomes
// what a program started in that theme shows, pixel for pixel.
void EndToEndColourSchemeTest::gtkThemeSwitchedOverXSettings()
{
    if (QLibraryInfo::version() < QVersionNumber(6, 5))
        QSKIP("Qt's GTK platform theme takes no colours from the GTK theme before Qt 6.5");
    const QString plugin =
        QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platformthemes/libqgtk3.so");
    QVERIFY2(QFileInfo::exists(plugin), "Qt's GTK platform theme is missing (qt6-gtk-platformtheme)");

    const QStringList themes{QStringLiteral("Adwaita"), QStringLiteral("Adwaita-dark"), QStringLiteral("Adwaita"),
                             QStringLiteral("HighContrastInverse")};
    QMap<QString, QImage> started;
    VERIFY_NOTHING_WRONG(StartedIn(Desktop::Gtk, themes, started));
    for (const QImage& client : started) {
        const QRgb buttonFace = client.pixel(StripInside().center());
        VERIFY_NOTHING_WRONG(SchemeWrong(client, {buttonFace, client.pixel(LeftInterior()), 0}));
    }
    QVERIFY(started[themes[0]].pixel(StripInside().center()) != started[themes[1]].pixel(StripInside().center()));
    VERIFY_NOTHING_WRONG(IndistinctFromLists(started[themes.last()]));
    // GTK hears of a new theme only while GLib's event loop runs, as it does in Qt by default.
    VERIFY_NOTHING_WRONG(SwitchedLive(Desktop::Gtk, themes, started));
}

void EndToEndColourSchemeTest::dividerStandsApart_data()
{
    QTest::addColumn<Desktop>("desktop");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<qreal>("scale");
    QTest::newRow("Fusion") << Desktop::Plain << QString() << 1.0;
    QTest::newRow("qt6ct airy") << Desktop::Qt6ct << Qt6ctScheme(QStringLiteral("airy")) << 1.0;
    QTest::newRow("qt6ct darker") << Desktop::Qt6ct << Qt6ctScheme(QStringLiteral("darker")) << 1.0;
    QTest::newRow("qt6ct black on white")
        << Desktop::Qt6ct << QStringLiteral(SPLITPANES_E2E_DIR "/black-on-white.conf") << 1.0;
    QTest::newRow("qt6ct high contrast") << Desktop::Qt6ct << QStringLiteral(SPLITPANES_E2E_DIR "/high-contrast.conf")
                                         << 1.0;
    QTest::newRow("GTK Adwaita") << Desktop::Gtk << QStringLiteral("Adwaita") << 1.0;
    QTest::newRow("GTK Adwaita-dark") << Desktop::Gtk << QStringLiteral("Adwaita-dark") << 1.0;
    QTest::newRow("GTK HighContrastInverse") << Desktop::Gtk << QStringLiteral("HighContrastInverse") << 1.0;
    QTest::newRow("GNOME dark style") << Desktop::Gnome << QStringLiteral("prefer-dark") << 1.0;
    for (const qreal scale : {1.0, 1.25, 1.5, 1.75, 2.0})
        for (const char* scheme : {"BreezeLight", "BreezeDark"})
            QTest::addRow("%s at %g", scheme, scale) << Desktop::Plasma << QString::fromLatin1(scheme) << scale;
}

// In each look the divider stands apart from the lists at least as far as QSplitter's handle
// does in the same look (the same window written with QSplitter, started the same way), and
// never less than a contrast ratio of 1.5; the bar at rest is one solid colour.
void EndToEndColourSchemeTest::dividerStandsApart()
{
    QFETCH(Desktop, desktop);
    QFETCH(QString, scheme);
    QFETCH(qreal, scale);
    if (desktop == Desktop::Plasma && !PlasmaIntegrationInstalled())
        QSKIP("Plasma's platform theme for Qt 6 is not in this release (plasma-integration)");
    if (desktop == Desktop::Gtk && QLibraryInfo::version() < QVersionNumber(6, 5))
        QSKIP("Qt's GTK platform theme takes no colours from the GTK theme before Qt 6.5");
    constexpr double Least = 1.5;
    Look look(display_);
    VERIFY_NOTHING_WRONG(look.Start(desktop, scheme));
    QProcessEnvironment settings = look.Settings();
    settings.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));

    double contrast[2] = {};
    QImage pictures[2];
    // Painted once the lists show, which in a scheme of black lists is the scheme's black.
    const std::optional<QRgb> painted =
        desktop == Desktop::Qt6ct ? std::optional(ReadScheme(scheme).base) : std::nullopt;
    for (int which = 0; which < 2; ++which) {
        Program program(display_, {}, Manager::Openbox, settings,
                        which == 0 ? QString() : QStringLiteral(SPLITPANES_QSPLITTER));
        VERIFY_NOTHING_WRONG(program.WaitForWindow(painted));
        // Once the look has reached the window, which the portal's answer may do after the first frame.
        VERIFY_NOTHING_WRONG(Settle(display_, program, look.Bus(), ScaledClientRect(scale)));
        pictures[which] = display_.Grab(ScaledClientRect(scale));
        QVERIFY(!pictures[which].isNull());
        contrast[which] = DividerContrast(pictures[which], scale);
    }
    const QString figures =
        QStringLiteral("divider %1, QSplitter's %2").arg(contrast[0], 0, 'f', 2).arg(contrast[1], 0, 'f', 2);
    qInfo("%s", qPrintable(figures));
    if (contrast[0] < std::max(contrast[1], Least)) {
        SavePictures({}, pictures[0], pictures[1], QStringLiteral("divider-%1").arg(QTest::currentDataTag()));
        QFAIL(qPrintable(QStringLiteral("the divider stands apart too little: ") + figures));
    }
    VERIFY_NOTHING_WRONG(BarNotSolid(pictures[0], scale));
}

// Plasma's Breeze Light and Dark applied as Plasma applies them while the program runs: each
// time the client area becomes, pixel for pixel, what a program started in that scheme shows.
void EndToEndColourSchemeTest::plasmaSchemeAppliedLive()
{
    if (!PlasmaIntegrationInstalled())
        QSKIP("Plasma's platform theme for Qt 6 is not in this release (plasma-integration)");
    const QStringList schemes{QStringLiteral("BreezeLight"), QStringLiteral("BreezeDark"),
                              QStringLiteral("BreezeLight")};
    QMap<QString, QImage> started;
    VERIFY_NOTHING_WRONG(StartedIn(Desktop::Plasma, schemes, started));
    QVERIFY(started[schemes[0]].pixel(LeftInterior()) != started[schemes[1]].pixel(LeftInterior()));
    VERIFY_NOTHING_WRONG(SwitchedLive(Desktop::Plasma, schemes, started));
}

// GNOME's Dark style, set with gsettings as GNOME's settings set it and published by a real
// desktop portal: the window started in it is dark (menu bar, lists, bar and strip), and light
// in the default style; switched to while the program runs and back, the window becomes, pixel
// for pixel, what a program started in that style shows.
void EndToEndColourSchemeTest::gnomeDarkStyleFollowedLive()
{
    const auto window = [&](const Program& program) { return WindowGeometry(display_, program.Window()); };
    const QString dark = QStringLiteral("prefer-dark");
    const QString light = QStringLiteral("default");
    QImage plain;
    {
        Look look(display_);
        VERIFY_NOTHING_WRONG(look.Start(Desktop::Gnome, light));
        Program program(display_, {}, Manager::Openbox, look.Settings());
        VERIFY_NOTHING_WRONG(program.WaitForWindow(std::nullopt));
        const QRect frame = window(program);
        VERIFY_NOTHING_WRONG(Settle(display_, program, look.Bus(), frame));
        plain = display_.Grab(frame);
        VERIFY_NOTHING_WRONG(StyleWrong(display_.Grab(MenuBarAndClient()), false));
    }
    QImage darkStarted;
    {
        Look look(display_);
        VERIFY_NOTHING_WRONG(look.Start(Desktop::Gnome, dark));
        Program program(display_, {}, Manager::Openbox, look.Settings());
        VERIFY_NOTHING_WRONG(program.WaitForWindow(std::nullopt));
        const QRect frame = window(program);
        // Dark everywhere in the window's frame but the window manager's title bar.
        VERIFY_NOTHING_WRONG(WaitForRightPicture([&] { return display_.Grab(MenuBarAndClient()); },
                                                 [](const QImage& picture) { return StyleWrong(picture, true); },
                                                 QStringLiteral("gnome-dark-started")));
        darkStarted = display_.Grab(frame);
    }
    Look look(display_);
    VERIFY_NOTHING_WRONG(look.Start(Desktop::Gnome, light));
    Program program(display_, {}, Manager::Openbox, look.Settings());
    VERIFY_NOTHING_WRONG(program.WaitForWindow(std::nullopt));
    const QRect frame = window(program);
    VERIFY_NOTHING_WRONG(WaitForScreen(display_, frame, plain, QStringLiteral("gnome-default")));
    VERIFY_NOTHING_WRONG(look.Switch(dark));
    VERIFY_NOTHING_WRONG(WaitForScreen(display_, frame, darkStarted, QStringLiteral("gnome-switched-to-dark")));
    VERIFY_NOTHING_WRONG(look.Switch(light));
    VERIFY_NOTHING_WRONG(WaitForScreen(display_, frame, plain, QStringLiteral("gnome-switched-to-default")));
}

void EndToEndColourSchemeTest::desktopsOwnSchemeKept_data()
{
    QTest::addColumn<Desktop>("desktop");
    QTest::addColumn<QString>("scheme");
    QTest::newRow("qt6ct airy") << Desktop::Qt6ct << Qt6ctScheme(QStringLiteral("airy"));
    QTest::newRow("GTK Adwaita over XSETTINGS") << Desktop::Gtk << QStringLiteral("Adwaita");
    QTest::newRow("Plasma Breeze Light") << Desktop::Plasma << QStringLiteral("BreezeLight");
}

// A desktop that hands Qt its own colours keeps them while a desktop portal says dark: the
// window is, pixel for pixel, what it shows with no portal.
void EndToEndColourSchemeTest::desktopsOwnSchemeKept()
{
    QFETCH(Desktop, desktop);
    QFETCH(QString, scheme);
    if (desktop == Desktop::Plasma && !PlasmaIntegrationInstalled())
        QSKIP("Plasma's platform theme for Qt 6 is not in this release (plasma-integration)");
    Look look(display_);
    VERIFY_NOTHING_WRONG(look.Start(desktop, scheme));
    QImage alone;
    {
        Program program(display_, {}, Manager::Openbox, look.Settings());
        VERIFY_NOTHING_WRONG(program.WaitForWindow(std::nullopt));
        VERIFY_NOTHING_WRONG(Settle(display_, program, look.Bus(), ClientRect()));
        alone = display_.Grab(ClientRect());
    }
    Look portal(display_);
    VERIFY_NOTHING_WRONG(portal.Start(Desktop::Gnome, QStringLiteral("prefer-dark")));
    QProcessEnvironment settings = look.Settings();
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"})
        settings.insert(QString::fromLatin1(name), portal.Settings().value(QString::fromLatin1(name)));
    Program program(display_, {}, Manager::Openbox, settings);
    VERIFY_NOTHING_WRONG(program.WaitForWindow(std::nullopt));
    // Once every call to the portal, Qt's own among them, is answered and shown: unchanged.
    VERIFY_NOTHING_WRONG(Settle(display_, program, portal.Bus(), ClientRect()));
    VERIFY_NOTHING_WRONG(PictureDifference(display_.Grab(ClientRect()), alone, QStringLiteral("own-scheme-kept")));
}

// A GNOME session whose bus has no desktop portal on it: the window is what it is with no bus
// at all.
void EndToEndColourSchemeTest::noPortalChangesNothing()
{
    QProcessEnvironment gnome;
    gnome.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    QImage plain;
    {
        Program program(display_, {}, Manager::Openbox, gnome);
        VERIFY_NOTHING_WRONG(program.WaitForWindow(std::nullopt));
        VERIFY_NOTHING_WRONG(Settle(display_, program, nullptr, ClientRect()));
        plain = display_.Grab(ClientRect());
    }
    SessionBus bus(display_);
    VERIFY_NOTHING_WRONG(bus.Start(QStringLiteral("GNOME")));
    Program program(display_, {}, Manager::Openbox, bus.Settings());
    VERIFY_NOTHING_WRONG(program.WaitForWindow(std::nullopt));
    // Once the bus has answered that no portal is there, and the window has been painted since.
    VERIFY_NOTHING_WRONG(Settle(display_, program, &bus, ClientRect()));
    VERIFY_NOTHING_WRONG(PictureDifference(display_.Grab(ClientRect()), plain, QStringLiteral("no-portal")));
}

QTEST_MAIN(EndToEndColourSchemeTest)
#include "tst_e2e_colour_scheme.moc"

// The real program following the desktop's colour scheme while it runs, on a virtual X display
// under openbox, as a user switches the scheme: through qt6ct's platform theme, which reloads its
// configuration in the running program, and through Qt's GTK platform theme, which takes its
// colours from the GTK theme that the desktop names over XSETTINGS (xsettingsd here). Read from
// the screen: after each switch every pixel of the bar and of the strip inside its border is the
// new scheme's button face, the lists its base, and the focused bar its highlight.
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

// Where a picture of the client area does not show `shown`: every pixel of the bar and of the
// strip inside its border in the button face, the lists' interiors in the base. Empty if it does.
QString SchemeWrong(const QImage& client, const Shown& shown)
{
    for (const auto& [area, what] : {std::pair{BarArea(), "bar"}, std::pair{StripInside(), "strip"}})
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (client.pixel(x, y) != shown.buttonFace)
                    return QStringLiteral("the %1 is %2 at (%3, %4), expected the button face %5")
                        .arg(QLatin1String(what), Hex(client.pixel(x, y)))
                        .arg(x)
                        .arg(y)
                        .arg(Hex(shown.buttonFace));
    for (const QPoint interior : {LeftInterior(), RightInterior()})
        if (client.pixel(interior) != shown.base)
            return QStringLiteral("a list's interior is %1, expected the base %2")
                .arg(Hex(client.pixel(interior)), Hex(shown.base));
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

} // namespace

class EndToEndColourSchemeTest : public QObject {
    Q_OBJECT

private slots:
    void init() { FailOnUnexpectedWarnings(); }
    void initTestCase();
    void qt6ctReloadsTheScheme_data();
    void qt6ctReloadsTheScheme();
    void gtkThemeSwitchedOverXSettings();

private:
    // Tab from the left list, past the right list, to the bar, and wait until it shows
    // `highlight`; empty once it does, else what went wrong.
    QString FocusTheBar(QRgb highlight);

    VirtualDisplay display_;
};

void EndToEndColourSchemeTest::initTestCase()
{
    FailOnUnexpectedWarnings();
    VERIFY_NOTHING_WRONG(display_.Start());
}

QString EndToEndColourSchemeTest::FocusTheBar(QRgb highlight)
{
    if (!display_.Key(QStringLiteral("Tab")) || !display_.Key(QStringLiteral("Tab")))
        return QStringLiteral("xdotool could not press Tab");
    return WaitForScreen(
        display_, ClientRect(), [&](const QImage& client) { return FocusedBarWrong(client, highlight); },
        QStringLiteral("focused"));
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

    const QTemporaryDir configHome;
    QVERIFY(configHome.isValid() && ChooseQt6ctScheme(configHome.path(), before));
    QProcessEnvironment settings;
    settings.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("qt6ct"));
    settings.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome.path());
    // Under a window manager, so that the window is the active one and shows the active colours.
    Program program(display_, {}, Manager::Openbox, settings);
    VERIFY_NOTHING_WRONG(program.WaitForWindow(first.base));
    VERIFY_NOTHING_WRONG(SchemeWrong(program.FirstShow(), first));

    QVERIFY(ChooseQt6ctScheme(configHome.path(), after));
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

    const QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("xsettingsd.conf"));
    const QStringList themes{QStringLiteral("Adwaita"), QStringLiteral("Adwaita-dark"), QStringLiteral("Adwaita"),
                             QStringLiteral("HighContrastInverse")};
    QVERIFY(dir.isValid() && ChooseGtkTheme(config, themes.first()));
    SessionProgram settingsDaemon(display_);
    VERIFY_NOTHING_WRONG(settingsDaemon.Start(QStringLiteral("xsettingsd"), {QStringLiteral("-c"), config},
                                              QByteArrayLiteral("Took ownership of selection")));
    QProcessEnvironment settings;
    settings.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("gtk3"));
    const auto chooseTheme = [&](const QString& theme) {
        return ChooseGtkTheme(config, theme) ? settingsDaemon.Signal(SIGHUP, XSettingsLoaded)
                                             : QStringLiteral("cannot write ") + config;
    };

    // Each theme as a program started in it shows it.
    QMap<QString, QImage> started;
    for (const QString& theme : themes) {
        if (started.contains(theme))
            continue;
        VERIFY_NOTHING_WRONG(chooseTheme(theme));
        Program program(display_, {}, Manager::Openbox, settings);
        VERIFY_NOTHING_WRONG(program.WaitForWindow(std::nullopt));
        const QImage& client = program.FirstShow();
        const QRgb buttonFace = client.pixel(BarArea().topLeft());
        VERIFY_NOTHING_WRONG(SchemeWrong(client, {buttonFace, client.pixel(LeftInterior()), 0}));
        started.insert(theme, client);
    }
    QVERIFY(started[themes[0]].pixel(BarArea().topLeft()) != started[themes[1]].pixel(BarArea().topLeft()));
    VERIFY_NOTHING_WRONG(IndistinctFromLists(started[themes.last()]));

    VERIFY_NOTHING_WRONG(chooseTheme(themes.first()));
    Program program(display_, {}, Manager::Openbox, settings);
    VERIFY_NOTHING_WRONG(program.WaitForWindow(std::nullopt));
    VERIFY_NOTHING_WRONG(PictureDifference(program.FirstShow(), started[themes.first()], themes.first()));
    for (qsizetype i = 1; i < themes.size(); ++i) {
        VERIFY_NOTHING_WRONG(chooseTheme(themes[i]));
        // GTK hears of a new theme only while GLib's event loop runs, as it does in Qt by default.
        VERIFY_NOTHING_WRONG(
            WaitForScreen(display_, ClientRect(), started[themes[i]], QStringLiteral("switched-to-%1").arg(themes[i])));
    }
}

QTEST_MAIN(EndToEndColourSchemeTest)
#include "tst_e2e_colour_scheme.moc"

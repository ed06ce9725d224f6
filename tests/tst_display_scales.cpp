// The window at the display scale that QT_SCALE_FACTOR sets for the run, one run for each
// scale: the same layout in logical pixels as at scale 1; on screen, in device pixels, panes
// that meet without gap or overlap and every side of every frame drawn on the control's edge;
// a split cursor scaled by a whole factor only, also once the window is on a screen of another
// scale; the icon image that fits best, as Qt paints it and as a window manager gets it. And a
// change of the desktop's colour scheme while the window is shown, drawn at once as a window
// opened in the new scheme draws.
#include "tests/device_pixels.h"
#include "tests/live_window.h"
#include "tests/test_printing.h"
#include "toolkit/qt_form.h"
#include "ui/form1.h"
#include "ui/form1_definition.h"

#include <QApplication>
#include <QFrame>
#include <QIcon>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <span>
#include <vector>

namespace {

qreal Scale()
{
    return qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
}

// Whether the client area's top-left corner is where the window opens it on the screen. Qt
// places the window on whole device pixels and gives its place back in logical pixels, rounded:
// below scale 1, where a device pixel spans more than a logical one, that can be a pixel off, so
// the place must be right to within a device pixel, which at scale 1 and above means exactly.
bool ClientAtItsPlace(const LiveWindow& window)
{
    const QPoint off = window.Client()->mapToGlobal(QPoint(0, 0)) - OpeningClientPlace();
    return std::abs(off.x()) * Scale() < 1 && std::abs(off.y()) * Scale() < 1;
}

QString Place(const LiveWindow& window)
{
    const QPoint place = window.Client()->mapToGlobal(QPoint(0, 0));
    return QStringLiteral("client area at (%1, %2)").arg(place.x()).arg(place.y());
}

// Whether Qt paints at this scale. Qt 6.4's painter takes a device pixel ratio of at least 1:
// below scale 1 the window, sized in device pixels, shows the top-left part of its contents at
// their logical size, so its picture cannot be checked there.
bool QtPaintsAtScale(qreal scale)
{
    QImage probe(1, 1, QImage::Format_RGB32);
    probe.setDevicePixelRatio(scale);
    const QPainter painter(&probe);
    return qFuzzyCompare(painter.deviceTransform().m11(), scale);
}

// Client sizes and drags, and the left list's width that they leave.
void LayoutRows()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<int>("moveBy");
    QTest::addColumn<int>("width");
    QTest::newRow("as opened") << OpeningClientSize() << 0 << 165;
    QTest::newRow("resized to an odd width") << QSize(641, 480) << 0 << 165;
    QTest::newRow("dropped at an odd width") << OpeningClientSize() << 8 << 173;
    QTest::newRow("dropped at an even width") << OpeningClientSize() << -39 << 126;
    QTest::newRow("dropped at the left margin") << OpeningClientSize() << -105 << 60;
    QTest::newRow("dropped at 267") << OpeningClientSize() << 102 << 267;
    QTest::newRow("dropped past the right margin") << OpeningClientSize() << 200 << 318;
}

// A colour of its own behind the panes, so that a gap between them shows.
constexpr QRgb BehindColour = 0xFFFF00FF;

// A control's rectangle in the window's logical pixels, and in its device pixels.
QRect InWindow(const QWidget* control)
{
    return QRect(control->mapTo(control->window(), QPoint(0, 0)), control->size());
}
QRect DeviceRect(const QWidget* control, qreal scale)
{
    return device_pixels::Rect(InWindow(control), scale);
}

// The whole window in device pixels as the screen shows it once the last change has been
// painted; where the platform cannot read the screen back, as Qt paints it for the screen. Qt's
// picture is taken again at each look, as the window may still be taking its size: below scale
// 1 a width that ends inside a device pixel becomes one that ends on it.
QImage WindowPixels(QWidget* window)
{
    const auto painted = [window] { return window->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return painted();
    QImage shown;
    (void)QTest::qWaitFor(
        [&] {
            shown = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
            return shown == painted();
        },
        10000);
    return shown;
}

// Where the sides of a control's frame are wrong on screen; empty if none is.
QString FrameSidesWrong(const QImage& screen, const QWidget* control, qreal scale)
{
    const int lines = qobject_cast<const QFrame*>(control)->frameWidth();
    const QRgb behind = control->parentWidget()->palette().color(QPalette::Window).rgb();
    return device_pixels::FrameSidesWrong(screen, control->objectName(), InWindow(control), lines, behind, scale);
}

// A desktop colour scheme as Qt hands it to the application: each role the window shows in a
// colour of its own, the same in every colour group.
struct SchemeColours {
    QRgb window, base, button, text, highlight, light, dark;
};

QPalette Scheme(const SchemeColours& colours)
{
    QPalette palette;
    const auto set = [&palette](std::initializer_list<QPalette::ColorRole> roles, QRgb colour) {
        for (const QPalette::ColorRole role : roles)
            palette.setColor(role, QColor::fromRgb(colour));
    };
    set({QPalette::Window}, colours.window);
    set({QPalette::Base, QPalette::AlternateBase}, colours.base);
    set({QPalette::Button}, colours.button);
    set({QPalette::WindowText, QPalette::Text, QPalette::ButtonText}, colours.text);
    set({QPalette::Highlight}, colours.highlight);
    set({QPalette::HighlightedText}, colours.base);
    set({QPalette::Light, QPalette::Midlight}, colours.light);
    set({QPalette::Dark, QPalette::Mid, QPalette::Shadow}, colours.dark);
    return palette;
}

// The application's palette while the object lives, as a desktop's platform theme sets it;
// then the platform's own again.
class AppPalette {
public:
    explicit AppPalette(const QPalette& palette) { QApplication::setPalette(palette); }
    ~AppPalette() { QApplication::setPalette(QPalette()); }
    AppPalette(const AppPalette&) = delete;
    AppPalette& operator=(const AppPalette&) = delete;
};

// Every device pixel of `area` in `colour`; empty if so, else the first that is not.
QString AreaWrong(const QImage& screen, const QRect& area, QRgb colour, const QString& what)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (screen.pixel(x, y) != colour)
                return QStringLiteral("%1 is %2 at (%3, %4), expected %5; ")
                    .arg(what, device_pixels::Colour(screen.pixel(x, y)))
                    .arg(x)
                    .arg(y)
                    .arg(device_pixels::Colour(colour));
    return {};
}

char GridPixel(const forms::CursorPicture& picture, int x, int y)
{
    return picture.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
}

// The best of the window's own images for a side of this many device pixels: the smallest that
// covers it, else the largest; shrunk to fit, never enlarged.
QImage BestIconImage(int device)
{
    const std::span<const forms::IconImage> images = ui::Form1Icon();
    const forms::IconImage* best = &images.front();
    for (const forms::IconImage& image : images) {
        const bool covers = image.size >= device;
        if ((covers && (best->size < device || image.size < best->size)) ||
            (!covers && best->size < device && image.size > best->size))
            best = &image;
    }
    const std::vector<std::uint32_t> argb = forms::ArgbPixels(*best);
    QImage image = QImage(reinterpret_cast<const uchar*>(argb.data()), best->size, best->size, QImage::Format_ARGB32)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (best->size > device)
        image = image.scaled(device, device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32);
}

// How many device pixels across Qt asks an icon for at this logical size and scale: the side it
// shrinks an icon larger than any it asks for to. Below scale 1 Qt 6.4 and 6.8 ask for the
// logical size and Qt 6.11 for the device size, so the test takes it from Qt.
int DeviceSideAsked(int logical, qreal scale)
{
    QPixmap large(256, 256);
    large.fill(Qt::white);
    return QIcon(large).pixmap(QSize(logical, logical), scale).width();
}

// The images of the window's icon that a window manager reads for its title bar (_NET_WM_ICON:
// each image's width and height, then its pixels as ARGB values), read over a connection of its
// own to the display.
std::vector<QImage> WindowManagerIcons(WId window)
{
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> owned(xcb_connect(nullptr, nullptr),
                                                                             &xcb_disconnect);
    xcb_connection_t* connection = owned.get();
    if (xcb_connection_has_error(connection) != 0)
        return {};
    static constexpr char name[] = "_NET_WM_ICON";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr), &std::free);
    if (!atom)
        return {};
    const auto request = xcb_get_property(connection, 0, static_cast<xcb_window_t>(window), atom->atom,
                                          XCB_ATOM_CARDINAL, 0, std::numeric_limits<std::uint32_t>::max() / 4);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
        xcb_get_property_reply(connection, request, nullptr), &std::free);
    std::vector<QImage> images;
    if (!property || property->format != 32)
        return images;
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(property.get()));
    const std::uint32_t* const end = values + xcb_get_property_value_length(property.get()) / 4;
    while (end - values >= 2) {
        const int width = static_cast<int>(values[0]);
        const int height = static_cast<int>(values[1]);
        values += 2;
        if (end - values < qint64{width} * height)
            break;
        images.push_back(QImage(reinterpret_cast<const uchar*>(values), width, height, QImage::Format_ARGB32).copy());
        values += qint64{width} * height;
    }
    return images;
}

// The window opened, given the row's client size, and its bar dragged by the row's amount, if
// any.
void OpenAsTheRowSays(LiveWindow& window, QSize client, int moveBy)
{
    window.Open();
    window.ResizeClient(client);
    WAIT_COMPARE(window.Client()->size(), client);
    if (moveBy != 0)
        window.DragBarBy(moveBy);
}

} // namespace

class DisplayScalesTest : public QObject {
    Q_OBJECT

private slots:
    void init() { FailOnUnexpectedWarnings(); }
    void initTestCase();
    void sameLayoutInLogicalPixels_data();
    void sameLayoutInLogicalPixels();
    void panesMeetOnScreen_data();
    void panesMeetOnScreen();
    void frameSidesOnScreen_data();
    void frameSidesOnScreen();
    void splitCursorScaledByWholeFactor();
    void splitCursorFollowsTheWindowsScreen();
    void followsAColourSchemeChange_data();
    void followsAColourSchemeChange();
    void iconPicksItsBestImage_data();
    void iconPicksItsBestImage();
    void windowManagerGetsTheBestImages();
};

void DisplayScalesTest::initTestCase()
{
    FailOnUnexpectedWarnings();
    qInfo("display scale %g on the %s platform", Scale(), qPrintable(QGuiApplication::platformName()));
    QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), Scale());
}

void DisplayScalesTest::sameLayoutInLogicalPixels_data()
{
    LayoutRows();
}

void DisplayScalesTest::sameLayoutInLogicalPixels()
{
    QFETCH(QSize, client);
    QFETCH(int, moveBy);
    QFETCH(int, width);
    LiveWindow window;
    window.Open();
    QVERIFY2(ClientAtItsPlace(window), qPrintable(Place(window)));
    window.ResizeClient(client);
    WAIT_COMPARE(window.Client()->size(), client);
    if (moveBy != 0)
        window.DragBarBy(moveBy);

    const Layout expected = LaidOut(client, width);
    QCOMPARE(window.form1.State(), expected.fields);
    QCOMPARE(window.LeftList()->geometry(), expected.leftList);
    QCOMPARE(window.Bar()->geometry(), expected.bar);
    QCOMPARE(window.RightList()->geometry(), expected.rightList);
    QCOMPARE(window.Strip()->geometry(), expected.strip);
    QVERIFY2(ClientAtItsPlace(window), qPrintable(Place(window)));
}

void DisplayScalesTest::panesMeetOnScreen_data()
{
    LayoutRows();
}

// Along a row through the panes, in device pixels: nothing of the background between them,
// and the bar as wide as the scale's share of its 3 pixels. Empty if so.
QString PanesMeet(const QImage& screen, const LiveWindow& window, qreal scale)
{
    return device_pixels::PanesMeet(screen, InWindow(window.LeftList()), InWindow(window.Bar()),
                                    InWindow(window.RightList()), BehindColour, scale);
}

void DisplayScalesTest::panesMeetOnScreen()
{
    QFETCH(QSize, client);
    QFETCH(int, moveBy);
    if (!QtPaintsAtScale(Scale()))
        QSKIP("Qt paints at scale 1 below it: the window shows its top-left part at the logical size");
    LiveWindow window;
    QPalette palette = window.Client()->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(BehindColour));
    window.Client()->setPalette(palette);
    window.Client()->setAutoFillBackground(true);
    OpenAsTheRowSays(window, client, moveBy);

    // The window covers its logical width in whole device pixels.
    const qreal scale = Scale();
    const int deviceWidth = WindowPixels(window.Window()).width();
    QVERIFY2(std::abs(deviceWidth - client.width() * scale) < 1, qPrintable(QString::number(deviceWidth)));
    const QString mismatch = PanesMeet(WindowPixels(window.Window()), window, scale);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void DisplayScalesTest::frameSidesOnScreen_data()
{
    LayoutRows();
}

// Both lists and the strip show every side of their frames on screen, on their edges, with
// nothing lost and nothing doubled, before and after the drops.
void DisplayScalesTest::frameSidesOnScreen()
{
    QFETCH(QSize, client);
    QFETCH(int, moveBy);
    // A frame's two lines share a device pixel there, and the one drawn last shows.
    if (Scale() < 1)
        QSKIP("below scale 1 a device pixel spans more than one logical pixel");
    LiveWindow window;
    OpenAsTheRowSays(window, client, moveBy);

    const qreal scale = Scale();
    const QImage screen = WindowPixels(window.Window());
    const QString wrong = FrameSidesWrong(screen, window.LeftList(), scale) +
                          FrameSidesWrong(screen, window.RightList(), scale) +
                          FrameSidesWrong(screen, window.Strip(), scale);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

// Each pixel of the picture becomes a square of the scale's whole factor, rounded down, and
// the hot spot stays on the crossing of bar and arrow.
void DisplayScalesTest::splitCursorScaledByWholeFactor()
{
    LiveWindow window;
    window.Open();
    const int factor = std::max(1, static_cast<int>(std::floor(Scale())));
    const forms::CursorPicture& picture = ui::SplitCursor();
    const QCursor cursor = window.Bar()->cursor();
    QCOMPARE(cursor.shape(), Qt::BitmapCursor);
    QCOMPARE(cursor.hotSpot(), QPoint(picture.hotX * factor, picture.hotY * factor));
    const QImage image = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(picture.size * factor, picture.size * factor));
    QCOMPARE(GridPixel(picture, cursor.hotSpot().x() / factor, cursor.hotSpot().y() / factor), '#');
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const char pixel = GridPixel(picture, x / factor, y / factor);
            const QRgb expected = pixel == '#' ? qRgb(0, 0, 0) : pixel == 'o' ? qRgb(255, 255, 255) : qRgba(0, 0, 0, 0);
            QVERIFY2(image.pixel(x, y) == expected, qPrintable(QStringLiteral("at %1,%2").arg(x).arg(y)));
        }
}

// The window taken to a screen of another scale and back: the cursor is made anew each time.
// As a user moves the window by its place, from a monitor at scale 1 to one at scale 2 and back.
void DisplayScalesTest::splitCursorFollowsTheWindowsScreen()
{
    QScreen* plain = nullptr;
    QScreen* doubled = nullptr;
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->devicePixelRatio() == 1)
            plain = screen;
        else if (screen->devicePixelRatio() == 2)
            doubled = screen;
    }
    if (plain == nullptr || doubled == nullptr)
        QSKIP("needs a monitor at scale 1 and one at scale 2, as run_on_x11.sh --two-monitors gives");
    LiveWindow window;
    window.Window()->move(plain->geometry().topLeft());
    window.Open();
    const auto cursorSide = [&window] { return window.Bar()->cursor().pixmap().width(); };
    QCOMPARE(cursorSide(), 32);
    window.Window()->move(doubled->geometry().topLeft());
    WAIT_COMPARE(window.Window()->screen(), doubled);
    WAIT_COMPARE(cursorSide(), 64);
    QCOMPARE(window.Bar()->cursor().hotSpot(), QPoint(30, 30));
    window.Window()->move(plain->geometry().topLeft());
    WAIT_COMPARE(window.Window()->screen(), plain);
    WAIT_COMPARE(cursorSide(), 32);
    QCOMPARE(window.Bar()->cursor().hotSpot(), QPoint(15, 15));
}

void DisplayScalesTest::followsAColourSchemeChange_data()
{
    const QPalette light = QGuiApplication::palette();
    const QPalette dark = Scheme({.window = 0xFF222020,
                                  .base = 0xFF3D3D3D,
                                  .button = 0xFF424245,
                                  .text = 0xFFFFFFFF,
                                  .highlight = 0xFF12608A,
                                  .light = 0xFF979797,
                                  .dark = 0xFF302F2E});
    // White on black, as a high-contrast scheme: the button face is the lists' black too.
    const QPalette highContrast = Scheme({.window = 0xFF000000,
                                          .base = 0xFF000000,
                                          .button = 0xFF000000,
                                          .text = 0xFFFFFFFF,
                                          .highlight = 0xFF1AEBFF,
                                          .light = 0xFFFFFFFF,
                                          .dark = 0xFFFFFFFF});
    const auto buttonFace = [](const QPalette& palette) { return palette.color(QPalette::Button).rgb(); };
    QTest::addColumn<QPalette>("before");
    QTest::addColumn<QPalette>("after");
    QTest::addColumn<bool>("listInButtonFace");
    // The bar at rest: the button face where the divider stands apart from the lists with it;
    // in high contrast, where it and the frames are the lists' black, the window's black a fifth
    // of the way to its white text.
    QTest::addColumn<QRgb>("barAtRest");
    QTest::newRow("light to dark") << light << dark << false << buttonFace(dark);
    QTest::newRow("dark to light") << dark << light << false << buttonFace(light);
    QTest::newRow("light to high contrast") << light << highContrast << false << qRgb(0x33, 0x33, 0x33);
    QTest::newRow("dark to light, a list set to the button face") << dark << light << true << buttonFace(light);
}

// The scheme changes mid-drag: the bar stays mid grey, a colour the program set as RGB, and
// the strip takes the new button face at once. After the drop the window is, device pixel for
// device pixel, the one a window opened in the new scheme and dropped there shows: bar, strip,
// lists, frames and menu bar. A list whose colour was set to the button face follows it too,
// and the focused bar takes the new highlight.
void DisplayScalesTest::followsAColourSchemeChange()
{
    QFETCH(QPalette, before);
    QFETCH(QPalette, after);
    QFETCH(bool, listInButtonFace);
    QFETCH(QRgb, barAtRest);
    if (Scale() < 1)
        QSKIP("below scale 1 a device pixel spans more than one logical pixel");
    constexpr int MoveBy = 40;
    const qreal scale = Scale();
    const auto setListColour = [&](LiveWindow& window) {
        if (listInButtonFace)
            window.form.ControlNamed(ui::lstTel).SetBackColor(ui::RestColour);
    };

    QImage opened;
    {
        const AppPalette scheme(after);
        LiveWindow window;
        setListColour(window);
        window.Open();
        window.Activate();
        window.DragBarBy(MoveBy);
        opened = WindowPixels(window.Window());
    }

    const AppPalette scheme(before);
    LiveWindow window;
    setListColour(window);
    window.Open();
    window.Activate();
    window.PressBar();
    window.MovePointerOnBar(MoveBy);
    QApplication::setPalette(after);
    const QRgb button = after.color(QPalette::Active, QPalette::Button).rgb();
    // Qt hands the new palette to the window through its event loop.
    WAIT_COMPARE(window.Strip()->palette().color(QPalette::Button).rgb(), button);
    const int stripLines = qobject_cast<const QFrame*>(window.Strip())->frameWidth();
    const QRect stripInside =
        DeviceRect(window.Strip(), scale).adjusted(stripLines, stripLines, -stripLines, -stripLines);
    QImage screen = WindowPixels(window.Window());
    QString wrong = AreaWrong(screen, DeviceRect(window.Bar(), scale), 0xFF808080, QStringLiteral("dragged bar")) +
                    AreaWrong(screen, stripInside, button, QStringLiteral("strip"));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

    window.ReleaseBar(0);
    screen = WindowPixels(window.Window());
    wrong = AreaWrong(screen, DeviceRect(window.Bar(), scale), barAtRest, QStringLiteral("bar")) +
            AreaWrong(screen, stripInside, button, QStringLiteral("strip"));
    if (listInButtonFace)
        wrong += AreaWrong(screen, QRect(DeviceRect(window.RightList(), scale).center(), QSize(1, 1)), button,
                           QStringLiteral("right list"));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    VERIFY_NOTHING_WRONG(PictureDifference(screen, opened, QStringLiteral("switched against opened")));

    window.Bar()->setFocus(Qt::TabFocusReason);
    const QRgb highlight = after.color(QPalette::Active, QPalette::Highlight).rgb();
    screen = WindowPixels(window.Window());
    wrong = AreaWrong(screen, DeviceRect(window.Bar(), scale), highlight, QStringLiteral("focused bar"));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void DisplayScalesTest::iconPicksItsBestImage_data()
{
    QTest::addColumn<int>("logical");
    QTest::newRow("16 px, as in a title bar") << 16;
    QTest::newRow("32 px, as in a task switcher") << 32;
}

// What Qt paints where it shows the icon at this logical size and scale: the best of the
// window's own images for the device pixels Qt asks for.
void DisplayScalesTest::iconPicksItsBestImage()
{
    QFETCH(int, logical);
    LiveWindow window;
    const qreal scale = Scale();
    QImage given = window.Window()
                       ->windowIcon()
                       .pixmap(QSize(logical, logical), scale)
                       .toImage()
                       .convertToFormat(QImage::Format_ARGB32);
    given.setDevicePixelRatio(1);
    VERIFY_NOTHING_WRONG(
        PictureDifference(given, BestIconImage(DeviceSideAsked(logical, scale)), QStringLiteral("the icon Qt gives")));
}

// On X11 the window manager draws the title bar from the images Qt hands it, one for each of
// the icon's images: each the best of the window's own images for its size, never enlarged.
void DisplayScalesTest::windowManagerGetsTheBestImages()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("no window manager reads the icon on this platform");
    LiveWindow window;
    const WId id = window.Window()->winId();
    std::vector<QImage> held;
    (void)QTest::qWaitFor(
        [&] {
            held = WindowManagerIcons(id);
            return held.size() == ui::Form1Icon().size();
        },
        5000);
    QCOMPARE(held.size(), ui::Form1Icon().size());
    for (const QImage& image : held)
        VERIFY_NOTHING_WRONG(PictureDifference(image, BestIconImage(image.width()),
                                               QStringLiteral("the %1 px image").arg(image.width())));
}

QTEST_MAIN(DisplayScalesTest)
#include "tst_display_scales.moc"

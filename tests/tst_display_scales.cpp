// The window at the display scale that QT_SCALE_FACTOR sets for the run, one run for each
// scale: the same layout in logical pixels as at scale 1; on screen, in device pixels, panes
// that meet without gap or overlap and every side of every frame drawn on the control's edge;
// a split cursor scaled by a whole factor only, also once the window is on a screen of another
// scale, and the icon image that fits best.
#include "tests/device_pixels.h"
#include "tests/live_window.h"
#include "tests/test_printing.h"
#include "toolkit/qt_form.h"
#include "ui/form1.h"
#include "ui/form1_definition.h"

#include <QApplication>
#include <QBitmap>
#include <QFrame>
#include <QIcon>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <cmath>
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

// A control's rectangle in the window's logical pixels.
QRect InWindow(const QWidget* control)
{
    return QRect(control->mapTo(control->window(), QPoint(0, 0)), control->size());
}

// The whole window in device pixels as the screen shows it once the last change has been
// painted; where the platform cannot read the screen back, as Qt paints it for the screen.
QImage WindowPixels(QWidget* window)
{
    const QImage painted = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return painted;
    QImage shown;
    (void)QTest::qWaitFor(
        [&] {
            shown = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
            return shown == painted;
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

char GridPixel(const forms::CursorPicture& picture, int x, int y)
{
    return picture.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
}

QImage DataImage(const forms::IconImage& data)
{
    const std::vector<std::uint32_t> argb = forms::ArgbPixels(data);
    return QImage(reinterpret_cast<const uchar*>(argb.data()), data.size, data.size, QImage::Format_ARGB32).copy();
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
    void initTestCase();
    void sameLayoutInLogicalPixels_data();
    void sameLayoutInLogicalPixels();
    void panesMeetOnScreen_data();
    void panesMeetOnScreen();
    void frameSidesOnScreen_data();
    void frameSidesOnScreen();
    void splitCursorScaledByWholeFactor();
    void splitCursorFollowsTheWindowsScreen();
    void iconPicksItsBestImage_data();
    void iconPicksItsBestImage();
};

void DisplayScalesTest::initTestCase()
{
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
    const QImage shape = cursor.bitmap().toImage();
    const QImage mask = cursor.mask().toImage();
    QCOMPARE(shape.size(), QSize(picture.size * factor, picture.size * factor));
    QCOMPARE(mask.size(), shape.size());
    QCOMPARE(GridPixel(picture, cursor.hotSpot().x() / factor, cursor.hotSpot().y() / factor), '#');
    const auto set = [](const QImage& image, int x, int y) { return QColor(image.pixel(x, y)) == QColor(Qt::color1); };
    for (int y = 0; y < shape.height(); ++y)
        for (int x = 0; x < shape.width(); ++x) {
            const char pixel = GridPixel(picture, x / factor, y / factor);
            QVERIFY2(set(mask, x, y) == (pixel != '.'), qPrintable(QStringLiteral("mask at %1,%2").arg(x).arg(y)));
            QVERIFY2(set(shape, x, y) == (pixel == '#'), qPrintable(QStringLiteral("shape at %1,%2").arg(x).arg(y)));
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
    const auto cursorSide = [&window] { return window.Bar()->cursor().bitmap().width(); };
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

void DisplayScalesTest::iconPicksItsBestImage_data()
{
    QTest::addColumn<int>("logical");
    QTest::newRow("16 px, as in a title bar") << 16;
    QTest::newRow("32 px, as in a task switcher") << 32;
}

// The smallest image that covers the device pixels asked for, else the largest; an image is
// shrunk to fit, never enlarged. Below scale 1 Qt asks an icon for its logical size, at scale 1
// (QIcon takes a ratio of 1 or less as 1), as it paints there.
void DisplayScalesTest::iconPicksItsBestImage()
{
    QFETCH(int, logical);
    LiveWindow window;
    const qreal scale = Scale();
    const int device = static_cast<int>(std::ceil(logical * std::max(scale, qreal{1})));
    const forms::IconImage* best = nullptr;
    for (const forms::IconImage& image : ui::Form1Icon()) {
        const bool covers = image.size >= device;
        const bool better = best == nullptr || (covers && (best->size < device || image.size < best->size)) ||
                            (!covers && best->size < device && image.size > best->size);
        if (better)
            best = &image;
    }
    QVERIFY(best != nullptr);
    QImage expected = DataImage(*best).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (best->size > device)
        expected = expected.scaled(device, device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    expected = expected.convertToFormat(QImage::Format_ARGB32);

    const QPixmap pixmap = window.form.Window()->windowIcon().pixmap(QSize(logical, logical), scale);
    QCOMPARE(pixmap.size(), expected.size());
    QImage shown = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    shown.setDevicePixelRatio(1);
    QCOMPARE(shown, expected);
}

QTEST_MAIN(DisplayScalesTest)
#include "tst_display_scales.moc"

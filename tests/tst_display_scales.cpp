// The window at the display scale that QT_SCALE_FACTOR sets for the run, one run for each
// scale: the same layout in logical pixels as at scale 1, panes that meet on screen without
// gap or overlap in device pixels, a split cursor scaled by a whole factor only, and the
// icon image that fits best.
#include "tests/live_window.h"
#include "tests/test_printing.h"
#include "toolkit/qt_form.h"
#include "ui/form1.h"
#include "ui/form1_definition.h"

#include <QApplication>
#include <QBitmap>
#include <QIcon>
#include <QListView>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <cmath>
#include <vector>

namespace {

qreal Scale()
{
    return qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
}

// Client sizes and drags, and the left list's width that they leave.
void LayoutRows()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<int>("moveBy");
    QTest::addColumn<int>("width");
    QTest::newRow("as opened") << QSize(378, 397) << 0 << 165;
    QTest::newRow("resized to an odd width") << QSize(641, 480) << 0 << 165;
    QTest::newRow("dropped at an odd width") << QSize(378, 397) << 8 << 173;
    QTest::newRow("dropped at an even width") << QSize(378, 397) << -39 << 126;
    QTest::newRow("dropped past the right margin") << QSize(378, 397) << 200 << 318;
}

// One colour for each pane and another behind them, so that each device pixel of a row
// tells which of them covers it.
constexpr QRgb LeftColour = 0xFFFF0000;
constexpr QRgb RightColour = 0xFF0000FF;
constexpr QRgb BehindColour = 0xFFFF00FF;

void PaintFlat(QWidget* widget, QPalette::ColorRole role, QRgb colour)
{
    if (auto* list = qobject_cast<QListView*>(widget))
        list->setFrameShape(QFrame::NoFrame);
    QPalette palette = widget->palette();
    palette.setColor(role, QColor::fromRgb(colour));
    widget->setPalette(palette);
}

// The client area in device pixels: from the screen where the platform can read it back,
// else as Qt paints it for the screen.
QImage ClientPixels(QWidget* client)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const QRect area(client->mapTo(client->window(), QPoint(0, 0)), client->size());
        return client->screen()
            ->grabWindow(client->window()->winId(), area.x(), area.y(), area.width(), area.height())
            .toImage();
    }
    return client->grab().toImage();
}

struct Run {
    QRgb colour;
    int begin;
    int end;
};

std::vector<Run> RunsInRow(const QImage& image, int y)
{
    std::vector<Run> runs;
    for (int x = 0; x < image.width(); ++x) {
        const QRgb colour = image.pixel(x, y);
        if (runs.empty() || runs.back().colour != colour)
            runs.push_back({colour, x, x + 1});
        else
            runs.back().end = x + 1;
    }
    return runs;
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

// A drag from the bar's edge by moveBy pixels, dropped there.
void DragBy(const LiveWindow& window, int moveBy)
{
    if (moveBy == 0)
        return;
    QTest::mousePress(window.Bar(), Qt::LeftButton, {}, QPoint(1, 100));
    QTest::mouseMove(window.Bar(), QPoint(moveBy, 100));
    QTest::mouseRelease(window.Bar(), Qt::LeftButton, {}, QPoint(0, 100));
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
    void splitCursorScaledByWholeFactor();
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
    QCOMPARE(window.Client()->mapToGlobal(QPoint(0, 0)), QPoint(78, 153));
    window.ResizeClient(client);
    QTRY_COMPARE(window.Client()->size(), client);
    DragBy(window, moveBy);

    const int W = client.width();
    const int H = client.height();
    QCOMPARE(window.form1.State(),
             (ui::FormState{1, 1, static_cast<std::int16_t>(width + 3), static_cast<std::int16_t>(width),
                            static_cast<std::int16_t>(W - width - 4), static_cast<std::int16_t>(H - 23), ui::NoDrag}));
    QCOMPARE(window.form.Widget(ui::lstpers)->geometry(), QRect(0, 1, width, H - 23));
    QCOMPARE(window.Bar()->geometry(), QRect(width, 1, 3, H - 23));
    QCOMPARE(window.form.Widget(ui::lstTel)->geometry(), QRect(width + 3, 1, W - width - 3, H - 23));
    QCOMPARE(window.form.Widget(ui::Sbar)->geometry(), QRect(0, H - 21, W, 21));
    QCOMPARE(window.Client()->mapToGlobal(QPoint(0, 0)), QPoint(78, 153));
}

void DisplayScalesTest::panesMeetOnScreen_data()
{
    LayoutRows();
}

// Along a row through the panes: the left list from the client's left edge, the bar, the
// right list to the client's right edge, each run starting where the one before ends, and
// each edge less than a device pixel from where the logical layout puts it. Empty if so.
QString PanesMeet(const QImage& pixels, int width, qreal scale)
{
    const auto runs = RunsInRow(pixels, static_cast<int>(100 * scale));
    QString described = QStringLiteral("row of %1 device pixels:").arg(pixels.width());
    for (const Run& run : runs)
        described += QStringLiteral(" %1 [%2,%3)").arg(run.colour, 8, 16).arg(run.begin).arg(run.end);
    const bool meet = runs.size() == 3 && runs[0].colour == LeftColour && runs[1].colour != BehindColour &&
                      runs[2].colour == RightColour && runs[0].begin == 0 && runs[2].end == pixels.width() &&
                      std::abs(runs[1].begin - width * scale) < 1 && std::abs(runs[2].begin - (width + 3) * scale) < 1;
    return meet ? QString() : described;
}

void DisplayScalesTest::panesMeetOnScreen()
{
    QFETCH(QSize, client);
    QFETCH(int, moveBy);
    QFETCH(int, width);
    LiveWindow window;
    PaintFlat(window.form.Widget(ui::lstpers), QPalette::Base, LeftColour);
    PaintFlat(window.form.Widget(ui::lstTel), QPalette::Base, RightColour);
    PaintFlat(window.Client(), QPalette::Window, BehindColour);
    window.Client()->setAutoFillBackground(true);
    window.Open();
    window.ResizeClient(client);
    QTRY_COMPARE(window.Client()->size(), client);
    DragBy(window, moveBy);

    // The client area covers its logical width in whole device pixels.
    const qreal scale = Scale();
    const int deviceWidth = ClientPixels(window.Client()).width();
    QVERIFY2(std::abs(deviceWidth - client.width() * scale) < 1, qPrintable(QString::number(deviceWidth)));
    // The screen shows the last layout once it has been painted.
    QString mismatch;
    QTRY_VERIFY2((mismatch = PanesMeet(ClientPixels(window.Client()), width, scale)).isEmpty(), qPrintable(mismatch));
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

void DisplayScalesTest::iconPicksItsBestImage_data()
{
    QTest::addColumn<int>("logical");
    QTest::newRow("16 px, as in a title bar") << 16;
    QTest::newRow("32 px, as in a task switcher") << 32;
}

// The smallest image that covers the device pixels asked for, else the largest; an image is
// shrunk to fit, never enlarged.
void DisplayScalesTest::iconPicksItsBestImage()
{
    QFETCH(int, logical);
    LiveWindow window;
    const qreal scale = Scale();
    const int device = static_cast<int>(std::ceil(logical * scale));
    const forms::IconImage* best = nullptr;
    for (const forms::IconImage& image : ui::Form1Icon()) {
        const bool covers = image.size >= device;
        const bool better = best == nullptr || (covers && (best->size < device || image.size < best->size)) ||
                            (!covers && best->size < device && image.size > best->size);
        if (better)
            best = &image;
    }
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

// The real program under a Wayland compositor at the output's scales, read from the
// compositor's screenshots: the split cursor over the bar, pixel for pixel with its hot spot on
// the pointer, also once the window goes to an output of another scale, and the default arrow
// over a list; the frames and panes on whole device pixels at whole and fractional scales.
#include "tests/device_pixels.h"
#include "tests/e2e/client_pictures.h"
#include "tests/e2e/wayland_session.h"
#include "tests/opening_layout.h"
#include "tests/test_checks.h"
#include "ui/form1_definition.h"

#include <QLibraryInfo>
#include <QPainter>
#include <QTest>
#include <QVersionNumber>

#include <cmath>

using namespace e2e;

namespace {

// Where the pointer goes: on the bar, one pixel right of its left edge, and on the left list;
// both halfway down the panes, in client pixels.
QPoint OnTheBar()
{
    return {opening::LeftWidth() + 1, opening::PaneTop + opening::PaneHeight() / 2};
}
QPoint OnTheLeftList()
{
    return {opening::LeftWidth() / 2, opening::PaneTop + opening::PaneHeight() / 2};
}
// A corner of an output, far from the window.
constexpr QPoint Away(4, 4);
// The cursor changes as the pointer arrives: a wait far longer than that, also in the
// sanitizer build, though shorter than a window's first showing may take.
constexpr int CursorPatience = 15000; // milliseconds

// The whole factor by which a cursor is scaled at a display scale, as on X11.
int CursorFactor(qreal scale)
{
    return std::max(1, static_cast<int>(std::floor(scale)));
}

// The screen's `area` around `pointer` with the split cursor drawn over `under` (the same area
// with the pointer elsewhere), its hot spot on the pointer and each pixel of its picture a
// square of `factor` device pixels: black, white, or what lies under it.
QImage SplitCursorOver(const QImage& under, QPoint pointer, int factor, const QRect& area)
{
    const forms::CursorPicture& picture = ui::SplitCursor();
    QImage expected = under;
    QPainter(&expected).drawImage(pointer - QPoint(picture.hotX, picture.hotY) * factor - area.topLeft(),
                                  SplitCursorPicture(factor));
    return expected;
}

// The part of the screen that shows the split cursor and a margin around it, where a cursor
// drawn too large would show.
QRect SplitCursorArea(QPoint pointer, int factor)
{
    constexpr int Margin = 8;
    const forms::CursorPicture& picture = ui::SplitCursor();
    const QPoint origin = pointer - QPoint(picture.hotX, picture.hotY) * factor;
    return {origin - QPoint(Margin, Margin), QSize(picture.size, picture.size) * factor + QSize(Margin, Margin) * 2};
}

} // namespace

class WaylandScalesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cursorOverTheBarThenAList_data();
    void cursorOverTheBarThenAList();
    void framesAndPanesOnDevicePixels_data();
    void framesAndPanesOnDevicePixels();
    void splitCursorFollowsTheWindowToAnotherOutput();

private:
    // Opens the program on the first output at `scale`; empty once its window shows there,
    // painted on whole device pixels.
    QString OpenAt(WaylandProgram& program, qreal scale);
    // Moves the window onto the output, near its top-left corner; empty once it shows there,
    // painted on whole device pixels.
    QString MoveTo(WaylandProgram& program, const QString& output);
    // Waits until the window, wherever it is, shows every frame line and the panes' meeting on
    // whole device pixels of its output's scale; empty once it does, else where it does not.
    QString PaintedOnDevicePixels(WaylandProgram& program);
    // Points at the bar of the window on its output and waits for the split cursor there, each
    // pixel of its picture a square of the output's whole factor; empty once it shows.
    QString SplitCursorShows(const WaylandProgram& program, const QString& what);

    WaylandSession session_;
};

void WaylandScalesTest::initTestCase()
{
    FailOnUnexpectedWarnings();
    VERIFY_NOTHING_WRONG(session_.Start());
}

void WaylandScalesTest::init()
{
    FailOnUnexpectedWarnings();
    QVERIFY(session_.Input()->MovePointer(Away));
}

void WaylandScalesTest::cleanup()
{
    VERIFY_NOTHING_WRONG(session_.SetScale(WaylandSession::FirstOutput, 1));
}

QString WaylandScalesTest::OpenAt(WaylandProgram& program, qreal scale)
{
    if (QString wrong = session_.SetScale(WaylandSession::FirstOutput, scale); !wrong.isEmpty())
        return wrong;
    if (QString wrong = program.WaitForWindow(); !wrong.isEmpty())
        return wrong;
    return MoveTo(program, WaylandSession::FirstOutput);
}

QString WaylandScalesTest::MoveTo(WaylandProgram& program, const QString& output)
{
    // At a place whose device pixels are whole at each of the scales here, where the compositor
    // shows the window's pixels as they are, without resampling them.
    const auto found = session_.FindOutput(output);
    if (!found)
        return QStringLiteral("there is no output ") + output;
    const QPoint place = found->logical.topLeft() + QPoint(64, 64);
    if (QString wrong = program.Command(QStringLiteral("move container to output %1, move absolute position %2 %3")
                                            .arg(output)
                                            .arg(place.x())
                                            .arg(place.y()));
        !wrong.isEmpty())
        return wrong;
    if (!Eventually([&] { return program.Locate().isEmpty() && program.Window().topLeft() == place; }))
        return QStringLiteral("the window did not move to (%1, %2) on %3").arg(place.x()).arg(place.y()).arg(output);
    return PaintedOnDevicePixels(program);
}

QString WaylandScalesTest::PaintedOnDevicePixels(WaylandProgram& program)
{
    // The controls as the first layout places them, in the window's logical pixels.
    const QPoint client = program.ClientRect().topLeft() - program.Window().topLeft();
    const QRect leftList(client + QPoint(0, opening::PaneTop), QSize(opening::LeftWidth(), opening::PaneHeight()));
    const QRect bar(client + QPoint(opening::LeftWidth(), opening::PaneTop),
                    QSize(ui::BarWidth, opening::PaneHeight()));
    const QRect rightList(client + QPoint(opening::RightLeft(), opening::PaneTop),
                          QSize(opening::RightWidth(), opening::PaneHeight()));
    const QRect strip(client + QPoint(0, opening::ClientHeight() - opening::StripHeight()),
                      QSize(opening::ClientWidth(), opening::StripHeight()));
    // A list's frame is the style's, one line; the strip's a sunken panel of two.
    constexpr int ListLines = 1;
    constexpr int StripLines = 2;

    QString wrong;
    Eventually([&] {
        if (QString moved = program.Locate(); !moved.isEmpty()) {
            wrong = moved;
            return false;
        }
        const Output& output = program.On();
        const qreal scale = output.scale;
        const QImage window = session_.Grab(output, output.Device(program.Window()));
        const QRgb behind = window.pixel(device_pixels::Rect(QRect(client, QSize(1, 1)), scale).topLeft());
        wrong =
            device_pixels::FrameSidesWrong(window, QStringLiteral("left list"), leftList, ListLines, behind, scale) +
            device_pixels::FrameSidesWrong(window, QStringLiteral("right list"), rightList, ListLines, behind, scale) +
            device_pixels::FrameSidesWrong(window, QStringLiteral("strip"), strip, StripLines, behind, scale) +
            device_pixels::PanesMeet(window, leftList, bar, rightList, behind, scale);
        return wrong.isEmpty();
    });
    if (wrong.isEmpty())
        return wrong;
    return QStringLiteral("the window at (%1, %2) on %3 at scale %4: ")
               .arg(program.Window().x())
               .arg(program.Window().y())
               .arg(program.On().name)
               .arg(program.On().scale) +
           wrong;
}

QString WaylandScalesTest::SplitCursorShows(const WaylandProgram& program, const QString& what)
{
    const Output& output = program.On();
    const int factor = CursorFactor(output.scale);
    const QPoint pointer = output.Device(program.ClientRect().topLeft() + OnTheBar());
    const QRect area = SplitCursorArea(pointer, factor);
    const QImage under = session_.Grab(output, area);
    if (under.isNull())
        return QStringLiteral("the screen could not be read");
    if (!session_.Input(output.name)->MovePointer(pointer))
        return QStringLiteral("the pointer could not be moved onto the bar");
    // The picture exactly, its hot spot on the pointer or a device pixel from it: sway 1.12 draws
    // a cursor one pixel up and left of where sway 1.7 and 1.10 draw it. A hot spot counted in
    // the wrong pixels misses by the scale's whole factor times 15.
    const QImage onThePointer = SplitCursorOver(under, pointer, factor, area);
    const auto wrong = [&](const QImage& shown) {
        for (const QPoint off : {QPoint(0, 0), QPoint(-1, -1), QPoint(-1, 0), QPoint(0, -1), QPoint(1, 1), QPoint(1, 0),
                                 QPoint(0, 1), QPoint(-1, 1), QPoint(1, -1)})
            if (PictureDifference(shown, SplitCursorOver(under, pointer + off, factor, area), what).isEmpty())
                return QString();
        return PictureDifference(shown, onThePointer, what);
    };
    return WaitForRightPicture([&] { return session_.Grab(output, area); }, wrong, what, CursorPatience, onThePointer);
}

void WaylandScalesTest::cursorOverTheBarThenAList_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::newRow("scale 1: its own 32 x 32") << qreal{1};
    QTest::newRow("scale 2: 64 x 64, hot spot at (30, 30)") << qreal{2};
}

// Over the bar the split cursor: black, white and see-through exactly where its picture says,
// not blended by the compositor's scaling, each picture pixel a whole square of device pixels.
// Then over a list the desktop's arrow, set by the program as the pointer leaves the bar: a
// cursor with its tip at the pointer, none of it more than a few pixels left of or above it
// (the split cursor reaches 15 pixels left and up of its hot spot).
void WaylandScalesTest::cursorOverTheBarThenAList()
{
    QFETCH(qreal, scale);
    WaylandProgram program(session_);
    VERIFY_NOTHING_WRONG(OpenAt(program, scale));
    const Output& output = program.On();
    const int factor = CursorFactor(scale);
    const QPoint pointer = output.Device(program.ClientRect().topLeft() + OnTheLeftList());
    const QRect around(pointer - QPoint(32, 32) * factor, QSize(64, 64) * factor);
    const QImage under = session_.Grab(output, around);

    VERIFY_NOTHING_WRONG(SplitCursorShows(program, QStringLiteral("wayland-split-cursor-%1").arg(scale)));
    QVERIFY(session_.Input()->MovePointer(pointer));
    // The cursor's pixels: where the screen differs from the window under it.
    QRect cursor;
    const auto arrowShown = [&] {
        const QImage shown = session_.Grab(output, around);
        cursor = {};
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != under.pixel(x, y))
                    cursor |= QRect(x, y, 1, 1);
        const QPoint tip = pointer - around.topLeft();
        const int reach = 4 * factor;
        return !cursor.isEmpty() && cursor.left() >= tip.x() - reach && cursor.top() >= tip.y() - reach;
    };
    QVERIFY2(Eventually(arrowShown, CursorPatience),
             qPrintable(QStringLiteral("the cursor spans (%1, %2) to (%3, %4) of the %5 x %5 pixels around the pointer")
                            .arg(cursor.left())
                            .arg(cursor.top())
                            .arg(cursor.right())
                            .arg(cursor.bottom())
                            .arg(around.width())));
}

void WaylandScalesTest::framesAndPanesOnDevicePixels_data()
{
    QTest::addColumn<qreal>("scale");
    for (const qreal scale : {1.0, 1.25, 1.5, 1.75, 2.0})
        QTest::newRow(qPrintable(QStringLiteral("scale %1").arg(scale))) << scale;
}

// The window as the compositor shows it, in device pixels: every side of every frame of the
// lists and the strip one device pixel wide on its control's outermost device pixels, and the
// panes meeting with no gap, as on X11.
void WaylandScalesTest::framesAndPanesOnDevicePixels()
{
    QFETCH(qreal, scale);
    if (scale != std::floor(scale) && QLibraryInfo::version() < QVersionNumber(6, 5))
        QSKIP("Qt 6.4 takes no fractional scale from the compositor (wp_fractional_scale_v1 came with Qt 6.5): it "
              "paints at the next whole scale and the compositor shrinks the picture");
    WaylandProgram program(session_);
    VERIFY_NOTHING_WRONG(OpenAt(program, scale));
}

// The window taken to an output at scale 2 and back, as a user moves it from one monitor to
// another: the split cursor follows, drawn afresh for each.
void WaylandScalesTest::splitCursorFollowsTheWindowToAnotherOutput()
{
    QString second;
    VERIFY_NOTHING_WRONG(session_.AddOutput(2, second));
    // The window opens on the output that has the focus, which takes the pointer to its middle.
    VERIFY_NOTHING_WRONG(session_.Sway(QStringLiteral("focus output ") + WaylandSession::FirstOutput));
    QVERIFY(session_.Input()->MovePointer(Away));

    WaylandProgram program(session_);
    VERIFY_NOTHING_WRONG(OpenAt(program, 1));
    QCOMPARE(program.On().name, QString::fromLatin1(WaylandSession::FirstOutput));
    VERIFY_NOTHING_WRONG(SplitCursorShows(program, QStringLiteral("wayland-split-cursor-first-output")));

    for (const QString& output : {second, QString::fromLatin1(WaylandSession::FirstOutput)}) {
        QVERIFY(session_.Input()->MovePointer(Away));
        QVERIFY(session_.Input(second)->MovePointer(Away));
        VERIFY_NOTHING_WRONG(MoveTo(program, output));
        VERIFY_NOTHING_WRONG(SplitCursorShows(program, QStringLiteral("wayland-split-cursor-moved-to-") + output));
    }
    VERIFY_NOTHING_WRONG(session_.Sway(QStringLiteral("output %1 disable").arg(second)));
}

QTEST_MAIN(WaylandScalesTest)
#include "tst_e2e_wayland_scales.moc"

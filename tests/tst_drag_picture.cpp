// What the screen shows during a drag, at the display scale QT_SCALE_FACTOR sets for the run:
// each move of the bar is on the screen once the events already posted have been processed,
// with no wait for a timer, and the picture is the one the window paints for the same scene
// at rest, pixel for pixel, also after something behind the bar has changed mid-drag, and
// where part of the window is drawn again from the window's own picture of itself.
#include "tests/live_window.h"
#include "ui/form1_definition.h"

#include <QPalette>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <functional>

namespace {

constexpr forms::ColourValue MidGrey{0x808080};
// Where the pointer presses the bar: one pixel right of its left edge.
constexpr QPoint Grab(1, 100);

// The window's pixels as they stand on the screen, in device pixels.
QImage OnScreen(const LiveWindow& window)
{
    QWidget* top = window.Window();
    return top->screen()->grabWindow(top->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Empty when both pictures are equal, else where they first differ.
QString Difference(const QImage& shown, const QImage& expected)
{
    if (shown.size() != expected.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(shown.width())
            .arg(shown.height())
            .arg(expected.width())
            .arg(expected.height());
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != expected.pixel(x, y))
                return QStringLiteral("device pixel (%1, %2) is #%3, expected #%4")
                    .arg(x)
                    .arg(y)
                    .arg(shown.pixel(x, y) & 0xFFFFFFu, 6, 16, QLatin1Char('0'))
                    .arg(expected.pixel(x, y) & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
    return {};
}

// Something that changes behind the bar while it is dragged, done to a window's widgets.
using Change = std::function<void(const LiveWindow&)>;

// The window at rest after the change, with the mid-grey bar at barLeft over the lists as laid
// out: painted by the window's own widgets, with no drag in progress.
QImage AtRest(int barLeft, const Change& change)
{
    LiveWindow window;
    window.Open();
    if (change)
        change(window);
    forms::Control& bar = window.form.ControlNamed(ui::Splitter);
    bar.SetBackColour(MidGrey);
    (void)bar.Move(static_cast<forms::Single>(barLeft), 1, 3, bar.Height());
    QCoreApplication::sendPostedEvents();
    return OnScreen(window);
}

// A window opened afresh and laid out with the left list at this width, at rest.
QImage LaidOutAt(int leftWidth)
{
    LiveWindow window;
    window.Open();
    (void)window.form.ControlNamed(ui::lstpers).SetWidth(static_cast<forms::Single>(leftWidth));
    window.form1.LayoutPanes();
    QCoreApplication::sendPostedEvents();
    return OnScreen(window);
}

// One pointer motion over the bar, handled and drawn: no time is let pass.
void MoveTo(const LiveWindow& window, int clientX)
{
    QTest::mouseMove(window.Bar(), QPoint(clientX - window.Bar()->x(), Grab.y()));
    QCoreApplication::sendPostedEvents();
}

// A window of its own over the middle of the panes, shown and taken away again: the window
// system has the part it covered drawn again, which Qt does from its own picture of the window.
void CoverAndUncover(const LiveWindow& window)
{
    QWidget cover(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    QPalette palette = cover.palette();
    palette.setColor(QPalette::Window, Qt::magenta);
    cover.setPalette(palette);
    cover.setAutoFillBackground(true);
    cover.setGeometry(QRect(window.Client()->mapToGlobal(QPoint(100, 0)), QSize(220, 380)));
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    cover.hide();
}

} // namespace

class DragPictureTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void eachMoveOnScreenAtOnce_data();
    void eachMoveOnScreenAtOnce();
    void changeBehindTheBarOnScreenAtOnce_data();
    void changeBehindTheBarOnScreenAtOnce();
    void uncoveredPartDrawnAsShown_data();
    void uncoveredPartDrawnAsShown();
};

void DragPictureTest::initTestCase()
{
    qInfo("display scale %g on the %s platform", QGuiApplication::primaryScreen()->devicePixelRatio(),
          qPrintable(QGuiApplication::platformName()));
}

void DragPictureTest::eachMoveOnScreenAtOnce_data()
{
    // Client x of the pointer after the press, one motion each, in quick succession.
    QTest::addColumn<QList<int>>("path");
    QTest::newRow("rightwards over the right list") << QList<int>{177, 191, 202, 216, 300};
    QTest::newRow("leftwards over the left list") << QList<int>{150, 139, 125, 60, 9};
    QTest::newRow("to and fro across the bar's first place") << QList<int>{170, 160, 168, 167, 164};
    QTest::newRow("beyond either edge and back") << QList<int>{420, 250, -40, 100};
}

void DragPictureTest::eachMoveOnScreenAtOnce()
{
    QFETCH(QList<int>, path);
    std::vector<QImage> expected;
    for (const int x : path)
        expected.push_back(AtRest(x, {}));

    LiveWindow window;
    window.Open();
    QTest::mousePress(window.Bar(), Qt::LeftButton, {}, Grab);
    for (qsizetype step = 0; step < path.size(); ++step) {
        MoveTo(window, path[step]);
        const QString difference = Difference(OnScreen(window), expected[static_cast<std::size_t>(step)]);
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("at %1: %2").arg(path[step]).arg(difference)));
    }
    QTest::mouseRelease(window.Bar(), Qt::LeftButton, {}, QPoint(0, Grab.y()));
}

void DragPictureTest::changeBehindTheBarOnScreenAtOnce_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("right list in another colour") << Change([](const LiveWindow& window) {
        QPalette palette = window.RightList()->palette();
        palette.setColor(QPalette::Base, Qt::yellow);
        window.RightList()->setPalette(palette);
    });
    QTest::newRow("left list disabled") << Change(
        [](const LiveWindow& window) { window.LeftList()->setEnabled(false); });
    QTest::newRow("window in another colour") << Change([](const LiveWindow& window) {
        QPalette palette = window.Window()->palette();
        palette.setColor(QPalette::Window, Qt::cyan);
        window.Window()->setPalette(palette);
    });
    QTest::newRow("window resized: laid out afresh") << Change([](const LiveWindow& window) {
        window.ResizeClient(QSize(300, 420));
        QTRY_COMPARE(window.Client()->size(), QSize(300, 420));
    });
}

void DragPictureTest::changeBehindTheBarOnScreenAtOnce()
{
    QFETCH(Change, change);
    constexpr int Before = 200;
    constexpr int After = 213;
    const QImage expected = AtRest(After, change);

    LiveWindow window;
    window.Open();
    QTest::mousePress(window.Bar(), Qt::LeftButton, {}, Grab);
    MoveTo(window, Before);
    change(window);
    MoveTo(window, After);
    const QString difference = Difference(OnScreen(window), expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QTest::mouseRelease(window.Bar(), Qt::LeftButton, {}, QPoint(0, Grab.y()));
}

void DragPictureTest::uncoveredPartDrawnAsShown_data()
{
    QTest::addColumn<bool>("dropFirst");
    QTest::newRow("mid-drag") << false;
    QTest::newRow("after the drop") << true;
}

// The window's own picture of itself keeps up with the screen. Only a real window system
// draws an uncovered part again; offscreen, a grab is that picture itself.
void DragPictureTest::uncoveredPartDrawnAsShown()
{
    QFETCH(bool, dropFirst);
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QSKIP("offscreen, no window covers another: a grab returns the window's own picture");
    constexpr int Last = 240;
    // The drop at the bar's last place gives the left list that width.
    const QImage shown = dropFirst ? LaidOutAt(Last) : AtRest(Last, {});

    LiveWindow window;
    window.Open();
    QTest::mousePress(window.Bar(), Qt::LeftButton, {}, Grab);
    for (const int x : {150, 190, 212, Last})
        MoveTo(window, x);
    if (dropFirst) {
        QTest::mouseRelease(window.Bar(), Qt::LeftButton, {}, QPoint(0, Grab.y()));
        QCoreApplication::sendPostedEvents();
    }
    QVERIFY2(Difference(OnScreen(window), shown).isEmpty(), qPrintable(Difference(OnScreen(window), shown)));

    CoverAndUncover(window);
    QTRY_VERIFY2(Difference(OnScreen(window), shown).isEmpty(), qPrintable(Difference(OnScreen(window), shown)));
    if (!dropFirst)
        QTest::mouseRelease(window.Bar(), Qt::LeftButton, {}, QPoint(0, Grab.y()));
}

QTEST_MAIN(DragPictureTest)
#include "tst_drag_picture.moc"

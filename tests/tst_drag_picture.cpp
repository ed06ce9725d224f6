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

// The window's pixels as they stand on the screen, in device pixels.
QImage OnScreen(const LiveWindow& window)
{
    QWidget* top = window.Window();
    return top->screen()->grabWindow(top->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Empty when the window shows the expected picture, in device pixels, else where it differs.
QString ScreenDifference(const LiveWindow& window, const QImage& expected, const QString& what)
{
    return PictureDifference(OnScreen(window), expected, what);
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
    bar.SetBackColor(MidGrey);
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
    window.MovePointerOnBar(clientX - window.Bar()->x());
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
    void init() { FailOnUnexpectedWarnings(); }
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
    FailOnUnexpectedWarnings();
    const qreal scale = QGuiApplication::primaryScreen()->devicePixelRatio();
    qInfo("display scale %g on the %s platform", scale, qPrintable(QGuiApplication::platformName()));
    // The bar's edges cannot lie on whole device pixels there: Qt 6.8 and later blend them, and
    // Qt 6.4, whose painter takes no ratio below 1, paints the window at scale 1.
    if (scale < 1)
        QSKIP("below scale 1 a device pixel spans more than one logical pixel");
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
    window.PressBar();
    for (qsizetype step = 0; step < path.size(); ++step) {
        MoveTo(window, path[step]);
        VERIFY_NOTHING_WRONG(ScreenDifference(window, expected[static_cast<std::size_t>(step)],
                                              QStringLiteral("at %1").arg(path[step])));
    }
    window.ReleaseBar(0);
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
        WAIT_COMPARE(window.Client()->size(), QSize(300, 420));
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
    window.PressBar();
    MoveTo(window, Before);
    change(window);
    MoveTo(window, After);
    VERIFY_NOTHING_WRONG(ScreenDifference(window, expected, QStringLiteral("at %1").arg(After)));
    window.ReleaseBar(0);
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
    window.PressBar();
    for (const int x : {150, 190, 212, Last})
        MoveTo(window, x);
    if (dropFirst) {
        window.ReleaseBar(0);
        QCoreApplication::sendPostedEvents();
    }
    VERIFY_NOTHING_WRONG(ScreenDifference(window, shown, QStringLiteral("before a window covered it")));

    CoverAndUncover(window);
    WAIT_COMPARE(ScreenDifference(window, shown, QStringLiteral("uncovered")), QString());
    if (!dropFirst)
        window.ReleaseBar(0);
}

QTEST_MAIN(DragPictureTest)
#include "tst_drag_picture.moc"

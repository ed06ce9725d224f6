// The real window on Qt's offscreen platform: what it holds when it opens, how it lays out
// through resizes, and a drag and the exit command through real Qt events.
#include "tests/live_window.h"
#include "tests/opening_layout.h"
#include "tests/test_printing.h"
#include "toolkit/qt_form.h"
#include "ui/form1.h"
#include "ui/form1_definition.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenuBar>
#include <QPointingDevice>
#include <QStringListModel>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

// A pixel from the middle of the bar as it is drawn.
QRgb BarPixel(const LiveWindow& window)
{
    return window.Bar()->grab().toImage().pixel(1, window.Bar()->height() / 2);
}

QRgb ButtonFace()
{
    return QApplication::palette().color(QPalette::Button).rgb();
}

// What presses, moves and releases on the bar: the mouse, or a finger on a touch screen,
// which Qt turns into the left button's events.
enum class Pointer { Mouse, TouchScreen };

// One press, move or release at a point on the bar, measured from its top-left corner.
class PointerOnBar {
public:
    PointerOnBar(Pointer pointer, QWidget* bar, QPointingDevice* touchScreen)
        : pointer_(pointer), bar_(bar), touchScreen_(touchScreen)
    {
    }

    void Press(QPoint at)
    {
        if (pointer_ == Pointer::Mouse)
            QTest::mousePress(bar_, Qt::LeftButton, {}, at);
        else
            QTest::touchEvent(bar_->window(), touchScreen_).press(0, at, bar_);
    }
    void Move(QPoint to)
    {
        if (pointer_ == Pointer::Mouse)
            QTest::mouseMove(bar_, to);
        else
            QTest::touchEvent(bar_->window(), touchScreen_).move(0, to, bar_);
    }
    void Release(QPoint at)
    {
        if (pointer_ == Pointer::Mouse)
            QTest::mouseRelease(bar_, Qt::LeftButton, {}, at);
        else
            QTest::touchEvent(bar_->window(), touchScreen_).release(0, at, bar_);
    }

private:
    Pointer pointer_;
    QWidget* bar_;
    QPointingDevice* touchScreen_;
};

} // namespace

Q_DECLARE_METATYPE(Pointer)

class Form1WindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() { FailOnUnexpectedWarnings(); }
    void stateBeforeAndAfterLoad();
    void opensLaidOutAtDesignSize();
    void stripDockedThroughResizes_data();
    void stripDockedThroughResizes();
    void noClientAreaInAWindowNoTallerThanItsMenuBar_data();
    void noClientAreaInAWindowNoTallerThanItsMenuBar();
    void controlsFoundByTheirNames();
    void listsShowAtHeightsBetweenWholeRows();
    void focusStartsOnLeftListAndTabsThroughTheBar();
    void splitCursorOnlyOverTheBar();
    void iconHasBothSizes();
    void dragMovesOnlyTheBarUntilTheDrop_data();
    void dragMovesOnlyTheBarUntilTheDrop();
    void barStaysInFrontOfTheLists();
    void exitIsOneCommandOnTheBar();
    void exitByClick();
    void exitByAltE();
    void closingTheWindowEndsLikeExit();

private:
    std::unique_ptr<QPointingDevice> touchScreen_{QTest::createTouchDevice()};
};

void Form1WindowTest::stateBeforeAndAfterLoad()
{
    LiveWindow window;
    QCOMPARE(window.form1.State(), ui::FormState{});
    window.form.RaiseLoad();
    QCOMPARE(window.form1.State().DragX, ui::NoDrag);
    QVERIFY(!window.Window()->isVisible());
    // Laid out before it is ever shown.
    QCOMPARE(window.LeftList()->geometry(), LaidOut().leftList);
}

void Form1WindowTest::opensLaidOutAtDesignSize()
{
    LiveWindow window;
    window.Open();

    QCOMPARE(window.Window()->windowTitle(), QStringLiteral("Form1"));
    QCOMPARE(window.Window()->objectName(), QStringLiteral("Form1"));
    QCOMPARE(window.Client()->size(), OpeningClientSize());
    QCOMPARE(window.Client()->mapToGlobal(QPoint(0, 0)), OpeningClientPlace());
    const Layout expected = LaidOut();
    QCOMPARE(window.LeftList()->geometry(), expected.leftList);
    QCOMPARE(window.Bar()->geometry(), expected.bar);
    QCOMPARE(window.RightList()->geometry(), expected.rightList);
    QCOMPARE(window.Strip()->geometry(), expected.strip);
    QCOMPARE(window.form1.State(), expected.fields);
}

void Form1WindowTest::stripDockedThroughResizes_data()
{
    QTest::addColumn<QSize>("client");
    QTest::newRow("wider and higher") << QSize(640, 480);
    QTest::newRow("narrower than the left list") << QSize(120, 300);
    QTest::newRow("lower than the strip") << QSize(opening::ClientWidth(), 15);
    QTest::newRow("back to the design size") << OpeningClientSize();
}

void Form1WindowTest::stripDockedThroughResizes()
{
    QFETCH(QSize, client);
    LiveWindow window;
    window.Open();
    window.ResizeClient(client);
    WAIT_COMPARE(window.Client()->size(), client);

    const Layout expected = LaidOut(client);
    QCOMPARE(window.Strip()->geometry(), expected.strip);
    QCOMPARE(window.form1.State().PaneHeight, expected.fields.PaneHeight);
    // The lists, where they fit.
    if (expected.leftList.height() >= 0 && expected.rightList.width() >= 0) {
        QCOMPARE(window.LeftList()->geometry(), expected.leftList);
        QCOMPARE(window.RightList()->geometry(), expected.rightList);
    }
}

void Form1WindowTest::noClientAreaInAWindowNoTallerThanItsMenuBar_data()
{
    // The window's height less the menu bar's.
    QTest::addColumn<int>("belowMenuBar");
    QTest::newRow("as high as the menu bar") << 0;
    QTest::newRow("a pixel lower") << -1;
    QTest::newRow("half the menu bar's height") << -10;
}

// The menu bar keeps its height; the client area under it is empty, and the handlers, the docked
// strip and assistive technology see a client area of no height, not one that is not there.
void Form1WindowTest::noClientAreaInAWindowNoTallerThanItsMenuBar()
{
    QFETCH(int, belowMenuBar);
    LiveWindow window;
    window.Open();
    const int menuHeight = window.Window()->height() - window.Client()->height();
    window.Window()->resize(opening::ClientWidth(), menuHeight + belowMenuBar);
    WAIT_COMPARE(window.Window()->height(), menuHeight + belowMenuBar);

    WAIT_COMPARE(window.Client()->height(), 0);
    QCOMPARE(window.form.ScaleHeight(), 0.0f);
    QCOMPARE(window.form.ScaleWidth(), static_cast<float>(opening::ClientWidth()));
    QCOMPARE(window.Strip()->y(), -opening::StripHeight());
    QCOMPARE(window.form1.State().PaneHeight, LaidOut(QSize(opening::ClientWidth(), 0)).fields.PaneHeight);
}

// Each control's widget carries the name its definition gives it, by which tools, style sheets
// and UI automation find it.
void Form1WindowTest::controlsFoundByTheirNames()
{
    LiveWindow window;
    for (const forms::ControlDefinition& control : ui::Form1Definition().controls) {
        const QString name = QString::fromUtf8(control.name.data(), static_cast<qsizetype>(control.name.size()));
        QWidget* found = window.Window()->findChild<QWidget*>(name);
        QVERIFY2(found != nullptr, qPrintable(name));
        QCOMPARE(found, window.form.Widget(control.name));
    }
}

// A list filled with rows, at a height half a row past whole rows, shows at that height.
void Form1WindowTest::listsShowAtHeightsBetweenWholeRows()
{
    QStringListModel rows(QStringList(40, QStringLiteral("row")));
    LiveWindow window;
    window.Open();
    auto* left = qobject_cast<QAbstractItemView*>(window.LeftList());
    QVERIFY(left != nullptr);
    left->setModel(&rows);
    const int rowHeight = left->sizeHintForRow(0);
    QVERIFY(rowHeight > 1);
    const int height = 10 * rowHeight + rowHeight / 2;
    window.ResizeClient(QSize(opening::ClientWidth(), height + opening::StripHeight() + 2));
    WAIT_COMPARE(window.LeftList()->height(), height);
    QCOMPARE(window.RightList()->height(), height);
}

void Form1WindowTest::focusStartsOnLeftListAndTabsThroughTheBar()
{
    LiveWindow window;
    window.Open();
    window.Activate();
    QCOMPARE(QApplication::focusWidget(), window.LeftList());
    // The tab indexes' order: the bar after the right list, the strip never.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.RightList());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.Bar());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.LeftList());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), window.Bar());
}

void Form1WindowTest::splitCursorOnlyOverTheBar()
{
    LiveWindow window;
    window.Open();
    const QCursor cursor = window.Bar()->cursor();
    QCOMPARE(cursor.shape(), Qt::BitmapCursor);
    QCOMPARE(cursor.hotSpot(), QPoint(15, 15));
    // Black on the crossing, white around it, transparent elsewhere.
    const QImage image = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(32, 32));
    QCOMPARE(image.pixel(15, 15), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(14, 8), qRgb(255, 255, 255));
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(15, 23)), 0);
    for (QWidget* other : {window.LeftList(), window.RightList(), window.Strip(), window.Client()})
        QVERIFY2(!other->testAttribute(Qt::WA_SetCursor), qPrintable(other->objectName()));
}

void Form1WindowTest::iconHasBothSizes()
{
    LiveWindow window;
    const QList<QSize> sizes = window.Window()->windowIcon().availableSizes();
    QVERIFY(sizes.contains(QSize(16, 16)));
    QVERIFY(sizes.contains(QSize(32, 32)));
}

void Form1WindowTest::dragMovesOnlyTheBarUntilTheDrop_data()
{
    QTest::addColumn<Pointer>("pointer");
    QTest::newRow("mouse") << Pointer::Mouse;
    QTest::newRow("finger on a touch screen") << Pointer::TouchScreen;
}

// Real pointer events: the bar follows in grey, the lists stay until the drop, then the
// panes are laid out from the bar's place.
void Form1WindowTest::dragMovesOnlyTheBarUntilTheDrop()
{
    QFETCH(Pointer, pointer);
    LiveWindow window;
    window.Open();
    PointerOnBar on(pointer, window.Bar(), touchScreen_.get());
    const QRect left = window.LeftList()->geometry();
    const QRect right = window.RightList()->geometry();
    QCOMPARE(BarPixel(window), ButtonFace());

    on.Press(LiveWindow::Grab);
    WAIT_COMPARE(window.form1.State().DragX, LiveWindow::Grab.x());
    QCOMPARE(BarPixel(window), qRgb(128, 128, 128));

    // The pointer's X, as the bar receives it, is measured from the bar's edge as last set.
    on.Move(QPoint(41, LiveWindow::Grab.y())); // 206 in the client
    WAIT_COMPARE(window.Bar()->geometry(), LaidOut(OpeningClientSize(), 206).bar);
    on.Move(QPoint(-100, LiveWindow::Grab.y())); // 106 in the client
    WAIT_COMPARE(window.Bar()->x(), 106);
    QCOMPARE(window.LeftList()->geometry(), left);
    QCOMPARE(window.RightList()->geometry(), right);
    QCOMPARE(BarPixel(window), qRgb(128, 128, 128));

    on.Release(QPoint(20, LiveWindow::Grab.y())); // 126 in the client
    WAIT_COMPARE(window.form1.State().DragX, ui::NoDrag);
    const Layout dropped = LaidOut(OpeningClientSize(), 126);
    QCOMPARE(window.LeftList()->geometry(), dropped.leftList);
    QCOMPARE(window.Bar()->geometry(), dropped.bar);
    QCOMPARE(window.RightList()->geometry(), dropped.rightList);
    QCOMPARE(BarPixel(window), ButtonFace());
}

void Form1WindowTest::barStaysInFrontOfTheLists()
{
    LiveWindow window;
    window.Open();
    window.PressBar();
    window.MovePointerOnBar(61);
    const QPoint overRightList(window.Bar()->x() + 1, LiveWindow::Grab.y());
    QCOMPARE(window.Client()->childAt(overRightList), window.Bar());
    window.MovePointerOnBar(-160);
    const QPoint overLeftList(window.Bar()->x() + 1, LiveWindow::Grab.y());
    QCOMPARE(window.Client()->childAt(overLeftList), window.Bar());
    window.ReleaseBar(0);
}

void Form1WindowTest::exitIsOneCommandOnTheBar()
{
    LiveWindow window;
    QVERIFY(window.Menu());
    QCOMPARE(window.Menu()->actions().size(), 1);
    QCOMPARE(window.ExitItem()->text(), QStringLiteral("&Exit"));
    QVERIFY(window.ExitItem()->menu() == nullptr);
}

void Form1WindowTest::exitByClick()
{
    LiveWindow window;
    window.Open();
    window.ClickExit();
    QVERIFY(window.form.IsUnloaded());
    WAIT_VERIFY(!window.Window()->isVisible());
}

void Form1WindowTest::exitByAltE()
{
    LiveWindow window;
    window.Open();
    window.Activate();
    // During a drag too: the drag is left as it is.
    window.PressBar();
    QTest::keyClick(window.Window(), Qt::Key_E, Qt::AltModifier);
    QVERIFY(window.form.IsUnloaded());
    QCOMPARE(window.form1.State().DragX, LiveWindow::Grab.x());
    WAIT_VERIFY(!window.Window()->isVisible());
    // Nothing reaches the handlers once the window is going.
    window.ReleaseBar(30);
    QCOMPARE(window.form1.State().DragX, LiveWindow::Grab.x());
}

void Form1WindowTest::closingTheWindowEndsLikeExit()
{
    LiveWindow window;
    window.Open();
    window.PressBar();
    QVERIFY(window.Window()->close());
    QVERIFY(window.form.IsUnloaded());
    window.MovePointerOnBar(30);
    QCOMPARE(window.Bar()->x(), opening::LeftWidth());
}

QTEST_MAIN(Form1WindowTest)
#include "tst_form1_window.moc"

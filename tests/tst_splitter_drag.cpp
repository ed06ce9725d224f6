// The splitter drag over a stand-in toolkit: the press, move and release handlers against
// each state, the drop's clamping, and what a drag costs in toolkit calls.
#include "tests/fake_form.h"
#include "tests/test_printing.h"
#include "ui/form1.h"

#include <QTest>

using forms::MouseArgs;
using forms::MouseEventKind;
using ui::NoDrag;

Q_DECLARE_METATYPE(forms::MouseEventKind)

namespace {

enum class Start { Idle, Dragging };

using fake::Untouched;
constexpr std::uint32_t Grey = ui::DragColour.value;
constexpr std::uint32_t ButtonFace = ui::RestColour.value;

constexpr std::int16_t Left = forms::LeftButton;
constexpr std::int16_t Right = forms::RightButton;
constexpr std::int16_t AllModifiers = forms::ShiftKey | forms::CtrlKey | forms::AltKey;

MouseArgs Args(std::int16_t button, float x, std::int16_t shift = 0, float y = 0)
{
    return {button, shift, x, y};
}

// The window laid out as it opens, bar at 165, left list 165 wide, or at another client width;
// the bar in a colour of its own until a handler sets one.
struct Window : fake::Window {
    explicit Window(float clientWidth = fake::ClientWidthAtOpening()) : fake::Window(clientWidth)
    {
        Bar().backColour = Untouched;
    }

    void Press(const MouseArgs& args) { Send(MouseEventKind::Down, args); }
    void MoveTo(const MouseArgs& args) { Send(MouseEventKind::Move, args); }
    void Release(const MouseArgs& args) { Send(MouseEventKind::Up, args); }
};

} // namespace

class SplitterDragTest : public QObject {
    Q_OBJECT

private slots:
    void stateTable_data();
    void stateTable();
    void drop_data();
    void drop();
    void barStaysBehindPointerWhenSkipped();
    void clickSnapsLeftPaneAfterNarrowing();
    void rightPressDropsAndLaterEventsChangeNothing();
    void barFollowsAtPresentClientHeight();
    void refusedBarMoveStillEndsTheDrag();
    void toolkitCallsPerMove();
    void exitUnloadsWhateverIndexAndDrag_data();
    void exitUnloadsWhateverIndexAndDrag();
};

// Each row: the window idle, or dragging after a left press at X = 2; then one event.
void SplitterDragTest::stateTable_data()
{
    QTest::addColumn<Start>("start");
    QTest::addColumn<MouseEventKind>("kind");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("shift");
    QTest::addColumn<float>("x");
    QTest::addColumn<int>("dragX");
    QTest::addColumn<uint>("colour");
    QTest::addColumn<float>("barLeft");
    QTest::addColumn<float>("leftWidth");

    const auto idle = Start::Idle;
    const auto dragging = Start::Dragging;
    const auto down = MouseEventKind::Down;
    const auto move = MouseEventKind::Move;
    const auto up = MouseEventKind::Up;
    const uint untouched = Untouched.value;

    QTest::newRow("idle: left press starts a drag") << idle << down << 1 << 0 << 2.4f << 2 << Grey << 165.f << 165.f;
    QTest::newRow("idle: left press with Shift, Ctrl and Alt starts a drag")
        << idle << down << 1 << int{AllModifiers} << -3.5f << -4 << Grey << 165.f << 165.f;
    QTest::newRow("idle: right press changes nothing")
        << idle << down << 2 << 0 << 20.f << NoDrag << untouched << 165.f << 165.f;
    QTest::newRow("idle: middle press changes nothing")
        << idle << down << 4 << 0 << 20.f << NoDrag << untouched << 165.f << 165.f;
    QTest::newRow("idle: move with the left button held changes nothing")
        << idle << move << 1 << 0 << 20.f << NoDrag << untouched << 165.f << 165.f;
    QTest::newRow("idle: release changes nothing")
        << idle << up << 1 << 0 << 20.f << NoDrag << untouched << 165.f << 165.f;

    QTest::newRow("dragging: left press starts afresh, bar stays")
        << dragging << down << 1 << 0 << 7.f << 7 << Grey << 165.f << 165.f;
    QTest::newRow("dragging: right press drops at its X")
        << dragging << down << 2 << 0 << 20.f << NoDrag << ButtonFace << 185.f << 185.f;
    QTest::newRow("dragging: middle press far left drops at the margin")
        << dragging << down << 4 << 0 << -200.f << NoDrag << ButtonFace << 60.f << 60.f;
    QTest::newRow("dragging: move at the same rounded X is skipped")
        << dragging << move << 1 << 0 << 2.4f << 2 << Grey << 165.f << 165.f;
    QTest::newRow("dragging: move at X 2.5 rounds to even and is skipped")
        << dragging << move << 1 << 0 << 2.5f << 2 << Grey << 165.f << 165.f;
    QTest::newRow("dragging: move puts the bar's edge on the pointer, unrounded")
        << dragging << move << 1 << 0 << 3.5f << 4 << Grey << 168.5f << 165.f;
    QTest::newRow("dragging: move with no button held still follows")
        << dragging << move << 0 << 0 << 30.f << 30 << Grey << 195.f << 165.f;
    QTest::newRow("dragging: move whatever Button says")
        << dragging << move << 6 << 0 << -30.f << -30 << Grey << 135.f << 165.f;
    QTest::newRow("dragging: left release drops")
        << dragging << up << 1 << 0 << 30.f << NoDrag << ButtonFace << 195.f << 195.f;
    QTest::newRow("dragging: release of another button drops too")
        << dragging << up << 2 << 0 << 30.f << NoDrag << ButtonFace << 195.f << 195.f;
    QTest::newRow("dragging: release where pressed keeps the widths")
        << dragging << up << 1 << 0 << 2.f << NoDrag << ButtonFace << 165.f << 165.f;
}

void SplitterDragTest::stateTable()
{
    QFETCH(Start, start);
    QFETCH(MouseEventKind, kind);
    QFETCH(int, button);
    QFETCH(int, shift);
    QFETCH(float, x);

    Window window;
    const fake::Rect rightBefore = window.RightList().Geometry();
    if (start == Start::Dragging)
        window.Press(Args(Left, 2));

    window.Send(kind, Args(static_cast<std::int16_t>(button), x, static_cast<std::int16_t>(shift), 123));

    QTEST(window.DragX(), "dragX");
    QTEST(window.Bar().backColour.value, "colour");
    QTEST(window.BarLeft(), "barLeft");
    QTEST(window.LeftWidth(), "leftWidth");
    if (window.DragX() != NoDrag) // the lists stay put until the drop
        QCOMPARE(window.RightList().Geometry(), rightBefore);
    else
        QCOMPARE(window.RightList().Geometry().left, window.LeftWidth() + 3);
}

// The bar is placed at L, then a click (press and release at one X) drops it there.
void SplitterDragTest::drop_data()
{
    QTest::addColumn<float>("clientWidth");
    QTest::addColumn<float>("barLeft");
    QTest::addColumn<float>("leftWidth");

    QTest::newRow("W 400, L 30: the lower margin") << 400.f << 30.f << 60.f;
    QTest::newRow("W 400, L 60: at the lower margin") << 400.f << 60.f << 60.f;
    QTest::newRow("W 400, L 61: just inside") << 400.f << 61.f << 61.f;
    QTest::newRow("W 400, L 339: just inside the upper margin") << 400.f << 339.f << 339.f;
    QTest::newRow("W 400, L 340: at the upper margin") << 400.f << 340.f << 340.f;
    QTest::newRow("W 400, L 700: beyond the window") << 400.f << 700.f << 340.f;
    QTest::newRow("W 400, L -25: left of the window") << 400.f << -25.f << 60.f;
    QTest::newRow("W 400, L 200.25: the layout rounds the fraction") << 400.f << 200.25f << 200.f;
    QTest::newRow("W 100, L 60: the lower margin wins") << 100.f << 60.f << 60.f;
    QTest::newRow("W 100, L 61: the upper margin") << 100.f << 61.f << 40.f;
    QTest::newRow("W 50, L 61: negative width refused, left list kept") << 50.f << 61.f << 165.f;
}

void SplitterDragTest::drop()
{
    QFETCH(float, clientWidth);
    QFETCH(float, barLeft);

    Window window(clientWidth);
    window.Press(Args(Left, 1));
    const fake::Rect bar = window.Bar().Geometry();
    window.Bar().Place({barLeft, bar.top, bar.width, bar.height});
    window.Release(Args(Left, 1));

    QTEST(window.LeftWidth(), "leftWidth");
    QCOMPARE(window.DragX(), NoDrag);
    QCOMPARE(window.Bar().backColour, ui::RestColour);
    // Laid out again from the new width.
    QCOMPARE(window.LeftList().Geometry().left, 0.f);
    QCOMPARE(window.BarLeft(), window.LeftWidth());
}

// A press at X 1, a move to X 4 and the pointer 4 pixels further: the event's X is 4 again,
// so the bar stays 4 pixels behind, and the drop takes the bar's place, not the pointer's.
void SplitterDragTest::barStaysBehindPointerWhenSkipped()
{
    Window window;
    window.Press(Args(Left, 1));
    window.MoveTo(Args(Left, 4));
    QCOMPARE(window.BarLeft(), 169.f);
    window.MoveTo(Args(Left, 4)); // pointer at 173
    QCOMPARE(window.BarLeft(), 169.f);
    window.Release(Args(Left, 4));
    QCOMPARE(window.LeftWidth(), 169.f);
    QCOMPARE(window.BarLeft(), 169.f);
}

void SplitterDragTest::clickSnapsLeftPaneAfterNarrowing()
{
    Window window;
    window.form.SetClientSize(200, fake::ClientHeightAtOpening());
    window.form1.Resize();
    QCOMPARE(window.LeftWidth(), fake::LeftAtOpening().width); // the layout keeps the width

    window.Press(Args(Left, 1));
    window.Release(Args(Left, 1));

    QCOMPARE(window.LeftWidth(), 140.f);
    QCOMPARE(window.BarLeft(), 140.f);
    QCOMPARE(window.RightList().Geometry(), (fake::Rect{143, 1, 57, 374}));
}

void SplitterDragTest::rightPressDropsAndLaterEventsChangeNothing()
{
    Window window;
    window.Press(Args(Left, 1));
    window.MoveTo(Args(Left, 11));
    window.Press(Args(Left | Right, 5));
    window.Press(Args(Right, 5));
    QCOMPARE(window.DragX(), NoDrag);
    QCOMPARE(window.LeftWidth(), 181.f);

    const fake::Calls before = window.form.calls;
    window.Release(Args(Right, 9));
    window.MoveTo(Args(Left, 40));
    window.MoveTo(Args(Left, -40));
    window.Release(Args(Left, 40));

    QCOMPARE(window.DragX(), NoDrag);
    QCOMPARE(window.form.calls.Total(), before.Total());
    QCOMPARE(window.LeftWidth(), 181.f);
    QCOMPARE(window.BarLeft(), 181.f);
}

// The bar's top is the panes' and its height comes from the client as it is now, wherever
// the pointer is vertically.
void SplitterDragTest::barFollowsAtPresentClientHeight()
{
    Window window;
    window.Press(Args(Left, 1, 0, 50));
    window.form.SetClientSize(fake::ClientWidthAtOpening(), 300); // no layout yet
    window.MoveTo(Args(Left, 10, 0, -900));
    QCOMPARE(window.Bar().Geometry(), (fake::Rect{175, 1, 3, 277}));
    QCOMPARE(window.LeftList().Geometry().height, fake::LeftAtOpening().height);
}

// A client lower than the strip gives the bar a negative height: the bar stays, the drag goes
// on, and the drop still ends it.
void SplitterDragTest::refusedBarMoveStillEndsTheDrag()
{
    Window window;
    window.Press(Args(Left, 1));
    window.form.SetClientSize(fake::ClientWidthAtOpening(), 10);
    window.MoveTo(Args(Left, 30));
    QCOMPARE(window.BarLeft(), fake::BarAtOpening().left);
    QCOMPARE(window.DragX(), 30);

    window.Release(Args(Left, 50));
    QCOMPARE(window.DragX(), NoDrag);
    QCOMPARE(window.Bar().backColour, ui::RestColour);
    QCOMPARE(window.LeftWidth(), fake::LeftAtOpening().width);
}

void SplitterDragTest::toolkitCallsPerMove()
{
    Window window;
    window.Press(Args(Left, 1));

    fake::Calls before = window.form.calls;
    window.MoveTo(Args(Left, 1.4f));
    QCOMPARE(window.form.calls.Total(), before.Total());

    window.MoveTo(Args(Left, 8));
    QCOMPARE(window.form.calls.reads - before.reads, 3);
    QCOMPARE(window.form.calls.moves - before.moves, 1);
    QCOMPARE(window.form.calls.Total() - before.Total(), 4);
}

void SplitterDragTest::exitUnloadsWhateverIndexAndDrag_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<Start>("start");
    QTest::newRow("the Exit element") << 100 << Start::Idle;
    QTest::newRow("another index") << -32768 << Start::Idle;
    QTest::newRow("during a drag") << 100 << Start::Dragging;
}

void SplitterDragTest::exitUnloadsWhateverIndexAndDrag()
{
    QFETCH(int, index);
    QFETCH(Start, start);
    Window window;
    if (start == Start::Dragging)
        window.Press(Args(Left, 1));
    const ui::FormState before = window.form1.State();

    window.form1.MenuClick(ui::mnuBar, static_cast<std::int16_t>(index));

    QCOMPARE(window.form.unloads, 1);
    QCOMPARE(window.form1.State(), before);
}

QTEST_APPLESS_MAIN(SplitterDragTest)
#include "tst_splitter_drag.moc"

// Sizes and pointer positions that no screen produces, given through the stand-in toolkit:
// fields at and past the edges of their 16-bit range, pointer X values whose rounding leaves
// 32 bits or that are not numbers at all. The window must keep a state its rules allow.
#include "tests/fake_form.h"
#include "tests/layout_table.h"
#include "tests/test_printing.h"
#include "ui/form1.h"

#include <QTest>

#include <limits>
#include <vector>

using fake::BarAtOpening;
using fake::LeftAtOpening;
using fake::Rect;
using fake::RightAtOpening;
using fake::Untouched;
using forms::MouseEventKind;
using layout_table::Fields;
using layout_table::FieldsAtOpening;
using ui::NoDrag;

namespace {

constexpr float Infinity = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float LargestFloat = std::numeric_limits<float>::max();
constexpr float LargestBelow2To31 = 2147483520.f; // 2^31 - 128, the float just under the 32-bit limit

constexpr std::uint32_t Grey = ui::DragColour.value;
constexpr std::uint32_t ButtonFace = ui::RestColour.value;

// One thing that happens to the window: a mouse event on the bar or a new client size.
struct Event {
    enum What { Press, Move, Release, Resize } what = Move;
    std::int16_t button = 0;
    float x = 0;
    float width = 0, height = 0;
};
using Events = std::vector<Event>;

Event Press(std::int16_t button, float x)
{
    return {Event::Press, button, x};
}
Event MoveTo(float x)
{
    return {Event::Move, forms::LeftButton, x};
}
Event Release(float x)
{
    return {Event::Release, forms::LeftButton, x};
}
Event Resize(float width, float height)
{
    return {Event::Resize, 0, 0, width, height};
}

constexpr std::int16_t Left = forms::LeftButton;
constexpr std::int16_t Right = forms::RightButton;
constexpr std::int16_t Middle = forms::MiddleButton;

} // namespace

Q_DECLARE_METATYPE(Events)

class ExtremeValuesTest : public QObject {
    Q_OBJECT

private slots:
    void layoutAtRangeEdges_data();
    void layoutAtRangeEdges();
    void dragWithOutOfRangePointer_data();
    void dragWithOutOfRangePointer();
};

// Each row starts from the window laid out as it opens, then sets the row's client size and
// left-list width and lays out again.
void ExtremeValuesTest::layoutAtRangeEdges_data()
{
    layout_table::AddColumns();

    QTest::newRow("pane height 32767, the largest that fits")
        << 378.f << 32790.f << 165.f << Fields(168, 165, 209, 32767) << Rect{0, 1, 165, 32767} << Rect{165, 1, 3, 32767}
        << Rect{168, 1, 210, 32767};
    QTest::newRow("pane height -32768 is stored, nothing moves")
        << 378.f << -32745.f << 165.f << Fields(168, 165, 209, -32768) << LeftAtOpening() << BarAtOpening()
        << RightAtOpening();
    QTest::newRow("pane height -32768.5 rounds to even -32768 and is stored")
        << 378.f << -32745.5f << 165.f << Fields(168, 165, 209, -32768) << LeftAtOpening() << BarAtOpening()
        << RightAtOpening();
    QTest::newRow("pane height -32769.5 rounds to -32770 and fails")
        << 378.f << -32746.5f << 165.f << FieldsAtOpening() << LeftAtOpening() << BarAtOpening() << RightAtOpening();
    QTest::newRow("client a billion pixels each way: size fields kept")
        << 1e9f << 1e9f << 165.f << FieldsAtOpening() << LeftAtOpening() << BarAtOpening() << RightAtOpening();
    QTest::newRow("client of the largest float each way: size fields kept")
        << LargestFloat << LargestFloat << 165.f << FieldsAtOpening() << LeftAtOpening() << BarAtOpening()
        << RightAtOpening();

    QTest::newRow("left width 32767: the right list's edge overflows, it stays")
        << 378.f << 397.f << 32767.f << Fields(168, 32767, 209, 374) << Rect{0, 1, 32767, 374} << Rect{32767, 1, 3, 374}
        << RightAtOpening();
    QTest::newRow("left width 32767.5 rounds to 32768: the left list goes back to 165")
        << 378.f << 397.f << 32767.5f << FieldsAtOpening() << LeftAtOpening() << BarAtOpening() << RightAtOpening();
    QTest::newRow("left width 32764: right list's edge 32767, its width negative and refused")
        << 378.f << 397.f << 32764.f << Fields(32767, 32764, -32390, 374) << Rect{0, 1, 32764, 374}
        << Rect{32764, 1, 3, 374} << RightAtOpening();
    QTest::newRow("left width -32768: stored, the left list's move refused")
        << 378.f << 397.f << -32768.f << Fields(-32765, -32768, 209, 374) << Rect{0, 1, -32768, 374}
        << Rect{-32768, 1, 3, 374} << Rect{-32765, 1, 210, 374};
    QTest::newRow("left width -32768.5 rounds to even -32768")
        << 378.f << 397.f << -32768.5f << Fields(-32766, -32768, 209, 374) << Rect{0, 1, -32768.5f, 374}
        << Rect{-32768.5f, 1, 3, 374} << Rect{-32766, 1, 210, 374};

    QTest::newRow("right width 32767: adding its one back overflows, the right list stays")
        << 32936.f << 397.f << 165.f << Fields(168, 165, 32767, 374) << LeftAtOpening() << BarAtOpening()
        << RightAtOpening();
    QTest::newRow("right width 32766: the right list gets 32767")
        << 32935.f << 397.f << 165.f << Fields(168, 165, 32766, 374) << LeftAtOpening() << BarAtOpening()
        << Rect{168, 1, 32767, 374};
}

void ExtremeValuesTest::layoutAtRangeEdges()
{
    fake::Window window;
    layout_table::LayOutAgainAndCompare(window);
}

// Each row starts from the window laid out as it opens, bar at 165, and sends the
// row's events to the bar. A press or move whose X cannot be rounded into 32 bits is
// ignored; a release with such an X still drops, the bar making its last move if it can.
void ExtremeValuesTest::dragWithOutOfRangePointer_data()
{
    QTest::addColumn<Events>("events");
    QTest::addColumn<std::int32_t>("dragX");
    QTest::addColumn<Rect>("bar");
    QTest::addColumn<Rect>("left");
    QTest::addColumn<std::uint32_t>("colour");

    const auto at = [](float left) { return std::pair{Rect{left, 1, 3, 374}, Rect{0, 1, left, 374}}; };
    const std::uint32_t untouched = Untouched.value;
    for (const auto& [name, x] :
         {std::pair{"3e9", 3e9f}, std::pair{"-3e9", -3e9f}, std::pair{"2147483647.5, 2^31 as a float", 2147483647.5f},
          std::pair{"infinity", Infinity}, std::pair{"-infinity", -Infinity}, std::pair{"NaN", NaN}}) {
        QTest::addRow("left press at %s is ignored", name)
            << Events{Press(Left, x)} << NoDrag << BarAtOpening() << LeftAtOpening() << untouched;
        QTest::addRow("move at %s during a drag is ignored", name)
            << Events{Press(Left, 10), MoveTo(x)} << 10 << BarAtOpening() << LeftAtOpening() << Grey;
    }
    QTest::newRow("left press at -2147483647.5, -2^31 as a float, starts a drag")
        << Events{Press(Left, -2147483647.5f)} << std::numeric_limits<std::int32_t>::min() << BarAtOpening()
        << LeftAtOpening() << Grey;
    QTest::newRow("left press at the largest float below 2^31 starts a drag")
        << Events{Press(Left, LargestBelow2To31)} << 2147483520 << BarAtOpening() << LeftAtOpening() << Grey;

    QTest::newRow("release at 3e9 drops at the upper margin")
        << Events{Press(Left, 10), Release(3e9f)} << NoDrag << at(318).first << at(318).second << ButtonFace;
    QTest::newRow("release at -3e9 drops at the lower margin")
        << Events{Press(Left, 10), Release(-3e9f)} << NoDrag << at(60).first << at(60).second << ButtonFace;
    QTest::newRow("release at 2147483647.5 drops at the upper margin")
        << Events{Press(Left, 10), Release(2147483647.5f)} << NoDrag << at(318).first << at(318).second << ButtonFace;
    QTest::newRow("release at infinity drops where the bar stands")
        << Events{Press(Left, 10), MoveTo(30), Release(Infinity)} << NoDrag << at(195).first << at(195).second
        << ButtonFace;
    QTest::newRow("release at NaN drops where the bar stands")
        << Events{Press(Left, 10), MoveTo(30), Release(NaN)} << NoDrag << at(195).first << at(195).second << ButtonFace;
    QTest::newRow("right press at 3e9 during a drag drops like a release")
        << Events{Press(Left, 10), Press(Right, 3e9f)} << NoDrag << at(318).first << at(318).second << ButtonFace;
    QTest::newRow("middle press at NaN during a drag drops where the bar stands")
        << Events{Press(Left, 10), MoveTo(30), Press(Middle, NaN)} << NoDrag << at(195).first << at(195).second
        << ButtonFace;

    QTest::newRow("bar taken to 2^31 and back")
        << Events{Press(Left, 10), MoveTo(LargestBelow2To31), MoveTo(-LargestBelow2To31), Release(-LargestBelow2To31)}
        << NoDrag << at(128).first << at(128).second << ButtonFace;
    QTest::newRow("drop in a client wider than 16 bits: the left list keeps its last width")
        << Events{Resize(70000, 397), Press(Left, 10), Release(3e9f)} << NoDrag << BarAtOpening() << LeftAtOpening()
        << ButtonFace;
    // A client too low for the panes, then too high for the field: the layout keeps the
    // negative pane height and moves nothing, so a far drop leaves the bar far out, and a
    // second one, further than any float, cannot move it.
    QTest::newRow("bar left far out by a low client, then dropped further than any float")
        << Events{Resize(378, 18), Resize(378, 40000), Press(Left, 10), Release(3e38f), Press(Left, 10), Release(3e38f)}
        << NoDrag << Rect{3e38f, 1, 3, 39977} << Rect{0, 1, 318, 374} << ButtonFace;
}

void ExtremeValuesTest::dragWithOutOfRangePointer()
{
    QFETCH(Events, events);

    fake::Window window;
    window.Bar().backColour = Untouched;

    for (const Event& event : events) {
        const forms::MouseArgs args{event.button, 0, event.x, 0};
        switch (event.what) {
        case Event::Press: window.Send(MouseEventKind::Down, args); break;
        case Event::Move: window.Send(MouseEventKind::Move, args); break;
        case Event::Release: window.Send(MouseEventKind::Up, args); break;
        case Event::Resize:
            window.form.SetClientSize(event.width, event.height);
            window.form1.Resize();
            break;
        }
    }

    QTEST(window.DragX(), "dragX");
    QTEST(window.Bar().Geometry(), "bar");
    QTEST(window.LeftList().Geometry(), "left");
    QTEST(window.Bar().backColour.value, "colour");
}

QTEST_APPLESS_MAIN(ExtremeValuesTest)
#include "tst_extreme_values.moc"

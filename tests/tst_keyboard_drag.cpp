// Moving the bar without a mouse over the stand-in toolkit: each key, or each value that
// assistive technology sets, is one whole drag through the bar's own handlers, and the drop
// lays the panes out as a mouse drop at that place would.
#include "tests/fake_form.h"
#include "tests/test_printing.h"
#include "toolkit/keyboard_drag.h"
#include "ui/form1.h"
#include "ui/form1_definition.h"

#include <QTest>

#include <limits>
#include <vector>

using forms::DragKey;
using forms::KeyStep;
using forms::MouseArgs;
using forms::MouseEventKind;

Q_DECLARE_METATYPE(forms::DragKey)
Q_DECLARE_METATYPE(forms::KeyStep)

namespace {

struct KeyPress {
    DragKey key;
    KeyStep step = KeyStep::Coarse;
};
using Keys = std::vector<KeyPress>;
} // namespace

Q_DECLARE_METATYPE(Keys)

namespace {

constexpr KeyPress Right{DragKey::Right};
constexpr KeyPress Left{DragKey::Left};
constexpr KeyPress ShiftRight{DragKey::Right, KeyStep::Fine};
constexpr KeyPress ShiftLeft{DragKey::Left, KeyStep::Fine};
constexpr KeyPress Home{DragKey::Home};
constexpr KeyPress End{DragKey::End};

// The one control that the window's definition marks as moved from the keyboard.
std::string_view MovedByKeys()
{
    std::string_view found;
    for (const auto& control : ui::Form1Definition().controls)
        if (control.splitter) {
            if (!found.empty())
                return {};
            found = control.name;
        }
    return found;
}

// The window laid out as it opens or at another client width, with the toolkit's keyboard drag
// of the control that the definition marks, as the Qt toolkit makes it.
struct Window : fake::Window {
    using fake::Window::Window;
    forms::KeyboardDrag keys{form, MovedByKeys()};

    void Press(const KeyPress& press) { keys.Key(form1, press.key, press.step); }
    // A mouse event as the toolkit delivers it: noted by the keyboard drag, then handled.
    void Mouse(MouseEventKind kind, const MouseArgs& args)
    {
        keys.Noted(kind, args);
        Send(kind, args);
    }

    forms::ColourValue BarColour() { return Bar().backColour; }
};

// Records the mouse events that reach the handlers.
struct EventLog final : forms::FormEvents {
    struct Event {
        MouseEventKind kind;
        std::string_view control;
        MouseArgs args;
    };
    std::vector<Event> events;

    void Load() override {}
    void Resize() override {}
    void Mouse(MouseEventKind kind, std::string_view control, const MouseArgs& args) override
    {
        events.push_back({kind, control, args});
    }
    void MenuClick(std::string_view, std::int16_t) override {}
};

} // namespace

class KeyboardDragTest : public QObject {
    Q_OBJECT

private slots:
    void onlyTheBarMovesFromTheKeyboard();
    void eachKeyIsPressMoveRelease_data();
    void eachKeyIsPressMoveRelease();
    void keysAgainstTheLayout_data();
    void keysAgainstTheLayout();
    void keysWaitForAMouseDrag();
    void valueSetIsADropThere_data();
    void valueSetIsADropThere();
};

void KeyboardDragTest::onlyTheBarMovesFromTheKeyboard()
{
    QCOMPARE(MovedByKeys(), ui::Splitter);
}

// The bar at 165.25 in a client area 378 wide.
void KeyboardDragTest::eachKeyIsPressMoveRelease_data()
{
    QTest::addColumn<DragKey>("key");
    QTest::addColumn<KeyStep>("step");
    QTest::addColumn<float>("x");
    QTest::newRow("Right: 10 pixels") << DragKey::Right << KeyStep::Coarse << 10.f;
    QTest::newRow("Left: 10 pixels") << DragKey::Left << KeyStep::Coarse << -10.f;
    QTest::newRow("Shift+Right: 1 pixel") << DragKey::Right << KeyStep::Fine << 1.f;
    QTest::newRow("Shift+Left: 1 pixel") << DragKey::Left << KeyStep::Fine << -1.f;
    QTest::newRow("Home: to the client's left edge") << DragKey::Home << KeyStep::Coarse << -165.25f;
    QTest::newRow("End: to the client's right edge") << DragKey::End << KeyStep::Coarse << 212.75f;
    QTest::newRow("Shift+End: the same") << DragKey::End << KeyStep::Fine << 212.75f;
}

void KeyboardDragTest::eachKeyIsPressMoveRelease()
{
    QFETCH(DragKey, key);
    QFETCH(KeyStep, step);
    QFETCH(float, x);
    fake::Form form;
    form.Named(ui::Splitter).Place({165.25f, 1, 3, fake::BarAtOpening().height});
    EventLog log;
    forms::KeyboardDrag keys(form, ui::Splitter);

    keys.Key(log, key, step);

    QCOMPARE(log.events.size(), std::size_t{3});
    const MouseEventKind kinds[] = {MouseEventKind::Down, MouseEventKind::Move, MouseEventKind::Up};
    const float xs[] = {0, x, x};
    for (std::size_t i = 0; i < 3; ++i) {
        QCOMPARE(log.events[i].kind, kinds[i]);
        QCOMPARE(log.events[i].control, ui::Splitter);
        QCOMPARE(log.events[i].args.Button, std::int16_t{forms::LeftButton});
        QCOMPARE(log.events[i].args.Shift, std::int16_t{0});
        QCOMPARE(log.events[i].args.X, xs[i]);
    }
}

void KeyboardDragTest::keysAgainstTheLayout_data()
{
    QTest::addColumn<float>("clientWidth");
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<float>("leftWidth");

    QTest::newRow("Right from the start") << 378.f << Keys{Right} << 175.f;
    QTest::newRow("Right, then Shift+Left") << 378.f << Keys{Right, ShiftLeft} << 174.f;
    QTest::newRow("Left") << 378.f << Keys{Left} << 155.f;
    QTest::newRow("Shift+Right") << 378.f << Keys{ShiftRight} << 166.f;
    QTest::newRow("End: the right limit") << 378.f << Keys{End} << 318.f;
    QTest::newRow("Home: the left limit") << 378.f << Keys{Home} << 60.f;
    QTest::newRow("Right at the right limit stays") << 378.f << Keys{End, Right} << 318.f;
    QTest::newRow("Shift+Left at the left limit stays") << 378.f << Keys{Home, ShiftLeft} << 60.f;
    QTest::newRow("Left from the right limit") << 378.f << Keys{End, Left} << 308.f;
    QTest::newRow("End in a wider window") << 500.f << Keys{End} << 440.f;
    QTest::newRow("narrowed: any key snaps to the limit") << 200.f << Keys{ShiftRight} << 140.f;
    QTest::newRow("narrower than the margins: End") << 100.f << Keys{End} << 40.f;
    QTest::newRow("narrower than the margins: Home") << 100.f << Keys{Home} << 60.f;
}

void KeyboardDragTest::keysAgainstTheLayout()
{
    QFETCH(float, clientWidth);
    QFETCH(Keys, keys);
    QFETCH(float, leftWidth);
    Window window(clientWidth);
    const fake::Calls before = window.form.calls;

    for (const KeyPress& key : keys)
        window.Press(key);

    QCOMPARE(window.LeftWidth(), leftWidth);
    QCOMPARE(window.BarLeft(), leftWidth);
    QCOMPARE(window.form1.State().LeftWidth, static_cast<std::int16_t>(leftWidth));
    QCOMPARE(window.form1.State().DragX, ui::NoDrag);
    // Grey at the press and button face at the drop, as with the mouse.
    QCOMPARE(window.BarColour(), ui::RestColour);
    QCOMPARE(window.form.calls.colourWrites - before.colourWrites, 2 * static_cast<int>(keys.size()));
}

// While a button is held on the bar the keys change nothing; once it is released they move it again.
void KeyboardDragTest::keysWaitForAMouseDrag()
{
    Window window;
    window.Mouse(MouseEventKind::Down, MouseArgs{forms::LeftButton, 0, 2, 0});
    window.Mouse(MouseEventKind::Move, MouseArgs{forms::LeftButton, 0, 20, 0});
    const fake::Calls before = window.form.calls;

    window.Press(Right);
    window.Press(End);
    window.keys.MoveLeftEdgeTo(window.form1, 100);

    QCOMPARE(window.form.calls.Total(), before.Total());
    QCOMPARE(window.form1.State().DragX, 20);
    QCOMPARE(window.BarColour(), ui::DragColour);
    QCOMPARE(window.BarLeft(), 185.f);

    window.Mouse(MouseEventKind::Up, MouseArgs{forms::LeftButton, 0, 20, 0});
    QCOMPARE(window.LeftWidth(), 185.f);
    window.Press(Right);
    QCOMPARE(window.LeftWidth(), 195.f);
}

void KeyboardDragTest::valueSetIsADropThere_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<float>("leftWidth");
    constexpr double Infinity = std::numeric_limits<double>::infinity();
    QTest::newRow("inside the margins") << 200.0 << 200.f;
    QTest::newRow("a fraction: the layout rounds it") << 150.4 << 150.f;
    QTest::newRow("where it stands") << 165.0 << 165.f;
    QTest::newRow("below the lower margin") << 10.0 << 60.f;
    QTest::newRow("negative") << -500.0 << 60.f;
    QTest::newRow("beyond the upper margin") << 1000.0 << 318.f;
    QTest::newRow("beyond a float's range") << 1e300 << 318.f;
    QTest::newRow("infinite: nothing happens") << Infinity << 165.f;
    QTest::newRow("not a number: nothing happens") << std::numeric_limits<double>::quiet_NaN() << 165.f;
}

void KeyboardDragTest::valueSetIsADropThere()
{
    QFETCH(double, value);
    QFETCH(float, leftWidth);
    Window window;

    window.keys.MoveLeftEdgeTo(window.form1, value);

    QCOMPARE(window.LeftWidth(), leftWidth);
    QCOMPARE(window.BarLeft(), leftWidth);
    QCOMPARE(window.form1.State().DragX, ui::NoDrag);
}

QTEST_APPLESS_MAIN(KeyboardDragTest)
#include "tst_keyboard_drag.moc"

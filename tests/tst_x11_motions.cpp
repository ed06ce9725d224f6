// The drag's motion filter over X events made by hand, with no X server: which motions it
// takes from Qt and what it makes of them, that other input sends motions back through Qt
// until Qt has delivered one, and that it may be stopped from within its own sink.
#include "toolkit/qt_x11_motions.h"

#include <QAbstractEventDispatcher>
#include <QTest>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr std::uint32_t Window = 0x400006;
constexpr std::uint8_t InputOpcode = 131;

enum class Protocol { Core, Input2 };

struct Motion {
    QPointF position;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
};

// An X event as Qt hands it to native event filters, kept in a buffer of its own.
struct XEvent {
    std::vector<std::uint8_t> bytes;
    void* Message() { return bytes.data(); }
};

// A motion at (x, y) in the window's device pixels, with X button bits (1 << n for button n)
// and X modifier bits.
XEvent MakeMotion(Protocol protocol, std::uint32_t window, double x, double y, std::uint32_t buttons,
                  std::uint32_t modifiers, std::uint32_t flags = 0)
{
    XEvent event;
    if (protocol == Protocol::Core) {
        xcb_motion_notify_event_t core{};
        core.response_type = XCB_MOTION_NOTIFY;
        core.event = window;
        core.event_x = static_cast<std::int16_t>(x);
        core.event_y = static_cast<std::int16_t>(y);
        core.state = static_cast<std::uint16_t>(modifiers | (buttons << 7));
        event.bytes.resize(sizeof core);
        std::memcpy(event.bytes.data(), &core, sizeof core);
        return event;
    }
    xcb_input_motion_event_t input{};
    input.response_type = XCB_GE_GENERIC;
    input.extension = InputOpcode;
    input.event_type = XCB_INPUT_MOTION;
    input.event = window;
    input.event_x = static_cast<xcb_input_fp1616_t>(x * 65536);
    input.event_y = static_cast<xcb_input_fp1616_t>(y * 65536);
    input.buttons_len = 1;
    input.flags = flags;
    input.mods.effective = modifiers;
    // The button mask follows the fixed part.
    event.bytes.resize(sizeof input + sizeof buttons);
    std::memcpy(event.bytes.data(), &input, sizeof input);
    std::memcpy(event.bytes.data() + sizeof input, &buttons, sizeof buttons);
    return event;
}

XEvent MakeButtonPress()
{
    xcb_button_press_event_t press{};
    press.response_type = XCB_BUTTON_PRESS;
    press.event = Window;
    press.detail = 3;
    XEvent event;
    event.bytes.resize(sizeof press);
    std::memcpy(event.bytes.data(), &press, sizeof press);
    return event;
}

// What Qt does with an event it reads: true when a filter took it.
bool Filtered(XEvent& event)
{
    qintptr result = 0;
    return QAbstractEventDispatcher::instance()->filterNativeEvent(QByteArrayLiteral("xcb_generic_event_t"),
                                                                   event.Message(), &result);
}

constexpr std::uint32_t Left = 1u << 1, Middle = 1u << 2, Right = 1u << 3, WheelUp = 1u << 4;

} // namespace

Q_DECLARE_METATYPE(Protocol)

class X11MotionsTest : public QObject {
    Q_OBJECT

private slots:
    void takesOnlyWhatNeedsNoKeymap_data();
    void takesOnlyWhatNeedsNoKeymap();
    void otherInputSendsMotionsThroughQtUntilArmed();
    void stoppedFromWithinItsSink();
};

void X11MotionsTest::takesOnlyWhatNeedsNoKeymap_data()
{
    QTest::addColumn<Protocol>("protocol");
    QTest::addColumn<std::uint32_t>("window");
    QTest::addColumn<std::uint32_t>("buttons");
    QTest::addColumn<std::uint32_t>("modifiers");
    QTest::addColumn<std::uint32_t>("flags");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("qtButtons");
    QTest::addColumn<int>("qtModifiers");

    const std::uint32_t none = 0;
    const int noModifier = Qt::NoModifier;
    QTest::newRow("core, left held") << Protocol::Core << Window << Left << none << none << true << int(Qt::LeftButton)
                                     << noModifier;
    QTest::newRow("core, all three held") << Protocol::Core << Window << (Left | Middle | Right) << none << none << true
                                          << int(Qt::LeftButton | Qt::MiddleButton | Qt::RightButton) << noModifier;
    QTest::newRow("core, Shift, Control, Caps Lock and Num Lock")
        << Protocol::Core << Window << Left
        << std::uint32_t{XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2} << none << true
        << int(Qt::LeftButton) << int(Qt::ShiftModifier | Qt::ControlModifier);
    QTest::newRow("core, Alt: left to Qt")
        << Protocol::Core << Window << Left << std::uint32_t{XCB_MOD_MASK_1} << none << false << 0 << 0;
    QTest::newRow("core, Super: left to Qt")
        << Protocol::Core << Window << Left << std::uint32_t{XCB_MOD_MASK_4} << none << false << 0 << 0;
    QTest::newRow("core, a wheel button: left to Qt")
        << Protocol::Core << Window << (Left | WheelUp) << none << none << false << 0 << 0;
    QTest::newRow("core, no button: left to Qt") << Protocol::Core << Window << none << none << none << false << 0 << 0;
    QTest::newRow("core, another window: left to Qt")
        << Protocol::Core << Window + 1 << Left << none << none << false << 0 << 0;
    QTest::newRow("input 2, left held") << Protocol::Input2 << Window << Left << none << none << true
                                        << int(Qt::LeftButton) << noModifier;
    QTest::newRow("input 2, right and Shift")
        << Protocol::Input2 << Window << (Left | Right) << std::uint32_t{XCB_MOD_MASK_SHIFT} << none << true
        << int(Qt::LeftButton | Qt::RightButton) << int(Qt::ShiftModifier);
    QTest::newRow("input 2, emulated from touch: left to Qt")
        << Protocol::Input2 << Window << Left << none << std::uint32_t{XCB_INPUT_POINTER_EVENT_FLAGS_POINTER_EMULATED}
        << false << 0 << 0;
    QTest::newRow("input 2, Alt: left to Qt")
        << Protocol::Input2 << Window << Left << std::uint32_t{XCB_MOD_MASK_1} << none << false << 0 << 0;
    QTest::newRow("input 2, another window: left to Qt")
        << Protocol::Input2 << Window - 1 << Left << none << none << false << 0 << 0;
}

void X11MotionsTest::takesOnlyWhatNeedsNoKeymap()
{
    QFETCH(Protocol, protocol);
    QFETCH(std::uint32_t, window);
    QFETCH(std::uint32_t, buttons);
    QFETCH(std::uint32_t, modifiers);
    QFETCH(std::uint32_t, flags);
    QFETCH(bool, taken);
    QFETCH(int, qtButtons);
    QFETCH(int, qtModifiers);

    std::vector<Motion> seen;
    forms::X11Motions motions([&seen](QPointF position, Qt::MouseButtons held, Qt::KeyboardModifiers pressed) {
        seen.push_back({position, held, pressed});
    });
    motions.Start(Window, InputOpcode);
    // Input 2 positions are fixed point with a fraction; the core protocol's whole pixels.
    const double x = protocol == Protocol::Input2 ? 120.5 : 120;
    XEvent event = MakeMotion(protocol, window, x, 200, buttons, modifiers, flags);
    QCOMPARE(Filtered(event), taken);
    QCOMPARE(seen.size(), taken ? std::size_t{1} : std::size_t{0});
    if (!taken)
        return;
    QCOMPARE(seen[0].position, QPointF(x, 200));
    QCOMPARE(int(seen[0].buttons), qtButtons);
    QCOMPARE(int(seen[0].modifiers), qtModifiers);
}

void X11MotionsTest::otherInputSendsMotionsThroughQtUntilArmed()
{
    int taken = 0;
    forms::X11Motions motions([&taken](QPointF, Qt::MouseButtons, Qt::KeyboardModifiers) { ++taken; });
    XEvent motion = MakeMotion(Protocol::Input2, Window, 10, 10, Left, 0);
    QVERIFY(!Filtered(motion)); // not started
    motions.Start(Window, InputOpcode);
    QVERIFY(Filtered(motion));
    // A press Qt has queued and not yet delivered: the motions behind it wait their turn.
    XEvent press = MakeButtonPress();
    QVERIFY(!Filtered(press));
    QVERIFY(!Filtered(motion));
    QVERIFY(!Filtered(motion));
    motions.Arm();
    QVERIFY(Filtered(motion));
    motions.Stop();
    QVERIFY(!Filtered(motion));
    QCOMPARE(taken, 2);
}

void X11MotionsTest::stoppedFromWithinItsSink()
{
    std::optional<forms::X11Motions> motions;
    int taken = 0;
    motions.emplace([&](QPointF, Qt::MouseButtons, Qt::KeyboardModifiers) {
        ++taken;
        motions->Stop();
    });
    motions->Start(Window, InputOpcode);
    XEvent motion = MakeMotion(Protocol::Core, Window, 10, 10, Left, 0);
    QVERIFY(Filtered(motion));
    QVERIFY(!Filtered(motion));
    QCOMPARE(taken, 1);
}

QTEST_GUILESS_MAIN(X11MotionsTest)
#include "tst_x11_motions.moc"

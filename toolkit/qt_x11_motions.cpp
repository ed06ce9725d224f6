// Which of the server's events are a drag's motions, and what Qt would make of them.
#include "toolkit/qt_x11_motions.h"

#include <QCoreApplication>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <optional>

namespace forms {
namespace {

// The buttons held, where all are ones that Qt names the same way on every server: X's
// first three buttons.
std::optional<Qt::MouseButtons> Buttons(std::uint32_t xMask)
{
    constexpr std::uint32_t First = 1u << 1, Second = 1u << 2, Third = 1u << 3;
    if ((xMask & ~(First | Second | Third)) != 0)
        return std::nullopt;
    Qt::MouseButtons buttons;
    buttons.setFlag(Qt::LeftButton, (xMask & First) != 0);
    buttons.setFlag(Qt::MiddleButton, (xMask & Second) != 0);
    buttons.setFlag(Qt::RightButton, (xMask & Third) != 0);
    return buttons;
}

// The modifiers held, where they are Shift, Control, Caps Lock and Num Lock (Mod2), whose
// meaning needs no keymap; with Alt or any other modifier held, none, and Qt reads the keymap.
std::optional<Qt::KeyboardModifiers> Modifiers(std::uint32_t xMask)
{
    constexpr std::uint32_t Plain = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_2;
    if ((xMask & ~Plain) != 0)
        return std::nullopt;
    Qt::KeyboardModifiers modifiers;
    modifiers.setFlag(Qt::ShiftModifier, (xMask & XCB_MOD_MASK_SHIFT) != 0);
    modifiers.setFlag(Qt::ControlModifier, (xMask & XCB_MOD_MASK_CONTROL) != 0);
    return modifiers;
}

// Whether an event is input that Qt queues for a widget, other than a motion: keys, buttons,
// the pointer's entering and leaving, focus and touch, from X Input 2 or the core protocol.
bool OtherInput(std::uint8_t kind, std::uint16_t inputType)
{
    if (kind == XCB_GE_GENERIC)
        return (inputType >= XCB_INPUT_KEY_PRESS && inputType <= XCB_INPUT_BUTTON_RELEASE) ||
               (inputType >= XCB_INPUT_ENTER && inputType <= XCB_INPUT_FOCUS_OUT) ||
               (inputType >= XCB_INPUT_TOUCH_BEGIN && inputType <= XCB_INPUT_TOUCH_END);
    return kind >= XCB_KEY_PRESS && kind <= XCB_FOCUS_OUT && kind != XCB_MOTION_NOTIFY;
}

} // namespace

void X11Motions::Start(std::uint32_t window, std::uint8_t inputOpcode)
{
    window_ = window;
    inputOpcode_ = inputOpcode;
    armed_ = true;
    if (!started_ && QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->installNativeEventFilter(this);
    started_ = true;
}

void X11Motions::Stop()
{
    // Qt lets a filter go while it filters.
    if (started_ && QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(this);
    started_ = false;
}

bool X11Motions::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const std::uint8_t kind = event->response_type & 0x7F;
    std::optional<Qt::MouseButtons> buttons;
    std::optional<Qt::KeyboardModifiers> modifiers;
    QPointF position;
    const auto* generic = static_cast<const xcb_ge_generic_event_t*>(message);
    const bool inputExtension = kind == XCB_GE_GENERIC && inputOpcode_ != 0 && generic->extension == inputOpcode_;
    if (OtherInput(kind, inputExtension ? generic->event_type : std::uint16_t{0})) {
        armed_ = false;
        return false;
    }
    if (!armed_ || !started_)
        return false;
    if (inputExtension) {
        // Qt selects the X Input 2 pointer events of its windows.
        const auto* motion = static_cast<const xcb_input_motion_event_t*>(message);
        if (motion->event_type != XCB_INPUT_MOTION || motion->event != window_ ||
            (motion->flags & XCB_INPUT_POINTER_EVENT_FLAGS_POINTER_EMULATED) != 0 || motion->buttons_len == 0)
            return false;
        // The button mask follows the event's fixed part.
        buttons = Buttons(*reinterpret_cast<const std::uint32_t*>(motion + 1));
        modifiers = Modifiers(motion->mods.effective);
        position = QPointF(motion->event_x / 65536.0, motion->event_y / 65536.0);
    } else if (kind == XCB_MOTION_NOTIFY) {
        const auto* motion = static_cast<const xcb_motion_notify_event_t*>(message);
        if (motion->event != window_)
            return false;
        buttons = Buttons(static_cast<std::uint32_t>(motion->state >> 7) & 0x3Eu);
        modifiers = Modifiers(motion->state & 0xFFu);
        position = QPointF(motion->event_x, motion->event_y);
    } else {
        return false;
    }
    if (!buttons || !modifiers || *buttons == Qt::NoButton)
        return false;
    sink_(position, *buttons, *modifiers);
    return true;
}

} // namespace forms

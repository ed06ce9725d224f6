// Moving a control that the mouse drags without a mouse, as an operating system's mouse keys
// do: each key, or each value that assistive technology sets, becomes one whole drag of the
// control's own mouse handlers, a left press at X 0, a move to the new X and a release there.
// A service of the toolkit, written toolkit-neutral so that the stand-in toolkit of the tests
// drives the handlers the same way as the Qt one.
#pragma once

#include "toolkit/forms.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

namespace forms {

enum class DragKey { Left, Right, Home, End };
// Shift held with an arrow key makes the fine step.
enum class KeyStep { Coarse, Fine };

inline constexpr Single CoarseKeyStep = 10;
inline constexpr Single FineKeyStep = 1;

// What a screen reader tells of a control moved this way.
inline constexpr std::string_view KeyboardMoveHelp =
    "Vertical bar. Left and Right arrow keys move it 10 pixels, with Shift 1 pixel; "
    "Home and End move it as far as it goes to either side.";

// Where a key moves the control's left edge, as the X of the drag's move: measured from that
// edge, in the form's pixels. Home goes to the client area's left edge, End to its right edge;
// the control's own drop decides where it stays.
constexpr Single KeyDragX(DragKey key, KeyStep step, Single controlLeft, Single clientWidth)
{
    const Single distance = step == KeyStep::Fine ? FineKeyStep : CoarseKeyStep;
    switch (key) {
    case DragKey::Left: return -distance;
    case DragKey::Right: return distance;
    case DragKey::Home: return -controlLeft;
    case DragKey::End: break;
    }
    return static_cast<Single>(double{clientWidth} - double{controlLeft});
}

// The keyboard and value drags of one control. It watches the mouse events that the toolkit
// delivers to the control, so that keys and values wait while a button is held on it.
class KeyboardDrag {
public:
    KeyboardDrag(Form& form, std::string_view control) : form_(form), control_(control) {}

    // Each mouse event the control receives, before its handler runs.
    void Noted(MouseEventKind kind, const MouseArgs& args)
    {
        switch (kind) {
        case MouseEventKind::Down: held_ = static_cast<std::int16_t>(held_ | args.Button); break;
        case MouseEventKind::Move: held_ = args.Button; break;
        case MouseEventKind::Up: held_ = static_cast<std::int16_t>(held_ & ~args.Button); break;
        }
    }
    bool MouseDragging() const { return held_ != 0; }

    void Key(FormEvents& events, DragKey key, KeyStep step)
    {
        if (MouseDragging())
            return;
        Drag(events, KeyDragX(key, step, form_.ControlNamed(control_).Left(), form_.ScaleWidth()));
    }

    // Puts the control's left edge at `left`, as a drop there would.
    void MoveLeftEdgeTo(FormEvents& events, double left)
    {
        if (MouseDragging() || !std::isfinite(left))
            return;
        // Held within the X that a mouse event can carry.
        constexpr double Largest = std::numeric_limits<Single>::max();
        const double x = std::clamp(left - double{form_.ControlNamed(control_).Left()}, -Largest, Largest);
        Drag(events, static_cast<Single>(x));
    }

private:
    void Drag(FormEvents& events, Single x)
    {
        events.Mouse(MouseEventKind::Down, control_, MouseArgs{LeftButton, 0, 0, 0});
        events.Mouse(MouseEventKind::Move, control_, MouseArgs{LeftButton, 0, x, 0});
        events.Mouse(MouseEventKind::Up, control_, MouseArgs{LeftButton, 0, x, 0});
    }

    Form& form_;
    std::string_view control_;
    std::int16_t held_ = 0; // the mouse buttons held on the control
};

} // namespace forms

// The windowing toolkit as the program's logic sees it: a form with controls whose
// geometry is read and set in pixels as 32-bit floats, colours as 32-bit values, and the
// events a form delivers. Nothing here depends on Qt, so the logic and its tests build
// without the widget library.
#pragma once

#include <cstdint>
#include <string_view>

namespace forms {

// Geometry as the toolkit reports it: 32-bit floats, in pixels.
using Single = float;

// What a call that can be refused tells its caller.
enum class Outcome { Done, Refused };

// A colour value: with the top bit set the low byte names a system colour, otherwise the
// value is RGB laid out as 0x00BBGGRR.
struct ColourValue {
    std::uint32_t value = 0;

    static constexpr std::uint32_t SystemFlag = 0x80000000u;

    constexpr bool IsSystem() const { return (value & SystemFlag) != 0; }
    constexpr std::uint8_t SystemIndex() const { return static_cast<std::uint8_t>(value & 0xFFu); }
    constexpr std::uint8_t Red() const { return static_cast<std::uint8_t>(value & 0xFFu); }
    constexpr std::uint8_t Green() const { return static_cast<std::uint8_t>((value >> 8) & 0xFFu); }
    constexpr std::uint8_t Blue() const { return static_cast<std::uint8_t>((value >> 16) & 0xFFu); }
    friend constexpr bool operator==(ColourValue, ColourValue) = default;
};

// The system colours that the program names.
enum class SystemColour : std::uint8_t { WindowText = 8, ButtonFace = 15 };

constexpr ColourValue System(SystemColour colour)
{
    return ColourValue{ColourValue::SystemFlag | static_cast<std::uint32_t>(colour)};
}

// Mouse buttons and modifier keys as the mouse events carry them (16-bit bit masks).
enum MouseButton : std::int16_t { LeftButton = 1, RightButton = 2, MiddleButton = 4 };
enum ShiftMask : std::int16_t { ShiftKey = 1, CtrlKey = 2, AltKey = 4 };

struct MouseArgs {
    std::int16_t Button = 0;
    std::int16_t Shift = 0;
    Single X = 0;
    Single Y = 0;
};

// A child control of a form. Positions are in the form's pixels, measured from the top-left
// corner of its client area.
class Control {
public:
    virtual Single Left() const = 0;
    virtual Single Top() const = 0;
    virtual Single Width() const = 0;
    virtual Single Height() const = 0;
    // All four at once; a negative width or height is refused and changes nothing.
    virtual Outcome Move(Single left, Single top, Single width, Single height) = 0;
    // Refused like Move for a negative width.
    virtual Outcome SetWidth(Single width) = 0;
    virtual void SetBackColor(ColourValue colour) = 0;

protected:
    ~Control() = default;
};

// A top-level window as its handlers reach it.
class Form {
public:
    // The client area's size in pixels, including the part under a docked control.
    virtual Single ScaleWidth() const = 0;
    virtual Single ScaleHeight() const = 0;
    // Looks up a child control by its name in the form's definition; it exists for the form's life.
    virtual Control& ControlNamed(std::string_view name) = 0;
    // Asks for the form to be destroyed once the running handler has returned; no further
    // event of the form is delivered after the request.
    virtual void Unload() = 0;

protected:
    ~Form() = default;
};

enum class MouseEventKind { Down, Move, Up };

// The events a form delivers to its handlers, one at a time on the GUI thread.
class FormEvents {
public:
    virtual void Load() = 0;
    virtual void Resize() = 0;
    virtual void Mouse(MouseEventKind kind, std::string_view control, const MouseArgs& args) = 0;
    virtual void MenuClick(std::string_view menu, std::int16_t index) = 0;

protected:
    ~FormEvents() = default;
};

} // namespace forms

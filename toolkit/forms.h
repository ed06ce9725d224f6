// The windowing toolkit as the program's logic sees it: a form with controls whose
// geometry is read and set in pixels as 32-bit floats, colours as 32-bit values, and the
// events a form delivers. Nothing here depends on Qt, so the logic and its tests build
// without the widget library.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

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

// ---- Window definitions: fixed data that the toolkit turns into a live window. ----

struct TwipRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

constexpr int TwipsPerPixel = 15; // at 96 dots per inch

enum class ControlKind { PictureBox, ListBox };
enum class Align { None, Bottom };
enum class BorderStyle { None, FixedSingle };
enum class ScaleMode { Twip = 1, Pixel = 3 };
enum class MousePointer { Default = 0, Custom = 99 };
enum class IntegralHeight { TrimToRows, Exact };

// A two-colour cursor drawn as text rows: '#' black, 'o' white, '.' transparent.
struct CursorPicture {
    int size = 0;
    int hotX = 0;
    int hotY = 0;
    std::span<const std::string_view> rows;
};

// One image of an icon drawn as text rows, one character a pixel; each character indexes
// the standard 16-colour palette ('0'-'9', 'a'-'f') or is '.' for transparent.
struct IconImage {
    int size = 0;
    std::span<const std::string_view> rows;
};

// The standard 16-colour palette that icon pixels index, as 0x00RRGGBB.
inline constexpr std::array<std::uint32_t, 16> StandardPalette = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// The palette index an icon pixel names, or none for a transparent one.
constexpr std::optional<std::size_t> PaletteIndex(char pixel)
{
    if (pixel >= '0' && pixel <= '9')
        return static_cast<std::size_t>(pixel - '0');
    if (pixel >= 'a' && pixel <= 'f')
        return static_cast<std::size_t>(pixel - 'a' + 10);
    return std::nullopt;
}

// An icon image's pixels as 0xAARRGGBB, row by row from the top; transparent pixels are 0.
inline std::vector<std::uint32_t> ArgbPixels(const IconImage& image)
{
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(image.size * image.size));
    for (const std::string_view row : image.rows)
        for (const char pixel : row.substr(0, static_cast<std::size_t>(image.size))) {
            const auto index = PaletteIndex(pixel);
            pixels.push_back(index ? 0xFF000000u | StandardPalette[*index] : 0u);
        }
    return pixels;
}

// What assistive technology is told a control is, beyond its name.
enum class AccessibleRole { Default, Separator, StatusBar };

struct ControlDefinition {
    std::string_view name;
    ControlKind kind = ControlKind::PictureBox;
    TwipRect rect;
    int tabIndex = 0;
    Align align = Align::None;
    BorderStyle border = BorderStyle::FixedSingle;
    IntegralHeight integralHeight = IntegralHeight::TrimToRows;
    ColourValue foreColor = System(SystemColour::WindowText);
    MousePointer pointer = MousePointer::Default;
    const CursorPicture* mouseIcon = nullptr;
    bool handlesMouse = false;
    // What a screen reader says the control is. A separator reports as its value the width
    // of the control named by valueFrom.
    std::string_view accessibleName = {};
    AccessibleRole accessibleRole = AccessibleRole::Default;
    std::string_view valueFrom = {};
};

struct MenuItemDefinition {
    std::string_view name;
    std::int16_t index = 0;
    std::string_view caption;
};

struct FormDefinition {
    std::string_view name;
    std::string_view caption;
    // The client area: its top-left corner on the screen and its size.
    TwipRect client;
    std::span<const IconImage> icon;
    // Front to back: the first control lies in front of all the others.
    std::span<const ControlDefinition> controls;
    std::span<const MenuItemDefinition> menu;
};

} // namespace forms

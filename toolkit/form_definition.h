// The vocabulary of window definitions: the fixed data, in twips and named settings, from
// which the toolkit builds a live window. Toolkit-neutral, like the operations it goes with.
#pragma once

#include "toolkit/forms.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace forms {

struct TwipRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

constexpr int TwipsPerPixel = 15; // at 96 dots per inch

// A list box takes exactly the height it is given, never trimmed to whole rows, as Qt's list
// views do; every position and size is read and set in pixels; nothing is drawn in a control's
// foreground colour. So no definition carries a row trimming, a scale mode or a foreground colour.
enum class ControlKind { PictureBox, ListBox };
enum class Align { None, Bottom };
enum class BorderStyle { None, FixedSingle };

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

// What assistive technology is told a control is, beyond its name. A splitter's bar is a split
// pane, the role whose value screen readers take for the divider's place and speak with its name
// (Orca speaks a separator's name or its value, never both, and for a new value only the role).
enum class AccessibleRole { Default, SplitPane, StatusBar };

// A bar that shares the client area's width between the controls beside it. Its mouse events
// reach the form's handlers, and it moves from the keyboard too: it is a tab stop that the mouse
// does not focus, whose keys, like a value that assistive technology sets, become whole drags of
// its mouse handlers (toolkit/keyboard_drag.h). Its value is the width of the control it sizes,
// which its drops keep `margin` pixels from either edge of the client area, and each drop is
// announced through the bar with the width it leaves. Over the bar the pointer takes its cursor.
struct SplitterDefinition {
    std::string_view sizes;
    int margin = 0;
    const CursorPicture* cursor = nullptr;
};

struct ControlDefinition {
    std::string_view name;
    ControlKind kind = ControlKind::PictureBox;
    TwipRect rect;
    // Tab takes the focus through the controls that take it by rising index.
    int tabIndex = 0;
    Align align = Align::None;
    BorderStyle border = BorderStyle::FixedSingle;
    // What a screen reader says the control is.
    std::string_view accessibleName = {};
    AccessibleRole accessibleRole = AccessibleRole::Default;
    std::optional<SplitterDefinition> splitter = {};
};

struct MenuItemDefinition {
    std::string_view name;
    std::int16_t index = 0;
    std::string_view caption;
};

struct FormDefinition {
    // The window's object name, as each control's name is its widget's.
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

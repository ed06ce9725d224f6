// The window as it opens, in pixels, from which the tests and probes work out what they
// expect: the client area, the strip's height and the left list's width as the window's
// definition gives them, and where the first layout puts the panes. Read from the definition so
// that one place holds them; tst_pane_layout pins the numbers themselves.
#pragma once

#include "toolkit/form_definition.h"
#include "ui/form1.h"
#include "ui/form1_definition.h"

#include <algorithm>
#include <string_view>

namespace opening {

// Every size in the definition is a whole number of pixels.
constexpr int Pixels(int twips)
{
    return twips / forms::TwipsPerPixel;
}

inline const forms::TwipRect& DefinedRect(std::string_view control)
{
    const auto controls = ui::Form1Definition().controls;
    return std::find_if(controls.begin(), controls.end(), [&](const auto& c) { return c.name == control; })->rect;
}

// The client area's top-left corner on the screen, and its size. Functions rather than
// variables: Clang does not keep the order in which inline variables that use one another are
// initialized.
inline int ClientX()
{
    return Pixels(ui::Form1Definition().client.left);
}
inline int ClientY()
{
    return Pixels(ui::Form1Definition().client.top);
}
inline int ClientWidth()
{
    return Pixels(ui::Form1Definition().client.width);
}
inline int ClientHeight()
{
    return Pixels(ui::Form1Definition().client.height);
}

inline int StripHeight()
{
    return Pixels(DefinedRect(ui::Sbar).height);
}
inline int LeftWidth()
{
    return Pixels(DefinedRect(ui::lstpers).width);
}

// The first layout: both lists and the bar from one pixel below the client area's top to one
// pixel above the strip, the bar right after the left list, the right list to the right edge.
inline constexpr int PaneTop = 1;
inline int PaneHeight()
{
    return ClientHeight() - StripHeight() - 2;
}
inline int RightLeft()
{
    return LeftWidth() + ui::BarWidth;
}
inline int RightWidth()
{
    return ClientWidth() - RightLeft();
}

} // namespace opening

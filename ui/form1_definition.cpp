#include "ui/form1_definition.h"

#include "ui/form1.h"

#include <array>

namespace ui {
namespace {

using forms::AccessibleRole;
using forms::Align;
using forms::BorderStyle;
using forms::ControlKind;
using forms::SplitterDefinition;

// A vertical bar crossed by a double-headed arrow, black outlined in white; the hot spot
// (15, 15) lies on the crossing.
constexpr std::array<std::string_view, 32> SplitCursorRows = {
    "................................", // 00
    "................................", // 01
    "................................", // 02
    "................................", // 03
    "................................", // 04
    "................................", // 05
    "................................", // 06
    "................................", // 07
    "..............oooo..............", // 08
    "..............o##o..............", // 09
    "..............o##o..............", // 10
    "..............o##o..............", // 11
    "..........o...o##o...o..........", // 12
    ".........o#o..o##o..o#o.........", // 13
    "........o##oooo##oooo##o........", // 14
    ".......o################o.......", // 15
    "........o##oooo##oooo##o........", // 16
    ".........o#o..o##o..o#o.........", // 17
    "..........o...o##o...o..........", // 18
    "..............o##o..............", // 19
    "..............o##o..............", // 20
    "..............o##o..............", // 21
    "..............oooo..............", // 22
    "................................", // 23
    "................................", // 24
    "................................", // 25
    "................................", // 26
    "................................", // 27
    "................................", // 28
    "................................", // 29
    "................................", // 30
    "................................", // 31
};

constexpr forms::CursorPicture SplitCursorPicture{32, 15, 15, SplitCursorRows};

// The window icon in the standard 16-colour palette: 'c' blue, '5' dark magenta,
// 'f' white, '8' dark grey, '7' light grey, '.' transparent. A blue wedge with its tip at
// the top-left corner and its wings at the middles of the right and bottom edges.
constexpr std::array<std::string_view, 32> Icon32Rows = {
    "5...............................", ".55.............................", "85f55...........................",
    "885ff55.........................", ".85ccff55.......................", ".885cccff55.....................",
    "..85cccccff55...................", "..885ccccccff55.................", "...85ccccccccff55...............",
    "...885cccccccccff55.............", "....85cccccccccccff55...........", "....885ccccccccccccff55.........",
    ".....85ccccccccccccccff55.......", ".....885cccccccccccccccff55.....", "......85cccccccccccccccccff55...",
    "......885ccccccccccccccccccff55.", ".......85cccccccccccccccccccc55.", ".......885cccccccccccccccccc588.",
    "........85cccccccccccccccc558...", "........885ccccccccccccc5588....", ".........85cccccccccccc588......",
    ".........885cccccccccc58........", "..........85ccccccccc5..........", "..........885ccccccc5...........",
    "...........85cccccc5............", "...........885ccccc5............", "............85cccc5.............",
    "............885ccc5.............", ".............85cc5..............", ".............8855...............",
    "..............855...............", "..............88................",
};

constexpr std::array<std::string_view, 16> Icon16Rows = {
    "5...............", ".55.............", "85f55...........", "885ff55.........",
    ".8577ff55.......", ".885c77ff55.....", "..85ccc77ff55...", "..885cccc77ff55.",
    "...85cccccc7755.", "...885cccccc588.", "....85ccccc58...", "....885ccc5.....",
    ".....85cc5......", ".....8855.......", "......855.......", "......88........",
};

constexpr std::array<forms::IconImage, 2> IconImages = {{
    {32, Icon32Rows},
    {16, Icon16Rows},
}};

// Front to back. Rectangles are in twips: left, top, width, height. The bar sizes the left list.
constexpr std::array<forms::ControlDefinition, 4> Controls = {{
    {.name = Sbar,
     .kind = ControlKind::PictureBox,
     .rect = {0, 5640, 5670, 315},
     .tabIndex = 3,
     .align = Align::Bottom,
     .accessibleName = "Status strip",
     .accessibleRole = AccessibleRole::StatusBar},
    {.name = Splitter,
     .kind = ControlKind::PictureBox,
     .rect = {2760, 540, 135, 4215},
     .tabIndex = 2,
     .border = BorderStyle::None,
     .accessibleName = "Splitter",
     .accessibleRole = AccessibleRole::SplitPane,
     .splitter =
         SplitterDefinition{.sizes = lstpers, .margin = static_cast<int>(DropMargin), .cursor = &SplitCursorPicture}},
    {.name = lstTel,
     .kind = ControlKind::ListBox,
     .rect = {3180, 120, 2235, 4350},
     .tabIndex = 1,
     .accessibleName = "Right list"},
    {.name = lstpers,
     .kind = ControlKind::ListBox,
     .rect = {60, 180, 2475, 4935},
     .tabIndex = 0,
     .accessibleName = "Left list"},
}};

constexpr std::array<forms::MenuItemDefinition, 1> Menu = {{
    {mnuBar, ExitIndex, "&Exit"},
}};

constexpr forms::FormDefinition Form1Design{
    .name = "Form1",
    .caption = "Form1",
    .client = {1170, 2295, 5670, 5955},
    .icon = IconImages,
    .controls = Controls,
    .menu = Menu,
};

} // namespace

const forms::FormDefinition& Form1Definition()
{
    return Form1Design;
}
const forms::CursorPicture& SplitCursor()
{
    return SplitCursorPicture;
}
std::span<const forms::IconImage> Form1Icon()
{
    return IconImages;
}

} // namespace ui

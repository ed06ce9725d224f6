// The design of the program's one window: its caption, client area, controls, menu and
// pictures, kept as data in one place for the toolkit to build the live window from.
#pragma once

#include "toolkit/form_definition.h"

namespace ui {

// Names of the window's controls and menu, as the handlers reach them.
inline constexpr std::string_view Sbar = "Sbar";
inline constexpr std::string_view Splitter = "Splitter";
inline constexpr std::string_view lstTel = "lstTel";
inline constexpr std::string_view lstpers = "lstpers";
inline constexpr std::string_view mnuBar = "mnuBar";
inline constexpr std::int16_t ExitIndex = 100;

const forms::FormDefinition& Form1Definition();

// The split cursor shown over the bar, and the two images of the window icon.
const forms::CursorPicture& SplitCursor();
std::span<const forms::IconImage> Form1Icon();

} // namespace ui

// Conversions between the form's values and Qt's: twips and float geometry to whole display
// pixels, colour values to QColor, icon and cursor pictures to QIcon and QCursor, and Qt's
// mouse buttons and modifiers to the masks the mouse events carry, and keys to keyboard drags.
#pragma once

#include "toolkit/form_definition.h"
#include "toolkit/keyboard_drag.h"

#include <QColor>
#include <QCursor>
#include <QIcon>
#include <QPalette>

#include <cstdint>
#include <optional>
#include <span>

namespace forms {

// A coordinate shown on the display: the nearest whole pixel, kept far inside Qt's range.
int ToDisplayPixel(double value);
Single TwipsToPixels(int twips);

QIcon MakeIcon(std::span<const IconImage> images);

// The whole factor by which a cursor picture is scaled on a display of this pixel ratio.
int CursorScale(qreal devicePixelRatio);
QCursor MakeCursor(const CursorPicture& picture, int scale);

// A system colour resolves through the palette of the control it is set on.
QColor ResolveColour(ColourValue colour, const QPalette& palette);

std::int16_t ButtonMask(Qt::MouseButtons buttons);
std::int16_t ShiftState(Qt::KeyboardModifiers modifiers);

struct DragKeyPress {
    DragKey key;
    KeyStep step;
};
// The key as a keyboard drag; none for any other key, or with Ctrl, Alt or Meta held.
std::optional<DragKeyPress> DragKeyOf(int key, Qt::KeyboardModifiers modifiers);

} // namespace forms

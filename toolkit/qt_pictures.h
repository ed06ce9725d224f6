// The window's pictures, drawn as text rows in its definition, as Qt's: the window icon, and a
// cursor scaled by whole factors so that it stays sharp on a scaled display.
#pragma once

#include "toolkit/form_definition.h"

#include <QCursor>
#include <QIcon>

#include <span>

namespace forms {

QIcon MakeIcon(std::span<const IconImage> images);

// The whole factor by which a cursor picture is scaled on a display of this pixel ratio.
int CursorScale(qreal devicePixelRatio);

// How a platform of Qt's shows a cursor pixmap. X11 (and the offscreen platform) shows its
// pixels as they are and counts the hot spot in them, whatever the pixmap's pixel ratio.
// Wayland hands the compositor the pixmap's ratio as the buffer's scale and counts the hot spot
// in logical pixels, as the compositor does. Qt documents neither; the end-to-end tests read the
// cursor the X server and the compositor show, and fail if either changes.
enum class CursorPixels { AsTheyAre, ScaledByTheirRatio };
CursorPixels CursorPixelsOf(const QString& platformName);

// The picture with each of its pixels a square of `scale` device pixels. A pixmap, not bitmaps:
// Qt's Wayland platform shows a cursor made of bitmaps not at all before Qt 6.8, and after
// only at scale 1.
QCursor MakeCursor(const CursorPicture& picture, int scale, CursorPixels pixels);

} // namespace forms

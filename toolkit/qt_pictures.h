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
QCursor MakeCursor(const CursorPicture& picture, int scale);

} // namespace forms

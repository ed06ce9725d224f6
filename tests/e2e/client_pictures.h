// The pictures of the client area that the end-to-end tests expect on any platform, at scale 1:
// the freshly opened window checked against the opening layout, and from its picture, the
// panes laid out at another width and the window during a drag.
#pragma once

#include <QImage>
#include <QString>

namespace e2e {

// The bar's colour from a left press to the drop.
inline constexpr QRgb MidGrey = qRgb(128, 128, 128);
// The bar's colour at rest, before the first drag and after each drop.
QRgb ButtonFace();

// Checks a picture of the client area against the layout of a freshly opened window: the
// left list in columns 0-164, the bar in 165-167 in `bar`, the right list in 168-377, all in
// rows 1-374, with rows 0 and 375 free and the strip's border on rows 376 and 396. Empty if it
// matches, else where it does not.
QString CheckFirstShowLayout(const QImage& client, QRgb bar);

// The client area `width` wide as the layout draws it with a left list `leftWidth` wide and
// the bar in `bar`, made from the picture of the freshly opened window.
QImage LaidOut(const QImage& firstShow, int width, int leftWidth, QRgb bar);

// The freshly opened window during a drag: the mid-grey bar at `barLeft` in front of the
// lists, which have not moved, and only the window's background where the bar stood.
QImage Dragging(const QImage& firstShow, int barLeft);

// The split cursor's picture as the window's definition draws it, each pixel a square of
// `factor` device pixels: black, white, and transparent black.
QImage SplitCursorPicture(int factor);

} // namespace e2e

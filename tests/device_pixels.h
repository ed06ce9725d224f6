// The window's picture in device pixels at a display scale, checked against its layout in
// logical pixels: where each control falls, every side of a frame on its control's edge, and
// panes that meet with no gap. Shared by the display-scale tests, which grab the window
// in-process, and the end-to-end tests, which read it from the compositor's screen.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <cmath>

namespace device_pixels {

// The device pixel on which a logical coordinate of the window falls, as Qt fills and clips
// a widget: the nearest, a half going up.
inline int Edge(int logical, qreal scale)
{
    return qRound(logical * scale);
}

// A control's rectangle, in the window's logical pixels, in the window's device pixels.
inline QRect Rect(const QRect& logical, qreal scale)
{
    const QPoint topLeft(Edge(logical.left(), scale), Edge(logical.top(), scale));
    const QPoint end(Edge(logical.left() + logical.width(), scale), Edge(logical.top() + logical.height(), scale));
    return QRect(topLeft, end - QPoint(1, 1));
}

inline QString Colour(QRgb colour)
{
    return QStringLiteral("%1").arg(colour & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
}

// Where the sides of a control's frame of `lines` lines are wrong in the window's picture, the
// first wrong line of device pixels of each side counted from the edge; empty if none is. From
// the control's outermost device pixel inward, each side shows each line of the frame as one
// line of device pixels, of one colour along the whole side and unlike both the control's
// contents and `behind`, what lies behind the control, and then the contents.
inline QString FrameSidesWrong(const QImage& window, const QString& name, const QRect& control, int lines, QRgb behind,
                               qreal scale)
{
    enum class Side { Left, Top, Right, Bottom };
    const QRect device = Rect(control, scale);
    const QRgb contents = window.pixel(device.center());
    QString wrong;
    for (const Side side : {Side::Left, Side::Top, Side::Right, Side::Bottom}) {
        const bool vertical = side == Side::Left || side == Side::Right;
        const bool far = side == Side::Right || side == Side::Bottom;
        const int length = vertical ? device.height() : device.width();
        for (int k = 0; k <= lines; ++k) {
            const int across = vertical ? (far ? device.right() - k : device.left() + k)
                                        : (far ? device.bottom() - k : device.top() + k);
            const auto at = [&](int along) {
                return vertical ? QPoint(across, device.top() + along) : QPoint(device.left() + along, across);
            };
            // Along the side, leaving out the corners.
            const QRgb line = window.pixel(at(lines + 1));
            const bool lineWanted = k < lines;
            bool right = lineWanted ? line != contents && line != behind : line == contents;
            for (int along = lines + 1; right && along < length - lines - 1; ++along)
                right = window.pixel(at(along)) == line;
            if (!right) {
                static const char* const names[] = {"left", "top", "right", "bottom"};
                wrong += QStringLiteral("%1 %2 side, %3 in: %4 at (%5, %6); ")
                             .arg(name, QLatin1String(names[static_cast<int>(side)]))
                             .arg(k)
                             .arg(Colour(line))
                             .arg(at(lines + 1).x())
                             .arg(at(lines + 1).y());
                break;
            }
        }
    }
    return wrong;
}

// Along a row through the panes, in device pixels: the bar a solid band from the device pixel
// where the left list ends to the one where the right list begins, as wide as the scale's share
// of its 3 logical pixels, rounded as every edge is, and nothing of its colour or of `behind`,
// what lies behind the panes, elsewhere from the window's left edge to its right edge (the bar's
// colour at rest may be the window's). The panes' rectangles are the window's logical pixels.
// Empty if so.
inline QString PanesMeet(const QImage& window, const QRect& leftList, const QRect& bar, const QRect& rightList,
                         QRgb behind, qreal scale)
{
    const QRect left = Rect(leftList, scale);
    const QRect middle = Rect(bar, scale);
    const QRect right = Rect(rightList, scale);
    const QRgb barColour = window.pixel(middle.center());
    const int y = middle.center().y();
    QString wrong;
    if (left.left() != 0 || middle.left() != left.right() + 1 || right.left() != middle.right() + 1 ||
        right.right() != window.width() - 1 || std::abs(middle.width() - bar.width() * scale) >= 1)
        wrong += QStringLiteral("device columns: left list %1-%2, bar %3-%4, right list %5-%6 of %7; ")
                     .arg(left.left())
                     .arg(left.right())
                     .arg(middle.left())
                     .arg(middle.right())
                     .arg(right.left())
                     .arg(right.right())
                     .arg(window.width());
    for (int x = 0; x < window.width(); ++x) {
        const QRgb shown = window.pixel(x, y);
        const bool inBar = x >= middle.left() && x <= middle.right();
        if ((!inBar && shown == behind) || inBar != (shown == barColour)) {
            wrong += QStringLiteral("row %1:").arg(y);
            for (int from = 0, to = 1; from < window.width(); from = to++) {
                while (to < window.width() && window.pixel(to, y) == window.pixel(from, y))
                    ++to;
                wrong += QStringLiteral(" %1 %2-%3").arg(Colour(window.pixel(from, y))).arg(from).arg(to - 1);
            }
            break;
        }
    }
    return wrong;
}

} // namespace device_pixels

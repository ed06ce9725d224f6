// Qt paints a widget from its logical origin times the display scale, which at a fractional
// scale falls between device pixels, but fills and clips it on whole device pixels, each edge
// rounded to the nearest. A style's frame follows the painting origin, not the clip: Fusion
// strokes its outline centred on the boundary between two logical pixels, so a side's device
// pixels can lie wholly under a list's viewport or outside the list; qDrawWinPanel rounds the
// frame's device origin and height apart, so its far line can fall a pixel beyond the clip.
// Here the style draws the frame at scale 1, and each of its pixels is laid on the device
// pixels counted from the control's rounded edges. This is how Qt 6 paints, not what its
// documentation promises: tst_display_scales checks every side of every frame on the screen
// at each scale, and fails if Qt paints otherwise.
#include "toolkit/qt_frame_style.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>
#include <cmath>
#include <utility>

namespace forms {
namespace {

// Where the painter's pixels are already the device's, the style draws as it always does.
bool OnDevicePixels(const QTransform& toDevice)
{
    return toDevice.type() <= QTransform::TxTranslate && toDevice.dx() == std::round(toDevice.dx()) &&
           toDevice.dy() == std::round(toDevice.dy());
}

// A pixel of the frame at scale 1, `at` of `size` across, laid on a side `extent` device
// pixels long: the frame's lines, `lines` on each side, keep one device pixel each from the
// edge, and the middle pixel stretches across the rest. Returns the first device pixel and the count.
std::pair<int, int> DeviceSpan(int at, int size, int lines, int extent)
{
    if (at < lines)
        return {at, 1};
    if (at > lines)
        return {extent - (size - at), 1};
    return {lines, extent - 2 * lines};
}

} // namespace

FrameStyle::FrameStyle() : QProxyStyle(QApplication::style()->name()) {}

void FrameStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    const QTransform toDevice = painter->deviceTransform();
    if (element != CE_ShapedFrame || frame == nullptr || toDevice.type() > QTransform::TxScale ||
        OnDevicePixels(toDevice)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    DrawOnDevicePixels(*frame, *painter, widget);
}

void FrameStyle::DrawOnDevicePixels(const QStyleOptionFrame& frame, QPainter& painter, const QWidget* widget) const
{
    const QRect& rect = frame.rect;
    const QRect contents = subElementRect(SE_ShapedFrameContents, &frame, widget);
    const int lines = std::max({contents.left() - rect.left(), contents.top() - rect.top(),
                                rect.right() - contents.right(), rect.bottom() - contents.bottom(), 0});
    if (lines == 0) {
        QProxyStyle::drawControl(CE_ShapedFrame, &frame, &painter, widget);
        return;
    }

    // The frame at scale 1, just large enough for its corners and a pixel of each side between them.
    const int size = 2 * lines + 1;
    QImage plain(size, size, QImage::Format_ARGB32_Premultiplied);
    plain.fill(Qt::transparent);
    {
        QPainter plainPainter(&plain);
        QStyleOptionFrame small = frame;
        small.rect = plain.rect();
        QProxyStyle::drawControl(CE_ShapedFrame, &small, &plainPainter, widget);
    }

    // The device pixels that Qt fills and clips for the frame's rectangle.
    const QTransform toDevice = painter.deviceTransform();
    const QRectF exact = toDevice.mapRect(QRectF(rect));
    const QRect device(exact.topLeft().toPoint(), exact.bottomRight().toPoint() - QPoint(1, 1));

    painter.save();
    painter.setWorldTransform(toDevice.inverted() * painter.worldTransform());
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The contents may begin a device pixel inside the frame's lines; that pixel shows the
    // contents' background, as it does at scale 1, not what lies behind the control.
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(widget)) {
        const QWidget* viewport = area->viewport();
        painter.fillRect(device.adjusted(lines, lines, -lines, -lines),
                         viewport->palette().brush(viewport->backgroundRole()));
    }
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const QColor colour = plain.pixelColor(x, y);
            const auto [left, width] = DeviceSpan(x, size, lines, device.width());
            const auto [top, height] = DeviceSpan(y, size, lines, device.height());
            if (colour.alpha() != 0 && width > 0 && height > 0)
                painter.fillRect(QRect(device.left() + left, device.top() + top, width, height), colour);
        }
    painter.restore();
}

} // namespace forms

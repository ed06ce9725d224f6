// The icon's and the cursor's pixels, from their text rows.
#include "toolkit/qt_pictures.h"

#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <vector>

namespace forms {
QIcon MakeIcon(std::span<const IconImage> images)
{
    QIcon icon;
    for (const IconImage& image : images) {
        const std::vector<std::uint32_t> argb = ArgbPixels(image);
        // Copied, since argb goes at the end of the loop.
        const QImage pixels =
            QImage(reinterpret_cast<const uchar*>(argb.data()), image.size, image.size, QImage::Format_ARGB32).copy();
        icon.addPixmap(QPixmap::fromImage(pixels));
    }
    return icon;
}

// The cursor's pixels are device pixels, so on a scaled display each pixel of the picture
// becomes a square of whole-factor size: the cursor stays sharp, and the hot spot stays on
// the top-left of its pixel's square. A fractional scale takes the whole factor below it.
int CursorScale(qreal devicePixelRatio)
{
    return std::max(1, static_cast<int>(std::floor(devicePixelRatio)));
}

CursorPixels CursorPixelsOf(const QString& platformName)
{
    return platformName.startsWith(QLatin1String("wayland")) ? CursorPixels::ScaledByTheirRatio
                                                             : CursorPixels::AsTheyAre;
}

QCursor MakeCursor(const CursorPicture& picture, int scale, CursorPixels pixels)
{
    const int side = picture.size * scale;
    QImage image(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const char pixel = picture.rows[static_cast<std::size_t>(y / scale)][static_cast<std::size_t>(x / scale)];
            image.setPixel(x, y, pixel == '#' ? 0xff000000u : pixel == 'o' ? 0xffffffffu : 0u);
        }
    QPixmap pixmap = QPixmap::fromImage(image);
    if (pixels == CursorPixels::AsTheyAre)
        return QCursor(pixmap, picture.hotX * scale, picture.hotY * scale);
    pixmap.setDevicePixelRatio(scale);
    return QCursor(pixmap, picture.hotX, picture.hotY);
}

} // namespace forms

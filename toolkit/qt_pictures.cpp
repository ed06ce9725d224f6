// The icon's and the cursor's pixels, from their text rows.
#include "toolkit/qt_pictures.h"

#include <QBitmap>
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

QCursor MakeCursor(const CursorPicture& picture, int scale)
{
    // Monochrome cursor: a set bit in both bitmap and mask is black, a set mask bit alone white.
    const int side = picture.size * scale;
    const int stride = (side + 7) / 8;
    std::vector<uchar> shape(static_cast<std::size_t>(stride * side));
    std::vector<uchar> mask(shape.size());
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const char pixel = picture.rows[static_cast<std::size_t>(y / scale)][static_cast<std::size_t>(x / scale)];
            const auto byte = static_cast<std::size_t>(y * stride + x / 8);
            const auto bit = static_cast<uchar>(1u << (x % 8));
            if (pixel == '#')
                shape[byte] |= bit;
            if (pixel != '.')
                mask[byte] |= bit;
        }
    const QSize size(side, side);
    return QCursor(QBitmap::fromData(size, shape.data(), QImage::Format_MonoLSB),
                   QBitmap::fromData(size, mask.data(), QImage::Format_MonoLSB), picture.hotX * scale,
                   picture.hotY * scale);
}

} // namespace forms

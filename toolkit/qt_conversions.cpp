// Conversions between the form's values and Qt's.
#include "toolkit/qt_conversions.h"

#include <QBitmap>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <vector>

namespace forms {
namespace {

// Far beyond any screen, well inside Qt's coordinate range.
constexpr double DisplayLimit = 1 << 24;

char PixelAt(std::span<const std::string_view> rows, int x, int y)
{
    return rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
}

} // namespace

int ToDisplayPixel(double value)
{
    return static_cast<int>(std::lround(std::clamp(value, -DisplayLimit, DisplayLimit)));
}

Single TwipsToPixels(int twips)
{
    return static_cast<Single>(twips) / TwipsPerPixel;
}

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
            const char pixel = PixelAt(picture.rows, x / scale, y / scale);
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

QColor ResolveColour(ColourValue colour, const QPalette& palette)
{
    if (!colour.IsSystem())
        return QColor(colour.Red(), colour.Green(), colour.Blue());
    switch (static_cast<SystemColour>(colour.SystemIndex())) {
    case SystemColour::WindowText: return palette.color(QPalette::WindowText);
    case SystemColour::ButtonFace: break;
    }
    return palette.color(QPalette::Button);
}

std::int16_t ButtonMask(Qt::MouseButtons buttons)
{
    return static_cast<std::int16_t>((buttons & Qt::LeftButton ? LeftButton : 0) |
                                     (buttons & Qt::RightButton ? RightButton : 0) |
                                     (buttons & Qt::MiddleButton ? MiddleButton : 0));
}

std::int16_t ShiftState(Qt::KeyboardModifiers modifiers)
{
    return static_cast<std::int16_t>((modifiers & Qt::ShiftModifier ? ShiftKey : 0) |
                                     (modifiers & Qt::ControlModifier ? CtrlKey : 0) |
                                     (modifiers & Qt::AltModifier ? AltKey : 0));
}

std::optional<DragKeyPress> DragKeyOf(int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    const KeyStep step = modifiers & Qt::ShiftModifier ? KeyStep::Fine : KeyStep::Coarse;
    switch (key) {
    case Qt::Key_Left: return DragKeyPress{DragKey::Left, step};
    case Qt::Key_Right: return DragKeyPress{DragKey::Right, step};
    case Qt::Key_Home: return DragKeyPress{DragKey::Home, step};
    case Qt::Key_End: return DragKeyPress{DragKey::End, step};
    default: return std::nullopt;
    }
}

} // namespace forms

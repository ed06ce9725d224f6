#include "desktop/icon_files.h"

#include <stdexcept>

namespace desktop {
namespace {

constexpr std::uint16_t IconType = 1;
constexpr std::uint8_t ColourCount = 16;
constexpr std::uint16_t BitsPerPixel = 4;
constexpr std::uint32_t BitmapHeaderSize = 40;
constexpr std::size_t IcoHeaderSize = 6;
constexpr std::size_t IcoEntrySize = 16;

void Put16(Bytes& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFFu));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(Bytes& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFFu));
}

// Rows of a Windows bitmap are padded to whole 32-bit words.
std::size_t RowBytes(int width, int bitsPerPixel)
{
    return static_cast<std::size_t>((width * bitsPerPixel + 31) / 32 * 4);
}

std::optional<std::size_t> PixelIndex(const forms::IconImage& image, int x, int y)
{
    return forms::PaletteIndex(image.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
}

// The icon formats hold a size of 256 as 0 in one byte; this program's images are smaller.
std::uint8_t SizeByte(const forms::IconImage& image)
{
    if (image.size <= 0 || image.size > 255)
        throw std::invalid_argument("icon image size out of range");
    return static_cast<std::uint8_t>(image.size);
}

// The fields that an .ico entry and a group entry share, up to the image's byte count.
void PutEntryHead(Bytes& out, const forms::IconImage& image, std::size_t bitmapSize)
{
    out.push_back(SizeByte(image));
    out.push_back(SizeByte(image));
    out.push_back(ColourCount);
    out.push_back(0); // reserved
    Put16(out, 1);    // colour planes
    Put16(out, BitsPerPixel);
    Put32(out, static_cast<std::uint32_t>(bitmapSize));
}

void PutDirectoryHead(Bytes& out, std::size_t count)
{
    Put16(out, 0); // reserved
    Put16(out, IconType);
    Put16(out, static_cast<std::uint16_t>(count));
}

} // namespace

Bytes IconBitmap(const forms::IconImage& image)
{
    const int size = SizeByte(image);
    const std::size_t colourRow = RowBytes(size, BitsPerPixel);
    const std::size_t maskRow = RowBytes(size, 1);

    Bytes out;
    Put32(out, BitmapHeaderSize);
    Put32(out, static_cast<std::uint32_t>(size));
    Put32(out, static_cast<std::uint32_t>(2 * size)); // the colour rows and the mask rows
    Put16(out, 1);                                    // planes
    Put16(out, BitsPerPixel);
    Put32(out, 0); // uncompressed
    Put32(out, static_cast<std::uint32_t>((colourRow + maskRow) * static_cast<std::size_t>(size)));
    Put32(out, 0); // horizontal resolution: unspecified
    Put32(out, 0); // vertical resolution: unspecified
    Put32(out, ColourCount);
    Put32(out, 0); // every colour is important
    for (const std::uint32_t rgb : forms::StandardPalette) {
        out.push_back(static_cast<std::uint8_t>(rgb & 0xFFu));         // blue
        out.push_back(static_cast<std::uint8_t>((rgb >> 8) & 0xFFu));  // green
        out.push_back(static_cast<std::uint8_t>((rgb >> 16) & 0xFFu)); // red
        out.push_back(0);
    }

    for (int y = size - 1; y >= 0; --y) {
        Bytes row(colourRow, 0);
        for (int x = 0; x < size; ++x) {
            const auto index = static_cast<std::uint8_t>(PixelIndex(image, x, y).value_or(0));
            const auto at = static_cast<std::size_t>(x / 2);
            row[at] = static_cast<std::uint8_t>(row[at] | (x % 2 == 0 ? index << 4 : index));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    for (int y = size - 1; y >= 0; --y) {
        Bytes row(maskRow, 0);
        for (int x = 0; x < size; ++x)
            if (!PixelIndex(image, x, y)) {
                const auto at = static_cast<std::size_t>(x / 8);
                row[at] = static_cast<std::uint8_t>(row[at] | (0x80u >> (x % 8)));
            }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

Bytes IcoFile(std::span<const forms::IconImage> images)
{
    std::vector<Bytes> bitmaps;
    for (const forms::IconImage& image : images)
        bitmaps.push_back(IconBitmap(image));

    Bytes out;
    PutDirectoryHead(out, images.size());
    std::size_t offset = IcoHeaderSize + IcoEntrySize * images.size();
    for (std::size_t i = 0; i < images.size(); ++i) {
        PutEntryHead(out, images[i], bitmaps[i].size());
        Put32(out, static_cast<std::uint32_t>(offset));
        offset += bitmaps[i].size();
    }
    for (const Bytes& bitmap : bitmaps)
        out.insert(out.end(), bitmap.begin(), bitmap.end());
    return out;
}

Bytes IconGroupDirectory(std::span<const forms::IconImage> images, std::span<const std::uint16_t> ids)
{
    if (ids.size() != images.size())
        throw std::invalid_argument("one resource id is needed for each icon image");
    Bytes out;
    PutDirectoryHead(out, images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        PutEntryHead(out, images[i], IconBitmap(images[i]).size());
        Put16(out, ids[i]);
    }
    return out;
}

} // namespace desktop

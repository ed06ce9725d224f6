// The window icon's pixel data in the file formats that desktops read: Windows icon images
// (16 colours with a transparency mask, as .ico files and resources hold them) and plain
// ARGB pixels for an image writer. No toolkit here.
#pragma once

#include "toolkit/forms.h"

#include <cstdint>
#include <span>
#include <vector>

namespace desktop {

using Bytes = std::vector<std::uint8_t>;

// One image as a Windows icon bitmap: header, palette, 4-bit colour rows and the 1-bit
// mask, both bottom up. A transparent pixel is colour 0 with its mask bit set.
Bytes IconBitmap(const forms::IconImage& image);

// A whole .ico file holding the images in the given order.
Bytes IcoFile(std::span<const forms::IconImage> images);

// The directory of an icon group resource whose images are the resources with these ids,
// one id for each image.
Bytes IconGroupDirectory(std::span<const forms::IconImage> images, std::span<const std::uint16_t> ids);

// The pixels as 0xAARRGGBB, row by row from the top; transparent pixels are 0.
std::vector<std::uint32_t> ArgbPixels(const forms::IconImage& image);

} // namespace desktop

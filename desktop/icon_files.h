// The window icon's pixel data as Windows icon images: 16 colours with a transparency mask,
// as .ico files and resources hold them. No toolkit here.
#pragma once

#include "toolkit/form_definition.h"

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

} // namespace desktop

// Build-time tool: writes the window icon's two images as the files that an installed
// program needs: PNG files for the desktop's icon theme, an .ico file, and the resources
// and resource script that give a Windows build of the program file its icon. Each SIZE
// asks for a further PNG file of that size for launchers, the largest image whose size
// divides it grown by whole pixels, so that the pixel art stays sharp.
//   make_icon_files OUTPUT_DIRECTORY [SIZE...]
#include "desktop/icon_files.h"
#include "ui/form1_definition.h"

#include <QImage>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The program file's icon: group 1, its images numbered in the order of the window icon's.
constexpr std::uint16_t IconGroupId = 1;
constexpr std::array<std::uint16_t, 2> ImageIds = {30001, 30002};

bool WriteFile(const std::filesystem::path& path, const desktop::Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// Each pixel of the image becomes a square of `scale` x `scale` pixels.
bool WritePng(const std::filesystem::path& directory, const forms::IconImage& image, int scale)
{
    const int size = image.size * scale;
    QImage png(size, size, QImage::Format_ARGB32);
    const std::vector<std::uint32_t> pixels = forms::ArgbPixels(image);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            png.setPixel(x, y, pixels[static_cast<std::size_t>(y / scale * image.size + x / scale)]);
    const std::filesystem::path path = directory / ("splitpanes-" + std::to_string(size) + ".png");
    return png.save(QString::fromStdString(path.string()), "PNG");
}

// The largest image whose size divides `size`, or none.
const forms::IconImage* ImageToGrow(std::span<const forms::IconImage> images, int size)
{
    const forms::IconImage* best = nullptr;
    for (const forms::IconImage& image : images)
        if (size > 0 && size % image.size == 0 && (!best || image.size > best->size))
            best = &image;
    return best;
}

std::string ImageFileName(std::uint16_t id)
{
    return "icon-" + std::to_string(id) + ".dib";
}

std::string GroupFileName()
{
    return "icon-group-" + std::to_string(IconGroupId) + ".bin";
}

// Resource type 3 is an icon image, 14 an icon group: written by number so that the
// images keep the ids given here. The files are named by full path, which every resource
// compiler finds wherever it runs.
std::string ResourceScript(const std::filesystem::path& directory, std::span<const forms::IconImage> images)
{
    const auto quoted = [&](const std::string& name) { return '"' + (directory / name).generic_string() + '"'; };
    std::string script = "// The program file's icon, written at build time from the window icon's pixels.\n";
    for (std::size_t i = 0; i < images.size(); ++i)
        script += std::to_string(ImageIds[i]) + " 3 " + quoted(ImageFileName(ImageIds[i])) + " // " +
                  std::to_string(images[i].size) + " x " + std::to_string(images[i].size) + "\n";
    script += std::to_string(IconGroupId) + " 14 " + quoted(GroupFileName()) + "\n";
    return script;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: make_icon_files OUTPUT_DIRECTORY [SIZE...]\n", stderr);
        return 2;
    }
    const std::filesystem::path directory = argv[1];
    const std::span<const forms::IconImage> images = ui::Form1Icon();
    if (images.size() != ImageIds.size()) {
        std::fputs("make_icon_files: the window icon must have one image for each resource id\n", stderr);
        return 1;
    }

    std::filesystem::create_directories(directory);
    bool written = WriteFile(directory / "splitpanes.ico", desktop::IcoFile(images));
    for (std::size_t i = 0; i < images.size(); ++i) {
        written = written && WriteFile(directory / ImageFileName(ImageIds[i]), desktop::IconBitmap(images[i]));
        written = written && WritePng(directory, images[i], 1);
    }
    for (int arg = 2; arg < argc; ++arg) {
        const int size = std::atoi(argv[arg]);
        const forms::IconImage* image = ImageToGrow(images, size);
        if (!image) {
            std::fprintf(stderr, "make_icon_files: no image of the window icon grows to %s pixels\n", argv[arg]);
            return 1;
        }
        written = written && WritePng(directory, *image, size / image->size);
    }
    written = written && WriteFile(directory / GroupFileName(), desktop::IconGroupDirectory(images, ImageIds));
    written =
        written && WriteText(directory / "splitpanes.rc", ResourceScript(std::filesystem::absolute(directory), images));
    if (!written) {
        std::fprintf(stderr, "make_icon_files: cannot write the icon files in %s\n", directory.string().c_str());
        return 1;
    }
    return 0;
}

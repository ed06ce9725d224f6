// Build-time tool: writes the window icon's two images as the files that an installed
// program needs: PNG files for the desktop's icon theme, an .ico file, and the resources
// and resource script that give a Windows build of the program file its icon.
//   make_icon_files OUTPUT_DIRECTORY
#include "desktop/icon_files.h"
#include "ui/form1_definition.h"

#include <QImage>

#include <array>
#include <cstdio>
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

bool WritePng(const std::filesystem::path& path, const forms::IconImage& image)
{
    QImage png(image.size, image.size, QImage::Format_ARGB32);
    const std::vector<std::uint32_t> pixels = forms::ArgbPixels(image);
    for (int y = 0; y < image.size; ++y)
        for (int x = 0; x < image.size; ++x)
            png.setPixel(x, y, pixels[static_cast<std::size_t>(y * image.size + x)]);
    return png.save(QString::fromStdString(path.string()), "PNG");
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
    if (argc != 2) {
        std::fputs("usage: make_icon_files OUTPUT_DIRECTORY\n", stderr);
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
        written = written && WritePng(directory / ("splitpanes-" + std::to_string(images[i].size) + ".png"), images[i]);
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

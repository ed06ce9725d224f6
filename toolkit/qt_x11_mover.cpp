// The X server's side of a control's moves: the window's pixel layout checked, the pictures
// uploaded once, and each move drawn from them.
#include "toolkit/qt_x11_mover.h"

#include <QGuiApplication>
#include <QImage>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace forms {
namespace {

// A reply that frees itself.
template <typename Reply> using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;
template <typename Reply> ReplyPointer<Reply> Owned(Reply* reply)
{
    return ReplyPointer<Reply>(reply, &std::free);
}

// Whether pixels of `depth` and `visual` are stored as 32-bit little-endian 0xAARRGGBB words,
// as in a Format_RGB32 image, so that its bytes can be sent as they are.
bool StoredAsRgb32(const xcb_setup_t* setup, std::uint8_t depth, xcb_visualid_t visual)
{
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || (depth != 24 && depth != 32))
        return false;
    bool wordPixels = false;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0; xcb_format_next(&formats))
        if (formats.data->depth == depth)
            wordPixels = formats.data->bits_per_pixel == 32 && formats.data->scanline_pad == 32;
    if (!wordPixels)
        return false;
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem > 0; xcb_screen_next(&screens))
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem > 0; xcb_depth_next(&depths))
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0; xcb_visualtype_next(&visuals))
                if (visuals.data->visual_id == visual)
                    return visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && visuals.data->red_mask == 0xFF0000u &&
                           visuals.data->green_mask == 0xFF00u && visuals.data->blue_mask == 0xFFu;
    return false;
}

std::int16_t Coordinate(int value)
{
    return static_cast<std::int16_t>(value);
}
std::uint16_t Length(int value)
{
    return static_cast<std::uint16_t>(std::max(0, value));
}

} // namespace

std::unique_ptr<X11Mover> X11Mover::ForWindow(const QWidget& window)
{
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    const QWindow* handle = window.windowHandle();
    if (x11 == nullptr || handle == nullptr || x11->connection() == nullptr)
        return nullptr;
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(handle->winId());
    // The window may have been made with any visual.
    const auto geometryCookie = xcb_get_geometry(connection, id);
    const auto attributesCookie = xcb_get_window_attributes(connection, id);
    static constexpr char Input[] = "XInputExtension";
    const auto inputCookie = xcb_query_extension(connection, sizeof Input - 1, Input);
    const auto geometry = Owned(xcb_get_geometry_reply(connection, geometryCookie, nullptr));
    const auto attributes = Owned(xcb_get_window_attributes_reply(connection, attributesCookie, nullptr));
    const auto input = Owned(xcb_query_extension_reply(connection, inputCookie, nullptr));
    if (geometry == nullptr || attributes == nullptr ||
        !StoredAsRgb32(xcb_get_setup(connection), geometry->depth, attributes->visual))
        return nullptr;
    const std::uint8_t inputOpcode = input != nullptr && input->present != 0 ? input->major_opcode : 0;
    return std::unique_ptr<X11Mover>(new X11Mover(Target{connection, id, geometry->depth, inputOpcode}));
}

X11Mover::~X11Mover()
{
    // After the application, the connection is gone with everything made on it.
    if (qGuiApp != nullptr)
        Release();
}

bool X11Mover::Serves(const QWidget& window) const
{
    const QWindow* handle = window.windowHandle();
    return handle != nullptr && static_cast<xcb_window_t>(handle->winId()) == target_.window;
}

void X11Mover::Release()
{
    xcb_connection_t* connection = target_.connection;
    for (const std::uint32_t pixmap : {behind_, mover_})
        if (pixmap != 0)
            xcb_free_pixmap(connection, pixmap);
    for (const std::uint32_t gc : {pixmapGc_, windowGc_})
        if (gc != 0)
            xcb_free_gc(connection, gc);
    behind_ = mover_ = pixmapGc_ = windowGc_ = 0;
    behindPicture_ = QImage();
    sent_ = QRegion();
    xcb_flush(connection);
}

void X11Mover::Hold(const QImage& behind, const QRect& area, const QImage& mover, const QRegion& visible)
{
    Release();
    xcb_connection_t* connection = target_.connection;
    // No exposure events: the sources are pixmaps, always whole.
    const std::uint32_t noExposures = 0;
    pixmapGc_ = xcb_generate_id(connection);
    xcb_create_gc(connection, pixmapGc_, target_.window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    windowGc_ = xcb_generate_id(connection);
    xcb_create_gc(connection, windowGc_, target_.window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    std::vector<xcb_rectangle_t> clip;
    for (const QRect& rect : visible)
        clip.push_back({Coordinate(rect.x()), Coordinate(rect.y()), Length(rect.width()), Length(rect.height())});
    xcb_set_clip_rectangles(connection, XCB_CLIP_ORDERING_UNSORTED, windowGc_, 0, 0,
                            static_cast<std::uint32_t>(clip.size()), clip.data());

    behind_ = MakePixmap(area.size());
    behindPicture_ = behind.convertToFormat(QImage::Format_RGB32);
    area_ = area;
    mover_ = MakePixmap(mover.size());
    Upload(mover.convertToFormat(QImage::Format_RGB32), mover.rect(), mover_, QPoint(0, 0));
}

std::uint32_t X11Mover::MakePixmap(QSize size)
{
    const xcb_pixmap_t pixmap = xcb_generate_id(target_.connection);
    xcb_create_pixmap(target_.connection, target_.depth, pixmap, target_.window, Length(size.width()),
                      Length(size.height()));
    return pixmap;
}

void X11Mover::Upload(const QImage& image, const QRect& part, std::uint32_t pixmap, QPoint to)
{
    xcb_connection_t* connection = target_.connection;
    const auto rowBytes = static_cast<std::size_t>(part.width()) * 4;
    // In bands that each fit in one request, with room for its header.
    const std::size_t requestBytes = std::min<std::size_t>(xcb_get_maximum_request_length(connection), 1u << 18) * 4;
    const int bandRows = std::max(1, static_cast<int>((requestBytes - 64) / std::max<std::size_t>(rowBytes, 1)));
    std::vector<std::uint8_t> band;
    for (int top = 0; top < part.height(); top += bandRows) {
        const int rows = std::min(bandRows, part.height() - top);
        band.resize(rowBytes * static_cast<std::size_t>(rows));
        for (int row = 0; row < rows; ++row)
            std::memcpy(band.data() + rowBytes * static_cast<std::size_t>(row),
                        image.constScanLine(part.y() + top + row) + static_cast<std::ptrdiff_t>(part.x()) * 4,
                        rowBytes);
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, pixmapGc_, Length(part.width()), Length(rows),
                      Coordinate(to.x()), Coordinate(to.y() + top), 0, target_.depth,
                      static_cast<std::uint32_t>(band.size()), band.data());
    }
}

void X11Mover::Move(const QRect& from, const QRect& to)
{
    xcb_connection_t* connection = target_.connection;
    // Within the area, so that every coordinate fits the protocol's 16 bits.
    const QRegion uncovered = QRegion(from & area_).subtracted(to);
    for (const QRect& unsent : uncovered.subtracted(sent_))
        Upload(behindPicture_, unsent, behind_, unsent.topLeft() - area_.topLeft());
    sent_ += uncovered;
    for (const QRect& left : uncovered)
        xcb_copy_area(connection, behind_, target_.window, windowGc_, Coordinate(left.x() - area_.x()),
                      Coordinate(left.y() - area_.y()), Coordinate(left.x()), Coordinate(left.y()),
                      Length(left.width()), Length(left.height()));
    const QRect shown = to & area_;
    if (!shown.isEmpty())
        xcb_copy_area(connection, mover_, target_.window, windowGc_, Coordinate(shown.x() - to.x()),
                      Coordinate(shown.y() - to.y()), Coordinate(shown.x()), Coordinate(shown.y()),
                      Length(shown.width()), Length(shown.height()));
    xcb_flush(connection);
}

} // namespace forms

// Moves of one control drawn by the X server itself: the control's picture and the picture
// behind it are held there as pixmaps, and a move is two copies from them to the window and
// one write to the server, with no painting. Each part of the picture behind is sent once,
// when the control first uncovers it.
#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>

#include <cstdint>
#include <memory>

class QWidget;
struct xcb_connection_t;

namespace forms {

class X11Mover {
public:
    // For a top-level window shown on an X server whose window pixels are laid out as a
    // QImage::Format_RGB32 image's; else none, and Qt draws the moves. Asks the server.
    static std::unique_ptr<X11Mover> ForWindow(const QWidget& window);
    ~X11Mover();
    X11Mover(const X11Mover&) = delete;
    X11Mover& operator=(const X11Mover&) = delete;

    // Whether it draws in the window's present native window.
    bool Serves(const QWidget& window) const;
    std::uint32_t Window() const { return target_.window; }
    // The X Input extension's major opcode, 0 where the server has none.
    std::uint8_t InputOpcode() const { return target_.inputOpcode; }

    // Holds the pictures, in device pixels of the window: `behind`, a picture of the whole
    // window, for the part in `area`, and `mover`, the control's own. Moves draw only within
    // `visible`, where the control shows.
    void Hold(const QImage& behind, const QRect& area, const QImage& mover, const QRegion& visible);
    // Shows the control at `to` instead of `from`, both in device pixels of the window.
    void Move(const QRect& from, const QRect& to);
    // Lets the pictures go.
    void Release();

private:
    struct Target {
        xcb_connection_t* connection;
        std::uint32_t window;
        std::uint8_t depth;
        std::uint8_t inputOpcode;
    };
    explicit X11Mover(const Target& target) : target_(target) {}
    std::uint32_t MakePixmap(QSize size);
    // Sends `part` of `image` to `pixmap`, at `to`.
    void Upload(const QImage& image, const QRect& part, std::uint32_t pixmap, QPoint to);

    Target target_;
    // Draws into the pixmaps, and into the window where the control shows.
    std::uint32_t pixmapGc_ = 0;
    std::uint32_t windowGc_ = 0;
    std::uint32_t behind_ = 0;
    std::uint32_t mover_ = 0;
    QImage behindPicture_;
    QRect area_;
    // What of the picture behind the pixmap holds.
    QRegion sent_;
};

} // namespace forms

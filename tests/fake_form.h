// A stand-in for the toolkit that holds any geometry, also sizes no screen can have, and
// counts the calls the window's logic makes on it; and the window's handlers loaded over it,
// the fixture of the tests of the window's logic.
#pragma once

#include "tests/opening_layout.h"
#include "toolkit/forms.h"
#include "ui/form1.h"
#include "ui/form1_definition.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace fake {

struct Calls {
    int reads = 0;
    int moves = 0;
    int widthWrites = 0;
    int colourWrites = 0;
    int Total() const { return reads + moves + widthWrites + colourWrites; }
};

struct Rect {
    forms::Single left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The window as it opens, as the stand-in holds it: the client area's size, and the panes where
// the first layout puts them.
inline forms::Single ClientWidthAtOpening()
{
    return static_cast<forms::Single>(opening::ClientWidth());
}
inline forms::Single ClientHeightAtOpening()
{
    return static_cast<forms::Single>(opening::ClientHeight());
}
inline Rect PixelRect(int left, int top, int width, int height)
{
    return {static_cast<forms::Single>(left), static_cast<forms::Single>(top), static_cast<forms::Single>(width),
            static_cast<forms::Single>(height)};
}
inline Rect LeftAtOpening()
{
    return PixelRect(0, opening::PaneTop, opening::LeftWidth(), opening::PaneHeight());
}
inline Rect BarAtOpening()
{
    return PixelRect(opening::LeftWidth(), opening::PaneTop, ui::BarWidth, opening::PaneHeight());
}
inline Rect RightAtOpening()
{
    return PixelRect(opening::RightLeft(), opening::PaneTop, opening::RightWidth(), opening::PaneHeight());
}

// A colour nothing in the program uses, so that any write of the bar's colour shows.
inline constexpr forms::ColourValue Untouched{0x00123456u};

class Control final : public forms::Control {
public:
    Control(Rect rect, Calls& calls) : rect_(rect), calls_(calls) {}

    forms::Single Left() const override { return ++calls_.reads, rect_.left; }
    forms::Single Top() const override { return ++calls_.reads, rect_.top; }
    forms::Single Width() const override { return ++calls_.reads, rect_.width; }
    forms::Single Height() const override { return ++calls_.reads, rect_.height; }

    forms::Outcome Move(forms::Single left, forms::Single top, forms::Single width, forms::Single height) override
    {
        ++calls_.moves;
        if (refuseMoves || !(width >= 0) || !(height >= 0) || !std::isfinite(left) || !std::isfinite(top) ||
            !std::isfinite(width) || !std::isfinite(height))
            return forms::Outcome::Refused;
        rect_ = {left, top, width, height};
        return forms::Outcome::Done;
    }
    forms::Outcome SetWidth(forms::Single width) override
    {
        ++calls_.widthWrites;
        if (!(width >= 0) || !std::isfinite(width))
            return forms::Outcome::Refused;
        rect_.width = width;
        return forms::Outcome::Done;
    }
    void SetBackColor(forms::ColourValue colour) override
    {
        ++calls_.colourWrites;
        backColour = colour;
    }

    // Direct access for tests; uncounted.
    const Rect& Geometry() const { return rect_; }
    void Place(Rect rect) { rect_ = rect; }

    forms::ColourValue backColour = forms::System(forms::SystemColour::ButtonFace);
    bool refuseMoves = false;

private:
    Rect rect_;
    Calls& calls_;
};

// The window as it opens: the client area and each control at the size the definition gives.
class Form final : public forms::Form {
public:
    Form()
    {
        for (const auto& control : ui::Form1Definition().controls) {
            const auto px = [](int twips) { return static_cast<forms::Single>(twips) / forms::TwipsPerPixel; };
            controls_.try_emplace(
                std::string(control.name),
                Rect{px(control.rect.left), px(control.rect.top), px(control.rect.width), px(control.rect.height)},
                calls);
        }
        SetClientSize(ClientWidthAtOpening(), ClientHeightAtOpening());
    }

    forms::Single ScaleWidth() const override { return ++calls.reads, width_; }
    forms::Single ScaleHeight() const override { return ++calls.reads, height_; }
    forms::Control& ControlNamed(std::string_view name) override { return Named(name); }
    void Unload() override { ++unloads; }

    // Resizes the client area and docks the bottom strip, as the toolkit does before Resize.
    void SetClientSize(forms::Single width, forms::Single height)
    {
        width_ = width;
        height_ = height;
        Control& strip = Named(ui::Sbar);
        const forms::Single stripHeight = strip.Geometry().height;
        strip.Place({0, height - stripHeight, width, stripHeight});
    }

    Control& Named(std::string_view name) { return controls_.find(name)->second; }

    mutable Calls calls;
    int unloads = 0;

private:
    forms::Single width_ = 0;
    forms::Single height_ = 0;
    std::map<std::string, Control, std::less<>> controls_;
};

// The window's handlers over the stand-in, loaded: laid out at a client size, the opening one
// unless told.
struct Window {
    Form form;
    ui::Form1 form1{form};

    explicit Window(forms::Single clientWidth = ClientWidthAtOpening(),
                    forms::Single clientHeight = ClientHeightAtOpening())
    {
        form.SetClientSize(clientWidth, clientHeight);
        form1.Load();
    }

    Control& Bar() { return form.Named(ui::Splitter); }
    Control& LeftList() { return form.Named(ui::lstpers); }
    Control& RightList() { return form.Named(ui::lstTel); }
    forms::Single BarLeft() { return Bar().Geometry().left; }
    forms::Single LeftWidth() { return LeftList().Geometry().width; }
    std::int32_t DragX() const { return form1.State().DragX; }

    // A mouse event on the bar, as the toolkit delivers it.
    void Send(forms::MouseEventKind kind, const forms::MouseArgs& args) { form1.Mouse(kind, ui::Splitter, args); }
};

} // namespace fake

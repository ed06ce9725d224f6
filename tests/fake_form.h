// A stand-in for the toolkit that holds any geometry, also sizes no screen can have, and
// counts the calls the window's logic makes on it.
#pragma once

#include "toolkit/forms.h"
#include "ui/form1_definition.h"

#include <cmath>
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
    void SetBackColour(forms::ColourValue colour) override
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

// The window at its design sizes: client 378 x 397, each control at its design rectangle.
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
        SetClientSize(378, 397);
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

} // namespace fake

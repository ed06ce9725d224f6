// What the window's first layout at its design size gives (client 378 x 397, strip 21, left
// list 165), and how the tests over the stand-in toolkit set other sizes before laying out
// again.
#pragma once

#include "tests/fake_form.h"
#include "ui/form1.h"

namespace design {

inline const fake::Rect LeftAtDesign{0, 1, 165, 374};
inline const fake::Rect BarAtDesign{165, 1, 3, 374};
inline const fake::Rect RightAtDesign{168, 1, 210, 374};

// The layout's fields; the two origins are always 1 and no drag is in progress.
inline ui::FormState Fields(std::int16_t rightLeft, std::int16_t leftWidth, std::int16_t rightWidth,
                            std::int16_t paneHeight)
{
    return ui::FormState{1, 1, rightLeft, leftWidth, rightWidth, paneHeight, ui::NoDrag};
}

// A colour nothing in the program uses, so that any write of the bar's colour shows.
inline constexpr forms::ColourValue Untouched{0x00123456u};

// A new client size and left-list width, as they stand before the next layout.
inline void SetSizes(fake::Form& form, float clientWidth, float clientHeight, float leftWidth)
{
    form.SetClientSize(clientWidth, clientHeight);
    fake::Control& leftList = form.Named(ui::lstpers);
    const fake::Rect left = leftList.Geometry();
    leftList.Place({left.left, left.top, leftWidth, left.height});
}

} // namespace design

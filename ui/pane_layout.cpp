// The pane layout: the left list at its own width, the bar right after it and the right list
// to the client area's right edge, all from one pixel below the top to one pixel above the
// bottom strip. Each step is a unit: one that fails stores nothing and the next step runs.
#include "ui/form1.h"
#include "ui/rounding.h"

namespace ui {

void Form1::LayoutPanes()
{
    using forms::Outcome;
    FormState& s = state_;

    s.PaneTop = 1;

    {
        const double stripHeight = Sbar_.Height();
        const double clientHeight = form_.ScaleHeight();
        if (const auto v = RoundToInt16((clientHeight - stripHeight) - 2))
            s.PaneHeight = *v;
    }

    s.PaneLeft = 1;

    if (const auto v = RoundToInt16(lstpers_.Width()))
        s.LeftWidth = *v;

    {
        const double leftWidth = lstpers_.Width();
        if (const auto v = RoundToInt16(((static_cast<double>(s.PaneLeft) + leftWidth) + 3) - 1))
            s.RightLeft = *v;
    }

    {
        const double clientWidth = form_.ScaleWidth();
        if (const auto v = RoundToInt16((clientWidth - static_cast<double>(s.RightLeft)) - 1))
            s.RightWidth = *v;
    }

    if (const auto left = AddInt16(s.PaneLeft, -1))
        (void)lstpers_.Move(*left, s.PaneTop, s.LeftWidth, s.PaneHeight);

    if (const auto width = AddInt16(s.RightWidth, 1))
        (void)lstTel_.Move(s.RightLeft, s.PaneTop, *width, s.PaneHeight);

    {
        // The left list's width as it stands now, unrounded if its move was refused.
        const double leftWidth = lstpers_.Width();
        (void)Splitter_.Move(static_cast<forms::Single>((static_cast<double>(s.PaneLeft) + leftWidth) - 1), s.PaneTop,
                             BarWidth, s.PaneHeight);
    }
}

} // namespace ui

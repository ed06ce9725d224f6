// The splitter drag: from a left press on the bar to the drop only the bar follows the
// pointer, mid grey; the drop gives the left list its new width, kept a margin from either
// edge, and lays the panes out again.
#include "ui/form1.h"
#include "ui/rounding.h"

namespace ui {

// The bar's left edge onto the pointer, at the panes' top and the present client height.
// A refusal (a client lower than the strip plus the inset) leaves the bar where it is.
void Form1::MoveBar(forms::Single X)
{
    const double barLeft = Splitter_.Left();
    const double clientHeight = form_.ScaleHeight();
    const double stripHeight = Sbar_.Height();
    (void)Splitter_.Move(static_cast<forms::Single>(barLeft + double{X}), state_.PaneTop, BarWidth,
                         static_cast<forms::Single>((clientHeight - stripHeight) - BarHeightInset));
}

void Form1::Splitter_MouseDown(const forms::MouseArgs& args)
{
    if (args.Button == forms::LeftButton) {
        // An X beyond 32-bit range cannot be held: the press is ignored.
        const auto x = RoundToInt32(args.X);
        if (!x)
            return;
        Splitter_.SetBackColor(DragColour);
        state_.DragX = *x;
        return;
    }
    if (state_.DragX != NoDrag)
        Splitter_MouseUp(args);
    state_.DragX = NoDrag;
}

void Form1::Splitter_MouseMove(const forms::MouseArgs& args)
{
    if (state_.DragX == NoDrag)
        return;
    const auto x = RoundToInt32(args.X);
    if (!x || *x == state_.DragX)
        return;
    MoveBar(args.X);
    state_.DragX = *x;
}

void Form1::Splitter_MouseUp(const forms::MouseArgs& args)
{
    if (state_.DragX == NoDrag)
        return;
    // An X beyond 32-bit range differs from any stored one: the bar still makes its last move.
    const auto x = RoundToInt32(args.X);
    if (!x || *x != state_.DragX)
        MoveBar(args.X);
    state_.DragX = NoDrag;
    Splitter_.SetBackColor(RestColour);

    const double clientWidth = form_.ScaleWidth();
    const double barLeft = Splitter_.Left();
    const auto upperBound = static_cast<forms::Single>(clientWidth - DropMargin);
    const bool clearOfLeft = barLeft > DropMargin;
    const bool clearOfRight = barLeft < double{upperBound};
    forms::Single newWidth = upperBound;
    if (clearOfLeft && clearOfRight)
        newWidth = static_cast<forms::Single>(barLeft - double{lstpers_.Left()});
    else if (barLeft <= DropMargin)
        newWidth = static_cast<forms::Single>(DropMargin);
    // A refused width (a client narrower than the margin) keeps the left list as it is; the
    // layout still runs so that the panes stand as the layout places them.
    (void)lstpers_.SetWidth(newWidth);

    LayoutPanes();
}

} // namespace ui

// A control's exact geometry, what it refuses, and the widget placed from it.
#include "toolkit/qt_control.h"

#include "toolkit/qt_conversions.h"
#include "toolkit/qt_picture_box.h"

#include <QAccessible>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace forms {
namespace {

bool Acceptable(Single left, Single top, Single width, Single height)
{
    return std::isfinite(left) && std::isfinite(top) && std::isfinite(width) && std::isfinite(height) && width >= 0 &&
           height >= 0;
}

} // namespace

QtControl::QtControl(const ControlDefinition& definition, QWidget* widget)
    : definition_(definition), widget_(widget), left_(TwipsToPixels(definition.rect.left)),
      top_(TwipsToPixels(definition.rect.top)), width_(TwipsToPixels(definition.rect.width)),
      height_(TwipsToPixels(definition.rect.height))
{
    ApplyGeometry();
}

Outcome QtControl::Move(Single left, Single top, Single width, Single height)
{
    if (!Acceptable(left, top, width, height))
        return Outcome::Refused;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    ApplyGeometry();
    return Outcome::Done;
}

void QtControl::SetBackColor(ColourValue colour)
{
    if (auto* box = dynamic_cast<PictureBox*>(widget_))
        box->SetBackColour(ResolveColour(colour, box->palette()));
    else {
        QPalette palette = widget_->palette();
        palette.setColor(QPalette::Base, ResolveColour(colour, palette));
        widget_->setPalette(palette);
    }
}

// Each edge on its nearest whole pixel, so that controls that meet in the program's geometry
// meet on the screen. Qt draws the change once the events already posted have been handled.
QRect QtControl::ShownGeometry() const
{
    const int x0 = ToDisplayPixel(left_);
    const int y0 = ToDisplayPixel(top_);
    const int x1 = ToDisplayPixel(double{left_} + double{width_});
    const int y1 = ToDisplayPixel(double{top_} + double{height_});
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void QtControl::ApplyGeometry()
{
    widget_->setGeometry(ShownGeometry());
}

int QtControl::ShownWidth() const
{
    return ShownGeometry().width();
}

Outcome QtControl::SetWidth(Single width)
{
    widthWritten_ = true;
    return Move(left_, top_, width, height_);
}

void QtControl::AnnounceWrittenWidth()
{
    if (!widthWritten_)
        return;
    widthWritten_ = false;
    if (widthReporter_ == nullptr)
        return;
    QAccessibleValueChangeEvent change(widthReporter_, ShownWidth());
    QAccessible::updateAccessibility(&change);
}

} // namespace forms

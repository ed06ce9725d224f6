// A control's exact geometry, what it refuses, and how a move reaches the screen.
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

QtControl::QtControl(const ControlDefinition& definition, QWidget* widget, const MovePacing& pacing)
    : definition_(definition), widget_(widget), pacing_(pacing), left_(TwipsToPixels(definition.rect.left)),
      top_(TwipsToPixels(definition.rect.top)), width_(TwipsToPixels(definition.rect.width)),
      height_(TwipsToPixels(definition.rect.height))
{
    frameTimer_.setSingleShot(true);
    frameTimer_.setTimerType(Qt::PreciseTimer);
    frameTimer_.callOnTimeout([this] {
        if (pending_)
            Apply(*pending_);
    });
    Show();
}

void QtControl::ShowPending()
{
    if (pending_)
        Apply(*pending_);
}

Outcome QtControl::Move(Single left, Single top, Single width, Single height)
{
    if (!Acceptable(left, top, width, height))
        return Outcome::Refused;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Show();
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

void QtControl::Show()
{
    const int x0 = ToDisplayPixel(left_);
    const int y0 = ToDisplayPixel(top_);
    const int x1 = ToDisplayPixel(double{left_} + double{width_});
    const int y1 = ToDisplayPixel(double{top_} + double{height_});
    const QRect rect(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    if (pacing_ == MovePacing::OncePerFrame && lastShown_.isValid() && lastShown_.elapsed() < FrameMs) {
        pending_ = rect;
        if (!frameTimer_.isActive())
            frameTimer_.start(static_cast<int>(FrameMs - lastShown_.elapsed()));
        return;
    }
    Apply(rect);
}

void QtControl::Apply(const QRect& rect)
{
    frameTimer_.stop();
    pending_.reset();
    lastShown_.start();
    const int shownWidth = widget_->width();
    widget_->setGeometry(rect);
    if (widthReporter_ != nullptr && widget_->width() != shownWidth) {
        QAccessibleValueChangeEvent change(widthReporter_, widget_->width());
        QAccessible::updateAccessibility(&change);
    }
}

} // namespace forms

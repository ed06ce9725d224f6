// One child control of a form over its Qt widget: keeps the exact float geometry the program
// set, so that reads return it at once, and places the widget at the nearest whole pixels.
#pragma once

#include "toolkit/form_definition.h"

class QRect;
class QWidget;

namespace forms {

class QtControl final : public Control {
public:
    QtControl(const ControlDefinition& definition, QWidget* widget);

    const ControlDefinition& Definition() const { return definition_; }
    QWidget* Widget() const { return widget_; }

    Single Left() const override { return left_; }
    Single Top() const override { return top_; }
    Single Width() const override { return width_; }
    Single Height() const override { return height_; }
    Outcome Move(Single left, Single top, Single width, Single height) override;
    Outcome SetWidth(Single width) override;
    void SetBackColor(ColourValue colour) override;
    // The width the widget is shown at, from the geometry set, without asking the widget.
    int ShownWidth() const;

    // A width written, kept or refused, is a drop: assistive technology hears of the width
    // shown, through the control that reports it, once the handler that wrote it has returned.
    void ReportWidthThrough(QWidget* reporter) { widthReporter_ = reporter; }
    void AnnounceWrittenWidth();

private:
    QRect ShownGeometry() const;
    void ApplyGeometry();

    const ControlDefinition& definition_;
    QWidget* widget_;
    Single left_;
    Single top_;
    Single width_;
    Single height_;
    QWidget* widthReporter_ = nullptr;
    bool widthWritten_ = false;
};

} // namespace forms

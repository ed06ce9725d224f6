// One child control of a form over its Qt widget: keeps the exact float geometry the program
// set, so that reads return it at once, and shows it at whole pixels. Moves made while a
// pointer motion is handled may be paced to the display's frames.
#pragma once

#include "toolkit/form_definition.h"

#include <QElapsedTimer>
#include <QRect>
#include <QTimer>

#include <optional>

class QWidget;

namespace forms {

// When a control's new place reaches the screen.
enum class MovePacing { Immediate, OncePerFrame };

class QtControl final : public Control {
public:
    // The pacing is the form's, read at each move.
    QtControl(const ControlDefinition& definition, QWidget* widget, const MovePacing& pacing);

    const ControlDefinition& Definition() const { return definition_; }
    QWidget* Widget() const { return widget_; }

    // Shows a move still waiting for its frame.
    void ShowPending();

    Single Left() const override { return left_; }
    Single Top() const override { return top_; }
    Single Width() const override { return width_; }
    Single Height() const override { return height_; }
    Outcome Move(Single left, Single top, Single width, Single height) override;
    Outcome SetWidth(Single width) override { return Move(left_, top_, width, height_); }
    void SetBackColor(ColourValue colour) override;

    // Assistive technology hears of each change of the width shown, through the control
    // that reports it.
    void ReportWidthThrough(QWidget* reporter) { widthReporter_ = reporter; }

private:
    void Show();
    void Apply(const QRect& rect);

    static constexpr qint64 FrameMs = 16;

    const ControlDefinition& definition_;
    QWidget* widget_;
    const MovePacing& pacing_;
    std::optional<QRect> pending_;
    QElapsedTimer lastShown_;
    QTimer frameTimer_;
    Single left_;
    Single top_;
    Single width_;
    Single height_;
    QWidget* widthReporter_ = nullptr;
};

} // namespace forms

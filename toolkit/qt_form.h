// The form over Qt Widgets: builds the live window from a form definition, keeps each
// control's geometry, and hands Qt's events to the form's handlers. With the files beside it,
// the only code of the program that touches QWidget.
#pragma once

#include "toolkit/form_definition.h"
#include "toolkit/keyboard_drag.h"

#include <memory>
#include <optional>
#include <string_view>

class QMouseEvent;
class QRect;
class QWidget;

namespace forms {

class QtForm final : public Form {
public:
    explicit QtForm(const FormDefinition& definition);
    ~QtForm();
    QtForm(const QtForm&) = delete;
    QtForm& operator=(const QtForm&) = delete;

    // Where the form's events go; set before Load.
    void SetEvents(FormEvents& events);
    // Raises Load once; the window stays hidden.
    void RaiseLoad();
    void Show();

    Single ScaleWidth() const override;
    Single ScaleHeight() const override;
    Control& ControlNamed(std::string_view name) override;
    void Unload() override;

    // For tests and tools: the live widgets.
    QWidget* Window() const;
    QWidget* ClientArea() const;
    QWidget* Widget(std::string_view controlName) const;
    QWidget* MenuBar() const;
    bool IsUnloaded() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// One control of a form over its widget: keeps the exact float geometry the program set, so
// that reads return it at once, and places the widget on the nearest whole pixels. A
// splitter's control takes its bar's mouse events, keys and value to the form's handlers.
class QtControl final : public Control {
public:
    QtControl(QtForm::Impl& form, const ControlDefinition& definition, QWidget* widget);

    const ControlDefinition& Definition() const { return definition_; }
    QWidget* Widget() const { return widget_; }

    // Out of line, in qt_form.cpp with the rest of what a drag runs through the toolkit.
    Single Left() const override;
    Single Top() const override;
    Single Width() const override;
    Single Height() const override;
    Outcome Move(Single left, Single top, Single width, Single height) override;
    Outcome SetWidth(Single width) override;
    void SetBackColor(ColourValue colour) override;

    // The width the widget is shown at, from the geometry set, without asking the widget.
    int ShownWidth() const;

    // Makes this control a splitter that sizes `sized`, once every control of the form exists.
    void MakeSplitter(QtControl& sized);

    // A splitter's bar hands these on. Moves arrive with no button held too.
    void Mouse(MouseEventKind kind, const QMouseEvent& event);
    void Key(DragKey key, KeyStep step);
    // Its value is the width the sized control is shown at, within the margins of the client
    // area; a value set puts the bar's left edge there, as a drop there would.
    int Value() const;
    int MinimumValue() const;
    int MaximumValue() const;
    void SetValue(double left);

private:
    QRect ShownGeometry() const;
    // After a drop's handlers, so that the width announced is the one the drop's layout left.
    void AnnounceDrop();

    QtForm::Impl& form_;
    const ControlDefinition& definition_;
    QWidget* widget_;
    Single left_;
    Single top_;
    Single width_;
    Single height_;
    // A width written, kept or refused, is a drop, which the splitter beside it announces.
    bool widthWritten_ = false;

    struct Splitter {
        QtControl& sized;
        KeyboardDrag keys;
    };
    std::optional<Splitter> splitter_;
};

} // namespace forms

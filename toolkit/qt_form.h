// The form over Qt Widgets: builds the live window from a form definition and turns Qt's
// events into the form's events. With the files beside it, the only code of the program that
// touches QWidget.
#pragma once

#include "toolkit/form_definition.h"

#include <memory>
#include <string_view>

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

} // namespace forms

// The toolkit boundary over Qt Widgets: builds a live window from a form definition, keeps
// the exact float geometry the program sets while showing whole pixels, and turns Qt's
// events into the form's events. The only code of the program that touches QWidget.
#pragma once

#include "toolkit/forms.h"

#include <memory>
#include <string_view>

class QWidget;

namespace forms {

// The application object: Qt started with no command line of the user's, so that options
// such as -reverse or -geometry cannot change the window.
class Application {
public:
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Raises Load, shows the form and runs the event loop until its window is gone.
    void Run(class QtForm& form);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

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

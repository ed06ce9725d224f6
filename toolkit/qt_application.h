// The application object over Qt: Qt started with no command line of the user's, so that
// options such as -reverse or -geometry cannot change the window, and without the parts of Qt
// the program never uses.
#pragma once

#include <memory>

namespace forms {

class QtForm;

class Application {
public:
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Raises Load, shows the form and runs the event loop until its window is gone.
    void Run(QtForm& form);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace forms

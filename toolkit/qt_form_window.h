// The form's top-level window: its menu bar of commands standing directly on the bar, and the
// client area below it. It reports a chosen command and its own closing.
#pragma once

#include "toolkit/form_definition.h"

#include <QWidget>

#include <functional>

class QAction;
class QMenuBar;

namespace forms {

class ClientArea;

class FormWindow final : public QWidget {
public:
    // The position of the chosen item in the menu's definition.
    using MenuSink = std::function<void(std::size_t item)>;
    using CloseSink = std::function<void()>;

    FormWindow(std::span<const MenuItemDefinition> menu, MenuSink menuChosen, CloseSink closing);

    QMenuBar* MenuBar() const { return menuBar_; }
    ClientArea* Client() const { return client_; }

    // Places the menu bar along the top and the client area under it.
    void Arrange();

protected:
    void resizeEvent(QResizeEvent*) override { Arrange(); }
    void closeEvent(QCloseEvent* event) override;

private:
    void MenuTriggered(QAction* action);

    MenuSink menuChosen_;
    CloseSink closing_;
    QMenuBar* menuBar_;
    ClientArea* client_;
};

} // namespace forms

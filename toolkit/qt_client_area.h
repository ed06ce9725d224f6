// The form's client area: the parent of its controls, which holds the docked ones along their
// edge through every resize and then reports the new size.
#pragma once

#include <QWidget>

#include <functional>
#include <vector>

namespace forms {

class QtControl;

class ClientArea final : public QWidget {
public:
    using ResizeSink = std::function<void()>;

    explicit ClientArea(QWidget* parent);

    // Called after the docked controls have been placed for the new size.
    void SetResizeSink(ResizeSink sink) { resized_ = std::move(sink); }
    // Held along the bottom edge, as wide as the client area, at its own height.
    void DockToBottom(QtControl& control) { docked_.push_back(&control); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<QtControl*> docked_;
    ResizeSink resized_;
};

} // namespace forms

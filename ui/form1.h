// The program's window as its handlers see it: the state they share between events, the
// pane layout, the splitter drag and the exit command, all written over the toolkit's
// operations so that they run the same on the real toolkit and on a test double.
#pragma once

#include "toolkit/forms.h"

#include <cstdint>
#include <limits>

namespace ui {

// The fields the window keeps between events, in this order.
struct FormState {
    std::int16_t PaneTop = 0;    // top edge of both lists and the bar
    std::int16_t PaneLeft = 0;   // left origin of the panes; the left list sits one pixel left of it
    std::int16_t RightLeft = 0;  // left edge of the right list
    std::int16_t LeftWidth = 0;  // width of the left list, rounded
    std::int16_t RightWidth = 0; // width of the right list less one
    std::int16_t PaneHeight = 0; // height of both lists and the bar
    std::int32_t DragX = 0;      // rounded pointer X over the bar at the last handled drag event

    friend bool operator==(const FormState&, const FormState&) = default;
};

// DragX while no drag is in progress.
inline constexpr std::int32_t NoDrag = std::numeric_limits<std::int32_t>::max();

// The bar's colours and size while it follows the pointer, and the drop's margin.
inline constexpr forms::ColourValue DragColour{0x00808080u}; // mid grey
inline constexpr forms::ColourValue RestColour = forms::System(forms::SystemColour::ButtonFace);
inline constexpr std::int16_t BarWidth = 3;
inline constexpr double BarHeightInset = 2;
inline constexpr double DropMargin = 60;

class Form1 final : public forms::FormEvents {
public:
    explicit Form1(forms::Form& form);

    const FormState& State() const { return state_; }

    // Toolkit events.
    void Load() override;
    void Resize() override { LayoutPanes(); }
    void Mouse(forms::MouseEventKind kind, std::string_view control, const forms::MouseArgs& args) override;
    void MenuClick(std::string_view menu, std::int16_t index) override;

    // Procedures of the window, reached by the toolkit's events and by the window's own calls.
    void LayoutPanes();
    void Splitter_MouseDown(const forms::MouseArgs& args);
    void Splitter_MouseMove(const forms::MouseArgs& args);
    void Splitter_MouseUp(const forms::MouseArgs& args);
    void mnuBar_Click(std::int16_t Index);

private:
    void MoveBar(forms::Single X);

    forms::Form& form_;
    forms::Control& Sbar_;
    forms::Control& Splitter_;
    forms::Control& lstTel_;
    forms::Control& lstpers_;
    FormState state_{};
};

} // namespace ui

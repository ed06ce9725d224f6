#include "ui/form1.h"

#include "ui/form1_definition.h"

namespace ui {

Form1::Form1(forms::Form& form)
    : form_(form), Sbar_(form.ControlNamed(Sbar)), Splitter_(form.ControlNamed(Splitter)),
      lstTel_(form.ControlNamed(lstTel)), lstpers_(form.ControlNamed(lstpers))
{
}

void Form1::Load()
{
    state_.DragX = NoDrag;
    LayoutPanes();
}

void Form1::Mouse(forms::MouseEventKind kind, std::string_view control, const forms::MouseArgs& args)
{
    if (control != Splitter)
        return;
    switch (kind) {
    case forms::MouseEventKind::Down: Splitter_MouseDown(args); break;
    case forms::MouseEventKind::Move: Splitter_MouseMove(args); break;
    case forms::MouseEventKind::Up: Splitter_MouseUp(args); break;
    }
}

void Form1::MenuClick(std::string_view menu, std::int16_t index)
{
    if (menu == mnuBar)
        mnuBar_Click(index);
}

// Whatever the element and whatever a drag is doing, the window goes.
void Form1::mnuBar_Click(std::int16_t /*Index*/)
{
    form_.Unload();
}

} // namespace ui

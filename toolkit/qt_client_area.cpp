// The client area's docking: the docked controls are placed for each new size before the form hears of it.
#include "toolkit/qt_client_area.h"

#include "toolkit/qt_control.h"

namespace forms {

ClientArea::ClientArea(QWidget* parent) : QWidget(parent)
{
    // Painted in the window's colour by itself, so that the window is never painted under it.
    setAutoFillBackground(true);
}

void ClientArea::resizeEvent(QResizeEvent*)
{
    const auto clientWidth = static_cast<Single>(width());
    const auto clientHeight = static_cast<Single>(height());
    for (QtControl* control : docked_) {
        const Single height = control->Height();
        (void)control->Move(0, clientHeight - height, clientWidth, height);
    }
    if (resized_)
        resized_();
}

} // namespace forms

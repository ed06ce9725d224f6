// The style in which the form's controls draw their frames: the application's own style, with
// each frame laid on the whole device pixels that its control covers, so that at a fractional
// display scale no side of a frame is lost, doubled or drawn off the control's edge.
#pragma once

#include <QProxyStyle>
#include <QStyleOption>

namespace forms {

class FrameStyle final : public QProxyStyle {
public:
    FrameStyle();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;

private:
    void DrawOnDevicePixels(const QStyleOptionFrame& frame, QPainter& painter, const QWidget* widget) const;
};

} // namespace forms

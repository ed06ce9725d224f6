// The pointer's motions over one window taken straight from the X server's events, while a
// control dragged there is drawn by the server: each goes to the control at once, in the pass
// of the event loop that reads it, instead of through Qt's queue of window system events.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointF>

#include <cstdint>
#include <functional>

namespace forms {

class X11Motions final : public QAbstractNativeEventFilter {
public:
    // A motion at a position in device pixels of the window, with the buttons and modifiers held.
    using MotionSink = std::function<void(QPointF position, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)>;

    explicit X11Motions(MotionSink sink) : sink_(std::move(sink)) {}
    ~X11Motions() override { Stop(); }
    X11Motions(const X11Motions&) = delete;
    X11Motions& operator=(const X11Motions&) = delete;

    // Takes the motions over the native window `window`; `inputOpcode` is the X Input
    // extension's major opcode, or 0 where the server has none.
    void Start(std::uint32_t window, std::uint8_t inputOpcode);
    // Leaves them to Qt again; may be called from within the sink.
    void Stop();
    bool Started() const { return started_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // Takes motions again: Qt has delivered what came before the motion it has just delivered.
    void Arm() { armed_ = true; }

private:
    // Whether Qt may still hold undelivered input that came before a motion now: then the
    // motion goes through Qt's queue too, so that the control gets the events in order.
    bool armed_ = true;
    MotionSink sink_;
    bool started_ = false;
    std::uint32_t window_ = 0;
    std::uint8_t inputOpcode_ = 0;
};

} // namespace forms

// The backdrop: while a control that holds the pointer moves, an opaque layer over the client
// area, just behind that control, shows a picture of everything behind it. Qt paints nothing
// the layer covers, so a move costs a copy of the control's pixels to its new place and the
// strip it leaves, drawn from the picture. The picture is taken when the layer is laid, and
// the layer goes as soon as anything behind the control may look different. On an X server the
// moves are drawn there instead, from the picture and the control's own held as pixmaps, while
// Qt draws nothing in the client area; it draws the area again as soon as anything else is drawn.
#pragma once

#include "toolkit/qt_x11_motions.h"
#include "toolkit/qt_x11_mover.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace forms {

class Backdrop final : public QWidget {
public:
    // Hidden until it is laid; it takes no input and no focus.
    explicit Backdrop(QWidget* clientArea);

    // Lays the layer over the client area just behind mover, a child of the client area.
    void LayBehind(QWidget& mover);
    // Takes the layer away; what lay under it is painted by its own widgets again.
    void Lift();
    bool Laid() const { return mover_ != nullptr; }

    // Draws the mover at `rect` in the client area without Qt, where it can: over the layer, at
    // the same size, on an X server, at a whole display scale; Qt then draws nothing in the area
    // until it settles. False where Qt is to draw the move.
    bool PlaceMover(QWidget& mover, const QRect& rect);
    // Hands the client area's drawing back to Qt, which draws it whole again.
    void Settle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Draws the window's background and every widget under the layer into the picture.
    void TakePicture();
    // The pictures held on the X server from the first move drawn there; false where it
    // cannot draw the moves.
    bool HoldOnServer();
    // A rectangle in the client area, in device pixels of the window.
    QRect ToDevice(const QRect& rect) const;
    // Hands the mover a motion of the pointer at a place in device pixels of the window, as
    // Qt would.
    void DeliverMotion(QPointF position, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

    QWidget* mover_ = nullptr;
    // The client area and the widgets under the layer, watched while it lies.
    QList<QPointer<QWidget>> under_;
    // In device pixels of the whole window, so that each widget is drawn at the same place
    // within a device pixel as on the screen.
    QImage picture_;

    // Kept from drag to drag; it holds pictures from the first move drawn there to the lift.
    std::unique_ptr<X11Mover> server_;
    bool holding_ = false;
    // Found unable to draw this drag's moves.
    bool refused_ = false;
    QPointer<QWindow> handle_;
    // Whether the server has drawn moves that Qt has not.
    bool drawnByServer_ = false;
    // Meanwhile the pointer's motions come to the mover straight from the server's events.
    X11Motions motions_;
    bool moverOpaque_ = false;
};

} // namespace forms

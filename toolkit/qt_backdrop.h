// The backdrop: while a control that holds the pointer moves, an opaque layer over the client
// area, just behind that control, shows a picture of everything behind it. Qt paints nothing
// the layer covers, so a move costs a copy of the control's pixels to its new place and the
// strip it leaves, drawn from the picture. The picture is taken when the layer is laid, and
// the layer goes as soon as anything behind the control may look different.
#pragma once

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Draws the window's background and every widget under the layer into the picture.
    void TakePicture();

    QWidget* mover_ = nullptr;
    // The client area and the widgets under the layer, watched while it lies.
    QList<QPointer<QWidget>> under_;
    // In device pixels of the whole window, so that each widget is drawn at the same place
    // within a device pixel as on the screen.
    QImage picture_;
};

} // namespace forms

// The picture box: a plain area in one background colour, with an optional sunken border and
// a cursor picture of its own, that hands its mouse events on; and what assistive technology
// is told it is.
#pragma once

#include "toolkit/form_definition.h"

#include <QColor>
#include <QFrame>

#include <functional>

class QAccessibleInterface;
class QMouseEvent;

namespace forms {

class PictureBox final : public QFrame {
public:
    using MouseSink = std::function<void(MouseEventKind kind, const QMouseEvent& event)>;

    PictureBox(QWidget* parent, BorderStyle border);

    void SetBackColour(QColor colour);
    QColor BackColour() const { return backColour_; }

    // Moves arrive with no button held too.
    void SetMouseSink(MouseSink sink);
    void SetCursorPicture(const CursorPicture& picture);

    // A separator reports the width of another control as its value.
    void SetAccessibleRole(AccessibleRole role) { accessibleRole_ = role; }
    AccessibleRole GetAccessibleRole() const { return accessibleRole_; }
    void SetValueSource(const QWidget* source) { valueSource_ = source; }
    const QWidget* ValueSource() const { return valueSource_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override { Deliver(MouseEventKind::Down, *event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { Deliver(MouseEventKind::Down, *event); }
    void mouseMoveEvent(QMouseEvent* event) override { Deliver(MouseEventKind::Move, *event); }
    void mouseReleaseEvent(QMouseEvent* event) override { Deliver(MouseEventKind::Up, *event); }

private:
    void Deliver(MouseEventKind kind, const QMouseEvent& event);
    void UpdateCursor();

    QColor backColour_;
    const CursorPicture* cursorPicture_ = nullptr;
    int cursorScale_ = 0;
    AccessibleRole accessibleRole_ = AccessibleRole::Default;
    const QWidget* valueSource_ = nullptr;
    MouseSink sink_;
};

// Makes the accessible interface of a picture box whose role its definition names; for any
// other object, none, so that Qt's own factories answer. Installed with QAccessible::installFactory.
QAccessibleInterface* PictureBoxAccessibleFactory(const QString& className, QObject* object);

} // namespace forms

// The picture box: a plain area in one background colour, with an optional sunken border and
// a cursor picture of its own, that hands its mouse events on, and its keys when it moves from
// the keyboard; and what assistive technology is told it is.
#pragma once

#include "toolkit/form_definition.h"
#include "toolkit/keyboard_drag.h"

#include <QColor>
#include <QFrame>

#include <functional>

class QAccessibleInterface;
class QMouseEvent;

namespace forms {

// The value a picture box reports to assistive technology, in whole pixels, and where a value
// set there goes.
class AccessibleValueSource {
public:
    virtual int Current() const = 0;
    virtual int Minimum() const = 0;
    virtual int Maximum() const = 0;
    virtual void Set(double value) = 0;

protected:
    ~AccessibleValueSource() = default;
};

class PictureBox final : public QFrame {
public:
    using MouseSink = std::function<void(MouseEventKind kind, const QMouseEvent& event)>;
    using KeySink = std::function<void(DragKey key, KeyStep step)>;

    // Its role is fixed from the start, since Qt makes its accessible interface once.
    PictureBox(QWidget* parent, BorderStyle border, KeyboardMove keyboard, AccessibleRole role);

    void SetBackColour(QColor colour);

    // Moves arrive with no button held too.
    void SetMouseSink(MouseSink sink);
    void SetCursorPicture(const CursorPicture& picture);

    // Where a box moved from the keyboard hands the keys that move it, while it has the focus.
    void SetKeySink(KeySink sink) { keySink_ = std::move(sink); }

    AccessibleRole GetAccessibleRole() const { return accessibleRole_; }
    AccessibleValueSource* Value() const { return value_; }
    // `value` outlives the box.
    void SetValue(AccessibleValueSource* value) { value_ = value; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override { Deliver(MouseEventKind::Down, *event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { Deliver(MouseEventKind::Down, *event); }
    void mouseMoveEvent(QMouseEvent* event) override { Deliver(MouseEventKind::Move, *event); }
    void mouseReleaseEvent(QMouseEvent* event) override { Deliver(MouseEventKind::Up, *event); }
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Deliver(MouseEventKind kind, const QMouseEvent& event);
    void UpdateCursor();
    QColor ShownColour() const;

    QColor backColour_;
    const CursorPicture* cursorPicture_ = nullptr;
    int cursorScale_ = 0;
    AccessibleRole accessibleRole_;
    AccessibleValueSource* value_ = nullptr;
    MouseSink sink_;
    KeySink keySink_;
};

// Makes the accessible interface of a picture box whose role its definition names; for any
// other object, none, so that Qt's own factories answer. Installed with QAccessible::installFactory.
QAccessibleInterface* PictureBoxAccessibleFactory(const QString& className, QObject* object);

} // namespace forms

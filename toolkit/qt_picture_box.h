// The picture box: a plain area in one background colour, with an optional sunken border; as
// a splitter's bar, a tab stop with a cursor of its own that hands its mouse events and keys
// to its control. And what assistive technology is told it is, and how a colour value shows.
#pragma once

#include "toolkit/qt_form.h"

#include <QColor>
#include <QFrame>
#include <QPalette>

class QAbstractScrollArea;
class QAccessibleInterface;

namespace forms {

class PictureBox final : public QFrame {
public:
    // Made whole from its definition but bare: its input goes nowhere until handed on. Its role
    // is fixed from the start, since Qt makes its accessible interface once.
    PictureBox(QWidget* parent, const ControlDefinition& definition);

    void SetBackground(ColourValue colour);

    // A splitter's bar, once every control of the form exists: its mouse events, keys and
    // value go to its control from now on, and at rest it stands apart from `pane`, which it sizes.
    void HandInputTo(QtControl& splitter, const QAbstractScrollArea* pane);
    QtControl* Splitter() const { return splitter_; }
    AccessibleRole Role() const { return role_; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override { Deliver(MouseEventKind::Down, *event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { Deliver(MouseEventKind::Down, *event); }
    void mouseMoveEvent(QMouseEvent* event) override { Deliver(MouseEventKind::Move, *event); }
    void mouseReleaseEvent(QMouseEvent* event) override { Deliver(MouseEventKind::Up, *event); }
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Deliver(MouseEventKind kind, const QMouseEvent& event)
    {
        if (splitter_ != nullptr)
            splitter_->Mouse(kind, event);
    }
    void UpdateCursor();
    QColor ShownColour() const;

    // A system colour is kept as such and resolved at each paint, so that the box follows the
    // desktop's colour scheme when it changes.
    ColourValue backColour_ = System(SystemColour::ButtonFace);
    const CursorPicture* cursorPicture_ = nullptr;
    int cursorScale_ = 0;
    AccessibleRole role_;
    QtControl* splitter_ = nullptr;
    const QAbstractScrollArea* pane_ = nullptr;
};

// Makes the accessible interface of a picture box whose role its definition names; for any
// other object, none, so that Qt's own factories answer. Installed with QAccessible::installFactory.
QAccessibleInterface* PictureBoxAccessibleFactory(const QString& className, QObject* object);

// The palette role through which a system colour follows the desktop's scheme.
QPalette::ColorRole SystemColourRole(ColourValue colour);
// A colour value as it shows now: a system colour through `palette`, RGB as it is.
QColor ResolveColour(ColourValue colour, const QPalette& palette);
// A splitter's bar at rest in a system colour that shows as `colour`, beside `pane`: that colour
// where the divider already stands apart from the pane's interior, else one that does.
QColor DividerColour(QColor colour, const QPalette& palette, const QAbstractScrollArea& pane);

} // namespace forms

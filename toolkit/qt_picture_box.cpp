// The picture box's painting, cursor and mouse hand-off, and its accessible interface.
#include "toolkit/qt_picture_box.h"

#include "toolkit/qt_conversions.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace forms {

PictureBox::PictureBox(QWidget* parent, BorderStyle border, KeyboardMove keyboard, AccessibleRole role)
    : QFrame(parent), accessibleRole_(role)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tab and Shift+Tab reach a box moved from the keyboard; a mouse press never focuses it, so
    // that a mouse drag looks the same whatever has the focus.
    setFocusPolicy(keyboard == KeyboardMove::None ? Qt::NoFocus : Qt::TabFocus);
    if (border == BorderStyle::FixedSingle) {
        setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
        setLineWidth(2);
    }
}

void PictureBox::SetBackColour(QColor colour)
{
    if (colour == backColour_)
        return;
    backColour_ = colour;
    update();
}

void PictureBox::SetMouseSink(MouseSink sink)
{
    sink_ = std::move(sink);
    setMouseTracking(true);
}

void PictureBox::SetCursorPicture(const CursorPicture& picture)
{
    cursorPicture_ = &picture;
    UpdateCursor();
}

void PictureBox::showEvent(QShowEvent* event)
{
    // The window is made by now: on a screen of another scale the cursor picture is made anew.
    if (QWindow* handle = window()->windowHandle())
        connect(handle, &QWindow::screenChanged, this, &PictureBox::UpdateCursor, Qt::UniqueConnection);
    UpdateCursor();
    QFrame::showEvent(event);
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), ShownColour());
    }
    // A box with no border has no frame shape (its frame style still holds a shadow).
    if (frameShape() != QFrame::NoFrame)
        QFrame::paintEvent(event);
}

// While it has the focus, across its whole width in the style's highlight colour; its own
// colour again once the focus leaves (Qt repaints a focusable widget on both).
QColor PictureBox::ShownColour() const
{
    return hasFocus() ? palette().color(QPalette::Highlight) : backColour_;
}

void PictureBox::keyPressEvent(QKeyEvent* event)
{
    // Auto-repeated presses move it as each press does.
    const auto press = DragKeyOf(event->key(), event->modifiers());
    if (!keySink_ || !press) {
        QFrame::keyPressEvent(event);
        return;
    }
    keySink_(press->key, press->step);
}

void PictureBox::Deliver(MouseEventKind kind, const QMouseEvent& event)
{
    if (sink_)
        sink_(kind, event);
}

void PictureBox::UpdateCursor()
{
    const int scale = CursorScale(devicePixelRatioF());
    if (cursorPicture_ == nullptr || scale == cursorScale_)
        return;
    cursorScale_ = scale;
    setCursor(MakeCursor(*cursorPicture_, scale));
}

namespace {

// A picture box as assistive technology sees it: the role from its definition, and the value
// that it reports, if any.
class PictureBoxAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    PictureBoxAccessible(PictureBox* box, QAccessible::Role role) : QAccessibleWidget(box, role), box_(box) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface && box_->Value() != nullptr)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return box_->Value()->Current(); }
    void setCurrentValue(const QVariant& value) override
    {
        bool isNumber = false;
        const double number = value.toDouble(&isNumber);
        if (isNumber)
            box_->Value()->Set(number);
    }
    QVariant maximumValue() const override { return box_->Value()->Maximum(); }
    QVariant minimumValue() const override { return box_->Value()->Minimum(); }
    QVariant minimumStepSize() const override { return 1; }

private:
    PictureBox* box_;
};

} // namespace

QAccessibleInterface* PictureBoxAccessibleFactory(const QString&, QObject* object)
{
    auto* box = dynamic_cast<PictureBox*>(object);
    if (box == nullptr)
        return nullptr;
    switch (box->GetAccessibleRole()) {
    case AccessibleRole::Default: break;
    case AccessibleRole::Separator: return new PictureBoxAccessible(box, QAccessible::Separator);
    case AccessibleRole::StatusBar: return new PictureBoxAccessible(box, QAccessible::StatusBar);
    }
    return nullptr;
}

} // namespace forms

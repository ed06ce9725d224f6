// The picture box's painting, cursor and mouse hand-off, and its accessible interface.
#include "toolkit/qt_picture_box.h"

#include "toolkit/qt_conversions.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>

namespace forms {

PictureBox::PictureBox(QWidget* parent, BorderStyle border) : QFrame(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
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

bool PictureBox::event(QEvent* event)
{
    // Moved to a screen of another scale.
    if (event->type() == QEvent::ScreenChangeInternal)
        UpdateCursor();
    return QFrame::event(event);
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), backColour_);
    }
    if (frameStyle() != QFrame::NoFrame)
        QFrame::paintEvent(event);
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

// A picture box as assistive technology sees it: the role from its definition, and for a
// separator the value and range of the width that it reports, in whole pixels as shown.
class PictureBoxAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    PictureBoxAccessible(PictureBox* box, QAccessible::Role role) : QAccessibleWidget(box, role), box_(box) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface && box_->ValueSource() != nullptr)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return box_->ValueSource()->width(); }
    // The bar is moved with the mouse only.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return box_->parentWidget()->width(); }
    QVariant minimumValue() const override { return 0; }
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

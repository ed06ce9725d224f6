// The picture box's painting, cursor and keys, and its accessible interface.
#include "toolkit/qt_picture_box.h"

#include "toolkit/qt_pictures.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <optional>

namespace forms {
namespace {

struct DragKeyPress {
    DragKey key;
    KeyStep step;
};

// The key as a keyboard drag; none for any other key, or with Ctrl, Alt or Meta held.
std::optional<DragKeyPress> DragKeyOf(int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    const KeyStep step = modifiers & Qt::ShiftModifier ? KeyStep::Fine : KeyStep::Coarse;
    switch (key) {
    case Qt::Key_Left: return DragKeyPress{DragKey::Left, step};
    case Qt::Key_Right: return DragKeyPress{DragKey::Right, step};
    case Qt::Key_Home: return DragKeyPress{DragKey::Home, step};
    case Qt::Key_End: return DragKeyPress{DragKey::End, step};
    default: return std::nullopt;
    }
}

} // namespace

PictureBox::PictureBox(QWidget* parent, const ControlDefinition& definition)
    : QFrame(parent), role_(definition.accessibleRole)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tab and Shift+Tab reach a splitter's bar; a mouse press never focuses it, so that a mouse
    // drag looks the same whatever has the focus.
    setFocusPolicy(definition.splitter ? Qt::TabFocus : Qt::NoFocus);
    if (definition.border == BorderStyle::FixedSingle) {
        setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
        setLineWidth(2);
    }
    if (definition.splitter && definition.splitter->cursor != nullptr) {
        cursorPicture_ = definition.splitter->cursor;
        UpdateCursor();
    }
}

void PictureBox::SetBackground(ColourValue colour)
{
    if (colour == backColour_)
        return;
    backColour_ = colour;
    update();
}

void PictureBox::HandInputTo(QtControl& splitter)
{
    splitter_ = &splitter;
    setMouseTracking(true);
}

bool PictureBox::event(QEvent* event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    // The window's own ratio can change on the same screen, as when a Wayland compositor scales
    // its output anew.
    if (event->type() == QEvent::DevicePixelRatioChange)
        UpdateCursor();
#endif
    return QFrame::event(event);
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
    return hasFocus() ? palette().color(QPalette::Highlight) : ResolveColour(backColour_, palette());
}

void PictureBox::keyPressEvent(QKeyEvent* event)
{
    // Auto-repeated presses move it as each press does.
    const auto press = DragKeyOf(event->key(), event->modifiers());
    if (splitter_ == nullptr || !press) {
        QFrame::keyPressEvent(event);
        return;
    }
    splitter_->Key(press->key, press->step);
}

void PictureBox::UpdateCursor()
{
    const int scale = CursorScale(devicePixelRatioF());
    if (cursorPicture_ == nullptr || scale == cursorScale_)
        return;
    cursorScale_ = scale;
    setCursor(MakeCursor(*cursorPicture_, scale, CursorPixelsOf(QGuiApplication::platformName())));
}

QPalette::ColorRole SystemColourRole(ColourValue colour)
{
    switch (static_cast<SystemColour>(colour.SystemIndex())) {
    case SystemColour::WindowText: return QPalette::WindowText;
    case SystemColour::ButtonFace: break;
    }
    return QPalette::Button;
}

QColor ResolveColour(ColourValue colour, const QPalette& palette)
{
    if (!colour.IsSystem())
        return QColor(colour.Red(), colour.Green(), colour.Blue());
    return palette.color(SystemColourRole(colour));
}

namespace {

// A picture box as assistive technology sees it: the role from its definition, and a splitter's value.
class PictureBoxAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    PictureBoxAccessible(PictureBox* box, QAccessible::Role role) : QAccessibleWidget(box, role), box_(box) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface && box_->Splitter() != nullptr)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return box_->Splitter()->Value(); }
    void setCurrentValue(const QVariant& value) override
    {
        bool isNumber = false;
        const double number = value.toDouble(&isNumber);
        if (isNumber)
            box_->Splitter()->SetValue(number);
    }
    QVariant maximumValue() const override { return box_->Splitter()->MaximumValue(); }
    QVariant minimumValue() const override { return box_->Splitter()->MinimumValue(); }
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
    switch (box->Role()) {
    case AccessibleRole::Default: break;
    case AccessibleRole::SplitPane: return new PictureBoxAccessible(box, QAccessible::Splitter);
    case AccessibleRole::StatusBar: return new PictureBoxAccessible(box, QAccessible::StatusBar);
    }
    return nullptr;
}

} // namespace forms

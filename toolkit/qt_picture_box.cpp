// The picture box's painting, cursor and keys, and its accessible interface.
#include "toolkit/qt_picture_box.h"

#include "toolkit/qt_pictures.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QWindow>

#include <algorithm>
#include <cmath>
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

void PictureBox::HandInputTo(QtControl& splitter, const QAbstractScrollArea* pane)
{
    splitter_ = &splitter;
    pane_ = pane;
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
    if (hasFocus())
        return palette().color(QPalette::Highlight);
    const QColor colour = ResolveColour(backColour_, palette());
    return pane_ != nullptr && backColour_.IsSystem() ? DividerColour(colour, palette(), *pane_) : colour;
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

// How a splitter's bar at rest stands apart from the panes beside it where the desktop's colours
// alone would not set it apart, as in Breeze, whose lists have no frame and whose button face is
// all but the lists' white.
struct DividerRule {
    // The least contrast ratio between the divider (the bar, or the panes' frame lines beside
    // it) and the panes' interiors with which the bar keeps its own colour.
    double minimumContrast;
    // Else the bar takes the window colour or the window colour this share of the way to the
    // window text, whichever stands further apart: the second is the colour in which Breeze
    // draws a splitter's handle.
    double towardWindowText;
};
constexpr DividerRule Divider{.minimumContrast = 1.5, .towardWindowText = 0.2};

// WCAG's relative luminance, of the sRGB colour's linear light.
double Luminance(QColor colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// WCAG's contrast ratio, from 1 (the same) to 21 (black on white).
double Contrast(QColor one, QColor other)
{
    const double first = Luminance(one);
    const double second = Luminance(other);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor Mix(QColor from, QColor to, double share)
{
    const auto channel = [share](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * share)); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}

// The highest contrast between the pane's frame, as its style draws it at scale 1, and `interior`.
double FrameContrast(const QAbstractScrollArea& pane, QColor interior)
{
    const int lines = pane.frameWidth();
    if (lines <= 0)
        return 1;
    QStyleOptionFrame frame;
    frame.initFrom(&pane);
    frame.rect = QRect(0, 0, 2 * lines + 1, 2 * lines + 1);
    frame.frameShape = pane.frameShape();
    frame.lineWidth = pane.lineWidth();
    frame.midLineWidth = pane.midLineWidth();
    if (pane.frameShadow() == QFrame::Sunken)
        frame.state |= QStyle::State_Sunken;
    else if (pane.frameShadow() == QFrame::Raised)
        frame.state |= QStyle::State_Raised;
    // On the interior, as the frame shows on the screen.
    QImage drawn(frame.rect.size(), QImage::Format_RGB32);
    drawn.fill(interior);
    {
        QPainter painter(&drawn);
        pane.style()->drawControl(QStyle::CE_ShapedFrame, &frame, &painter, &pane);
    }
    double highest = 1;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            highest = std::max(highest, Contrast(drawn.pixelColor(x, y), interior));
    return highest;
}

} // namespace

QColor DividerColour(QColor colour, const QPalette& palette, const QAbstractScrollArea& pane)
{
    const QWidget* viewport = pane.viewport();
    const QColor interior = viewport->palette().color(viewport->backgroundRole());
    if (std::max(Contrast(colour, interior), FrameContrast(pane, interior)) >= Divider.minimumContrast)
        return colour;
    const QColor window = palette.color(QPalette::Window);
    const QColor towardText = Mix(window, palette.color(QPalette::WindowText), Divider.towardWindowText);
    return Contrast(window, interior) >= Contrast(towardText, interior) ? window : towardText;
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

// The form's window and controls as its definition makes them, its operations, and the hand-off
// of Qt's events to the form's handlers.
#include "toolkit/qt_form.h"

#include "toolkit/qt_frame_style.h"
#include "toolkit/qt_list_box.h"
#include "toolkit/qt_picture_box.h"
#include "toolkit/qt_pictures.h"

#include <QAccessible>
#include <QAction>
#include <QCloseEvent>
#include <QListView>
#include <QMenuBar>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace forms {
namespace {

// A coordinate shown on the display: the nearest whole pixel, kept far inside Qt's range.
int ToDisplayPixel(double value)
{
    constexpr double DisplayLimit = 1 << 24;
    return static_cast<int>(std::lround(std::clamp(value, -DisplayLimit, DisplayLimit)));
}

Single TwipsToPixels(int twips)
{
    return static_cast<Single>(twips) / TwipsPerPixel;
}

QString FromView(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::int16_t ButtonMask(Qt::MouseButtons buttons)
{
    return static_cast<std::int16_t>((buttons & Qt::LeftButton ? LeftButton : 0) |
                                     (buttons & Qt::RightButton ? RightButton : 0) |
                                     (buttons & Qt::MiddleButton ? MiddleButton : 0));
}

std::int16_t ShiftState(Qt::KeyboardModifiers modifiers)
{
    return static_cast<std::int16_t>((modifiers & Qt::ShiftModifier ? ShiftKey : 0) |
                                     (modifiers & Qt::ControlModifier ? CtrlKey : 0) |
                                     (modifiers & Qt::AltModifier ? AltKey : 0));
}

} // namespace

// The top-level window: the menu bar, whose commands stand directly on the bar, and the
// client area under it, the parent of the controls.
class FormWindow final : public QWidget {
public:
    explicit FormWindow(QtForm::Impl& form);

    QMenuBar* const menuBar = new QMenuBar(this);
    QWidget* const clientArea = new QWidget(this);

    // Places the menu bar along the top and the client area under it.
    void Arrange();

    // The client area's new size reaches the form through this filter on it.
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void resizeEvent(QResizeEvent*) override { Arrange(); }
    void closeEvent(QCloseEvent* event) override;

private:
    QtForm::Impl& form_;
};

struct QtForm::Impl {
    Impl(QtForm& self, const FormDefinition& formDefinition) : form(self), definition(formDefinition) {}

    QtForm& form;
    const FormDefinition& definition;
    FormEvents* events = nullptr;
    bool loaded = false;
    bool unloaded = false;
    // Everything the window's widgets use or call back into is declared before the window, so
    // that it is made before the widgets and gone only after them.
    FrameStyle frameStyle;
    std::vector<std::unique_ptr<QtControl>> controls; // in definition order, front to back
    std::unique_ptr<FormWindow> window;

    // The handlers, while the form delivers its events to them.
    FormEvents* Handlers() const { return loaded && !unloaded ? events : nullptr; }

    QtControl* Find(std::string_view name) const
    {
        for (const auto& control : controls)
            if (control->Definition().name == name)
                return control.get();
        return nullptr;
    }

    // The docked controls are held along their edge before the handlers hear of a new size.
    void ClientResized()
    {
        const auto clientWidth = static_cast<Single>(window->clientArea->width());
        const auto clientHeight = static_cast<Single>(window->clientArea->height());
        for (const auto& control : controls)
            if (control->Definition().align == Align::Bottom) {
                const Single height = control->Height();
                (void)control->Move(0, clientHeight - height, clientWidth, height);
            }
        if (FormEvents* handlers = Handlers())
            handlers->Resize();
    }

    // A control's widget as its definition makes it, at its design place: bare, so that
    // nothing of it can call back into the form.
    std::unique_ptr<QtControl> MakeControl(const ControlDefinition& control)
    {
        QWidget* widget = nullptr;
        if (control.kind == ControlKind::ListBox)
            widget = new ListBox(window->clientArea);
        else
            widget = new PictureBox(window->clientArea, control);
        widget->setStyle(&frameStyle);
        widget->setObjectName(FromView(control.name));
        widget->setAccessibleName(FromView(control.accessibleName));
        if (control.splitter)
            widget->setAccessibleDescription(FromView(KeyboardMoveHelp));
        return std::make_unique<QtControl>(*this, control, widget);
    }
};

FormWindow::FormWindow(QtForm::Impl& form) : form_(form)
{
    // Each item stands on the bar itself, so choosing it opens no menu.
    menuBar->setNativeMenuBar(false);
    for (const MenuItemDefinition& item : form.definition.menu)
        connect(menuBar->addAction(FromView(item.caption)), &QAction::triggered, this, [this, &item] {
            if (FormEvents* handlers = form_.Handlers())
                handlers->MenuClick(item.name, item.index);
        });
    // Painted in the window's colour by itself, so that the window is never painted under it.
    clientArea->setAutoFillBackground(true);
}

void FormWindow::Arrange()
{
    const int menuHeight = menuBar->sizeHint().height();
    menuBar->setGeometry(0, 0, width(), menuHeight);
    clientArea->setGeometry(0, menuHeight, width(), std::max(0, height() - menuHeight));
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == clientArea && event->type() == QEvent::Resize)
        form_.ClientResized();
    return false;
}

void FormWindow::closeEvent(QCloseEvent* event)
{
    form_.unloaded = true;
    event->accept();
}

QtForm::QtForm(const FormDefinition& definition) : impl_(std::make_unique<Impl>(*this, definition))
{
    // Before any widget exists: Qt makes and keeps a widget's accessible interface as soon as
    // anything about it changes, such as its accessible name, whether or not assistive
    // technology is listening yet.
    QAccessible::installFactory(&PictureBoxAccessibleFactory);
    QAccessible::installFactory(&ListBoxAccessibleFactory);

    Impl& d = *impl_;
    d.window = std::make_unique<FormWindow>(d);
    d.window->setObjectName(FromView(definition.name));
    d.window->setWindowTitle(FromView(definition.caption));
    d.window->setWindowIcon(MakeIcon(definition.icon));
    // The client area at its design place and size; the window's own top-left lies the menu
    // bar's height above it.
    const TwipRect& area = definition.client;
    const int clientLeft = ToDisplayPixel(TwipsToPixels(area.left));
    const int clientTop = ToDisplayPixel(TwipsToPixels(area.top));
    const int clientWidth = ToDisplayPixel(TwipsToPixels(area.width));
    const int clientHeight = ToDisplayPixel(TwipsToPixels(area.height));
    const int menuHeight = d.window->menuBar->sizeHint().height();
    d.window->setGeometry(clientLeft, clientTop - menuHeight, clientWidth, clientHeight + menuHeight);
    d.window->Arrange();

    // Every control first, bare: nothing of a widget can call back into the form before the
    // list is whole. Later siblings are drawn in front, so the front-most control is made last.
    std::vector<std::unique_ptr<QtControl>> backToFront;
    for (std::size_t i = definition.controls.size(); i-- > 0;)
        backToFront.push_back(d.MakeControl(definition.controls[i]));
    d.controls.assign(std::make_move_iterator(backToFront.rbegin()), std::make_move_iterator(backToFront.rend()));

    // Tab follows the tab indexes, and the focus starts on the first control that takes it.
    std::vector<const QtControl*> tabStops;
    for (const auto& control : d.controls)
        if (control->Widget()->focusPolicy() != Qt::NoFocus)
            tabStops.push_back(control.get());
    std::ranges::sort(tabStops, {}, [](const QtControl* control) { return control->Definition().tabIndex; });
    for (std::size_t i = 1; i < tabStops.size(); ++i)
        QWidget::setTabOrder(tabStops[i - 1]->Widget(), tabStops[i]->Widget());
    if (!tabStops.empty())
        tabStops.front()->Widget()->setFocus();

    // Then what reaches the controls from the window, its new sizes, and from a splitter its
    // value, its mouse events and its keys.
    d.window->clientArea->installEventFilter(d.window.get());
    for (const auto& control : d.controls)
        if (const auto& splitter = control->Definition().splitter)
            control->MakeSplitter(static_cast<QtControl&>(ControlNamed(splitter->sizes)));
}

// Nothing reaches the handlers while the window goes: they may be gone already.
QtForm::~QtForm()
{
    impl_->unloaded = true;
}

void QtForm::SetEvents(FormEvents& events)
{
    impl_->events = &events;
}

void QtForm::RaiseLoad()
{
    Impl& d = *impl_;
    if (d.loaded || d.events == nullptr)
        return;
    d.loaded = true;
    d.events->Load();
}

void QtForm::Show()
{
    impl_->window->show();
}

Single QtForm::ScaleWidth() const
{
    return static_cast<Single>(impl_->window->clientArea->width());
}
Single QtForm::ScaleHeight() const
{
    return static_cast<Single>(impl_->window->clientArea->height());
}

Control& QtForm::ControlNamed(std::string_view name)
{
    QtControl* control = impl_->Find(name);
    if (control == nullptr)
        qFatal("no control named %.*s", static_cast<int>(name.size()), name.data());
    return *control;
}

void QtForm::Unload()
{
    Impl& d = *impl_;
    if (d.unloaded)
        return;
    d.unloaded = true;
    // The window goes once the running handler has returned.
    QMetaObject::invokeMethod(d.window.get(), &QWidget::close, Qt::QueuedConnection);
}

QWidget* QtForm::Window() const
{
    return impl_->window.get();
}
QWidget* QtForm::ClientArea() const
{
    return impl_->window->clientArea;
}
QWidget* QtForm::MenuBar() const
{
    return impl_->window->menuBar;
}
bool QtForm::IsUnloaded() const
{
    return impl_->unloaded;
}

QWidget* QtForm::Widget(std::string_view controlName) const
{
    const QtControl* control = impl_->Find(controlName);
    return control != nullptr ? control->Widget() : nullptr;
}

QtControl::QtControl(QtForm::Impl& form, const ControlDefinition& definition, QWidget* widget)
    : form_(form), definition_(definition), widget_(widget), left_(TwipsToPixels(definition.rect.left)),
      top_(TwipsToPixels(definition.rect.top)), width_(TwipsToPixels(definition.rect.width)),
      height_(TwipsToPixels(definition.rect.height))
{
    widget_->setGeometry(ShownGeometry());
}

Single QtControl::Left() const
{
    return left_;
}
Single QtControl::Top() const
{
    return top_;
}
Single QtControl::Width() const
{
    return width_;
}
Single QtControl::Height() const
{
    return height_;
}

// Qt draws the change once the events already posted have been handled.
Outcome QtControl::Move(Single left, Single top, Single width, Single height)
{
    if (!(std::isfinite(left) && std::isfinite(top) && std::isfinite(width) && std::isfinite(height) && width >= 0 &&
          height >= 0))
        return Outcome::Refused;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    widget_->setGeometry(ShownGeometry());
    return Outcome::Done;
}

// Each edge on its nearest whole pixel, so that controls that meet in the program's geometry
// meet on the screen.
QRect QtControl::ShownGeometry() const
{
    const int x0 = ToDisplayPixel(left_);
    const int y0 = ToDisplayPixel(top_);
    const int x1 = ToDisplayPixel(double{left_} + double{width_});
    const int y1 = ToDisplayPixel(double{top_} + double{height_});
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

int QtControl::ShownWidth() const
{
    return ShownGeometry().width();
}

Outcome QtControl::SetWidth(Single width)
{
    widthWritten_ = true;
    return Move(left_, top_, width, height_);
}

// A list shows a system colour as its interior's palette role, which follows the desktop's
// scheme; an RGB colour as its own Base.
void QtControl::SetBackColor(ColourValue colour)
{
    if (auto* box = dynamic_cast<PictureBox*>(widget_)) {
        box->SetBackground(colour);
        return;
    }
    QWidget* interior = static_cast<QListView*>(widget_)->viewport();
    if (colour.IsSystem()) {
        interior->setBackgroundRole(SystemColourRole(colour));
        return;
    }
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::Base, ResolveColour(colour, palette));
    widget_->setPalette(palette);
    interior->setBackgroundRole(QPalette::Base);
}

void QtControl::MakeSplitter(QtControl& sized)
{
    splitter_.emplace(Splitter{sized, KeyboardDrag(form_.form, definition_.name)});
    if (auto* bar = dynamic_cast<PictureBox*>(widget_))
        bar->HandInputTo(*this, qobject_cast<const QAbstractScrollArea*>(sized.Widget()));
}

void QtControl::Mouse(MouseEventKind kind, const QMouseEvent& event)
{
    FormEvents* handlers = form_.Handlers();
    if (handlers == nullptr)
        return;
    // Measured from the edges the program last set, so that Left + X is exactly the pointer's
    // position in the client area, wherever the pointer is.
    const QPoint origin = widget_->pos();
    const QPointF pointer = event.position();
    const Qt::MouseButtons buttons = kind == MouseEventKind::Move ? event.buttons() : Qt::MouseButtons(event.button());
    const MouseArgs args{ButtonMask(buttons), ShiftState(event.modifiers()),
                         static_cast<Single>((origin.x() + pointer.x()) - double{left_}),
                         static_cast<Single>((origin.y() + pointer.y()) - double{top_})};
    splitter_->keys.Noted(kind, args);
    handlers->Mouse(kind, definition_.name, args);
    AnnounceDrop();
}

void QtControl::Key(DragKey key, KeyStep step)
{
    if (FormEvents* handlers = form_.Handlers()) {
        splitter_->keys.Key(*handlers, key, step);
        AnnounceDrop();
    }
}

int QtControl::Value() const
{
    return splitter_->sized.ShownWidth();
}
int QtControl::MinimumValue() const
{
    return definition_.splitter->margin;
}
// The client area is the bar's parent.
int QtControl::MaximumValue() const
{
    return widget_->parentWidget()->width() - definition_.splitter->margin;
}

void QtControl::SetValue(double left)
{
    if (FormEvents* handlers = form_.Handlers()) {
        splitter_->keys.MoveLeftEdgeTo(*handlers, left);
        AnnounceDrop();
    }
}

void QtControl::AnnounceDrop()
{
    QtControl& sized = splitter_->sized;
    if (!std::exchange(sized.widthWritten_, false))
        return;
    QAccessibleValueChangeEvent change(widget_, sized.ShownWidth());
    QAccessible::updateAccessibility(&change);
}

} // namespace forms

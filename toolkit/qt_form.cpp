// The form's construction from its definition, its operations, and the hand-off of Qt's events to
// the form's handlers.
#include "toolkit/qt_form.h"

#include "toolkit/qt_client_area.h"
#include "toolkit/qt_control.h"
#include "toolkit/qt_conversions.h"
#include "toolkit/qt_form_window.h"
#include "toolkit/qt_frame_style.h"
#include "toolkit/qt_picture_box.h"

#include <QAccessible>
#include <QListView>
#include <QMenuBar>
#include <QMouseEvent>

#include <algorithm>
#include <vector>

namespace forms {
namespace {

QString FromView(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A control's widget as its definition makes it, at its design place.
std::unique_ptr<QtControl> MakeControl(const ControlDefinition& control, QWidget& client, FrameStyle& frameStyle)
{
    QWidget* widget = nullptr;
    if (control.kind == ControlKind::ListBox) {
        widget = new QListView(&client);
    } else {
        auto* box = new PictureBox(&client, control.border, control.keyboard, control.accessibleRole);
        box->SetBackColour(ResolveColour(System(SystemColour::ButtonFace), box->palette()));
        if (control.pointer == MousePointer::Custom && control.mouseIcon != nullptr)
            box->SetCursorPicture(*control.mouseIcon);
        widget = box;
    }
    widget->setStyle(&frameStyle);
    widget->setObjectName(FromView(control.name));
    widget->setAccessibleName(FromView(control.accessibleName));
    if (control.keyboard != KeyboardMove::None)
        widget->setAccessibleDescription(FromView(KeyboardMoveHelp));
    return std::make_unique<QtControl>(control, widget);
}

} // namespace

struct QtForm::Impl {
    Impl(const FormDefinition& formDefinition, Form& ownForm) : definition(formDefinition), form(ownForm) {}

    // The value a separator reports: another control's width as shown, within the margin from
    // either edge of the client area that its drop keeps. A value set there moves it as a
    // drop there would, by the keyboard's path.
    class SeparatorValue final : public AccessibleValueSource {
    public:
        SeparatorValue(Impl& form, const AccessibleValueDefinition& definition, KeyboardDrag* drag)
            : form_(form), definition_(definition), drag_(drag)
        {
        }

        int Current() const override
        {
            const QtControl* source = form_.Find(definition_.widthOf);
            return source != nullptr ? source->ShownWidth() : 0;
        }
        int Minimum() const override { return definition_.margin; }
        int Maximum() const override { return form_.window->Client()->width() - definition_.margin; }
        void Set(double value) override
        {
            if (drag_ != nullptr)
                form_.MoveLeftEdge(*drag_, value);
        }

    private:
        Impl& form_;
        const AccessibleValueDefinition& definition_;
        KeyboardDrag* drag_;
    };

    const FormDefinition& definition;
    Form& form;
    FormEvents* events = nullptr;
    bool loaded = false;
    bool unloaded = false;
    // Everything the window's widgets use or call back into is declared before the window, so
    // that it is made before the widgets and gone only after them.
    std::unique_ptr<FrameStyle> frameStyle = std::make_unique<FrameStyle>();
    std::vector<std::unique_ptr<KeyboardDrag>> keyboardDrags;
    std::vector<std::unique_ptr<SeparatorValue>> values;
    std::vector<std::unique_ptr<QtControl>> controls; // in definition order, front to back
    std::unique_ptr<FormWindow> window;

    bool Delivering() const { return events != nullptr && loaded && !unloaded; }

    KeyboardDrag* KeyboardDragFor(const ControlDefinition& control)
    {
        if (control.keyboard == KeyboardMove::None)
            return nullptr;
        return keyboardDrags.emplace_back(std::make_unique<KeyboardDrag>(form, control.name)).get();
    }

    SeparatorValue* ValueFor(const ControlDefinition& control, KeyboardDrag* keyboardDrag)
    {
        if (control.accessibleValue.widthOf.empty())
            return nullptr;
        return values.emplace_back(std::make_unique<SeparatorValue>(*this, control.accessibleValue, keyboardDrag))
            .get();
    }

    QtControl* Find(std::string_view name) const
    {
        for (const auto& control : controls)
            if (control->Definition().name == name)
                return control.get();
        return nullptr;
    }

    void ClientResized()
    {
        if (Delivering())
            events->Resize();
    }

    void Mouse(const QtControl& control, KeyboardDrag* keyboardDrag, MouseEventKind kind, const QMouseEvent& event)
    {
        if (!Delivering())
            return;
        // Measured from the edges the program last set, so that Left + X is exactly the
        // pointer's position in the client area, wherever the pointer is.
        const QPoint origin = control.Widget()->pos();
        const QPointF pointer = event.position();
        MouseArgs args;
        args.Button = ButtonMask(kind == MouseEventKind::Move ? event.buttons() : Qt::MouseButtons(event.button()));
        args.Shift = ShiftState(event.modifiers());
        args.X = static_cast<Single>((origin.x() + pointer.x()) - double{control.Left()});
        args.Y = static_cast<Single>((origin.y() + pointer.y()) - double{control.Top()});
        if (keyboardDrag != nullptr)
            keyboardDrag->Noted(kind, args);
        events->Mouse(kind, control.Definition().name, args);
        AnnounceDrops();
    }

    // After the handler, so that the width announced is the one the drop's layout left.
    void AnnounceDrops()
    {
        for (const auto& control : controls)
            control->AnnounceWrittenWidth();
    }

    void Key(KeyboardDrag& keyboardDrag, DragKey key, KeyStep step)
    {
        if (!Delivering())
            return;
        keyboardDrag.Key(*events, key, step);
        AnnounceDrops();
    }

    void MoveLeftEdge(KeyboardDrag& keyboardDrag, double left)
    {
        if (!Delivering())
            return;
        keyboardDrag.MoveLeftEdgeTo(*events, left);
        AnnounceDrops();
    }

    void MenuChosen(std::size_t item)
    {
        if (!Delivering() || item >= definition.menu.size())
            return;
        const MenuItemDefinition& chosen = definition.menu[item];
        events->MenuClick(chosen.name, chosen.index);
    }
};

QtForm::QtForm(const FormDefinition& definition) : impl_(std::make_unique<Impl>(definition, *this))
{
    // Before any widget exists: Qt makes and keeps a widget's accessible interface as soon as
    // anything about it changes, such as its accessible name, whether or not assistive
    // technology is listening yet.
    QAccessible::installFactory(&PictureBoxAccessibleFactory);

    Impl& d = *impl_;
    d.window = std::make_unique<FormWindow>(
        definition.menu, [&d](std::size_t item) { d.MenuChosen(item); }, [&d] { d.unloaded = true; });
    d.window->setObjectName(FromView(definition.name));
    d.window->setWindowTitle(FromView(definition.caption));
    d.window->setWindowIcon(MakeIcon(definition.icon));
    forms::ClientArea* client = d.window->Client();
    client->SetResizeSink([&d] { d.ClientResized(); });

    // Every control first, bare: nothing of a widget can call back into the form before the
    // list is whole. Later siblings are drawn in front, so the front-most control is made last.
    std::vector<std::unique_ptr<QtControl>> backToFront;
    for (std::size_t i = definition.controls.size(); i-- > 0;)
        backToFront.push_back(MakeControl(definition.controls[i], *client, *d.frameStyle));
    d.controls.assign(std::make_move_iterator(backToFront.rbegin()), std::make_move_iterator(backToFront.rend()));

    // Then what reaches the form from a control: its value, its mouse events and its keys.
    for (const auto& made : d.controls) {
        const ControlDefinition& control = made->Definition();
        KeyboardDrag* keyboardDrag = d.KeyboardDragFor(control);
        if (control.align == Align::Bottom)
            client->DockToBottom(*made);
        auto* box = dynamic_cast<PictureBox*>(made->Widget());
        if (box == nullptr)
            continue;
        box->SetValue(d.ValueFor(control, keyboardDrag));
        if (control.handlesMouse)
            box->SetMouseSink([&d, &target = *made, keyboardDrag](MouseEventKind kind, const QMouseEvent& event) {
                d.Mouse(target, keyboardDrag, kind, event);
            });
        if (keyboardDrag != nullptr)
            box->SetKeySink([&d, keyboardDrag](DragKey key, KeyStep step) { d.Key(*keyboardDrag, key, step); });
    }

    // A control whose value is another's width tells of that width's changes.
    for (const auto& control : d.controls) {
        QtControl* source = d.Find(control->Definition().accessibleValue.widthOf);
        if (source != nullptr)
            source->ReportWidthThrough(control->Widget());
    }

    // Tab order follows the tab indexes.
    std::vector<QtControl*> byTab;
    for (const auto& control : d.controls)
        byTab.push_back(control.get());
    std::sort(byTab.begin(), byTab.end(), [](const QtControl* a, const QtControl* b) {
        return a->Definition().tabIndex < b->Definition().tabIndex;
    });
    for (std::size_t i = 1; i < byTab.size(); ++i)
        QWidget::setTabOrder(byTab[i - 1]->Widget(), byTab[i]->Widget());
    for (QtControl* control : byTab)
        if (control->Widget()->focusPolicy() != Qt::NoFocus) {
            control->Widget()->setFocus();
            break;
        }

    // The client area at its design place and size; the window's own top-left lies the menu
    // bar's height above it.
    const TwipRect& area = definition.client;
    const int clientLeft = ToDisplayPixel(TwipsToPixels(area.left));
    const int clientTop = ToDisplayPixel(TwipsToPixels(area.top));
    const int clientWidth = ToDisplayPixel(TwipsToPixels(area.width));
    const int clientHeight = ToDisplayPixel(TwipsToPixels(area.height));
    const int menuHeight = d.window->MenuBar()->sizeHint().height();
    d.window->setGeometry(clientLeft, clientTop - menuHeight, clientWidth, clientHeight + menuHeight);
    d.window->Arrange();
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
    return static_cast<Single>(impl_->window->Client()->width());
}
Single QtForm::ScaleHeight() const
{
    return static_cast<Single>(impl_->window->Client()->height());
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
    return impl_->window->Client();
}
QWidget* QtForm::MenuBar() const
{
    return impl_->window->MenuBar();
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

} // namespace forms

#include "toolkit/qt_form.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFrame>
#include <QIcon>
#include <QImage>
#include <QListView>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace forms {
namespace {

// Far beyond any screen, well inside Qt's coordinate range.
constexpr double DisplayLimit = 1 << 24;

int ToDisplayPixel(double value)
{
    return static_cast<int>(std::lround(std::clamp(value, -DisplayLimit, DisplayLimit)));
}

Single TwipsToPixels(int twips)
{
    return static_cast<Single>(twips) / TwipsPerPixel;
}

char PixelAt(std::span<const std::string_view> rows, int x, int y)
{
    return rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
}

QIcon MakeIcon(std::span<const IconImage> images)
{
    QIcon icon;
    for (const IconImage& image : images) {
        const std::vector<std::uint32_t> argb = ArgbPixels(image);
        // Copied, since argb goes at the end of the loop.
        const QImage pixels =
            QImage(reinterpret_cast<const uchar*>(argb.data()), image.size, image.size, QImage::Format_ARGB32).copy();
        icon.addPixmap(QPixmap::fromImage(pixels));
    }
    return icon;
}

// The cursor's pixels are device pixels, so on a scaled display each pixel of the picture
// becomes a square of whole-factor size: the cursor stays sharp, and the hot spot stays on
// the top-left of its pixel's square. A fractional scale takes the whole factor below it.
int CursorScale(qreal devicePixelRatio)
{
    return std::max(1, static_cast<int>(std::floor(devicePixelRatio)));
}

QCursor MakeCursor(const CursorPicture& picture, int scale)
{
    // Monochrome cursor: a set bit in both bitmap and mask is black, a set mask bit alone white.
    const int side = picture.size * scale;
    const int stride = (side + 7) / 8;
    std::vector<uchar> shape(static_cast<std::size_t>(stride * side));
    std::vector<uchar> mask(shape.size());
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const char pixel = PixelAt(picture.rows, x / scale, y / scale);
            const auto byte = static_cast<std::size_t>(y * stride + x / 8);
            const auto bit = static_cast<uchar>(1u << (x % 8));
            if (pixel == '#')
                shape[byte] |= bit;
            if (pixel != '.')
                mask[byte] |= bit;
        }
    const QSize size(side, side);
    return QCursor(QBitmap::fromData(size, shape.data(), QImage::Format_MonoLSB),
                   QBitmap::fromData(size, mask.data(), QImage::Format_MonoLSB), picture.hotX * scale,
                   picture.hotY * scale);
}

QColor ResolveColour(ColourValue colour, const QPalette& palette)
{
    if (!colour.IsSystem())
        return QColor(colour.Red(), colour.Green(), colour.Blue());
    switch (static_cast<SystemColour>(colour.SystemIndex())) {
    case SystemColour::WindowText: return palette.color(QPalette::WindowText);
    case SystemColour::ButtonFace: break;
    }
    return palette.color(QPalette::Button);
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

// A picture box: a plain area in one background colour, with an optional sunken border.
class PictureBox final : public QFrame {
public:
    using MouseSink = void (*)(void* formContext, void* controlContext, MouseEventKind kind, const QMouseEvent& event);

    PictureBox(QWidget* parent, BorderStyle border) : QFrame(parent)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
        if (border == BorderStyle::FixedSingle) {
            setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
            setLineWidth(2);
        }
    }

    void SetBackColour(QColor colour)
    {
        if (colour == backColour_)
            return;
        backColour_ = colour;
        update();
    }
    QColor BackColour() const { return backColour_; }

    void SetMouseSink(MouseSink sink, void* formContext, void* controlContext)
    {
        sink_ = sink;
        formContext_ = formContext;
        controlContext_ = controlContext;
        setMouseTracking(true); // moves arrive with no button held too
    }

    void SetCursorPicture(const CursorPicture& picture)
    {
        cursorPicture_ = &picture;
        UpdateCursor();
    }

    // A separator reports the width of another control as its value.
    void SetAccessibleRole(AccessibleRole role) { accessibleRole_ = role; }
    AccessibleRole GetAccessibleRole() const { return accessibleRole_; }
    void SetValueSource(const QWidget* source) { valueSource_ = source; }
    const QWidget* ValueSource() const { return valueSource_; }

protected:
    bool event(QEvent* event) override
    {
        // Moved to a screen of another scale.
        if (event->type() == QEvent::ScreenChangeInternal)
            UpdateCursor();
        return QFrame::event(event);
    }

    void paintEvent(QPaintEvent* event) override
    {
        {
            QPainter painter(this);
            painter.fillRect(event->rect(), backColour_);
        }
        if (frameStyle() != QFrame::NoFrame)
            QFrame::paintEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override { Deliver(MouseEventKind::Down, *event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { Deliver(MouseEventKind::Down, *event); }
    void mouseMoveEvent(QMouseEvent* event) override { Deliver(MouseEventKind::Move, *event); }
    void mouseReleaseEvent(QMouseEvent* event) override { Deliver(MouseEventKind::Up, *event); }

private:
    void Deliver(MouseEventKind kind, const QMouseEvent& event)
    {
        if (sink_)
            sink_(formContext_, controlContext_, kind, event);
    }

    void UpdateCursor()
    {
        const int scale = CursorScale(devicePixelRatioF());
        if (cursorPicture_ == nullptr || scale == cursorScale_)
            return;
        cursorScale_ = scale;
        setCursor(MakeCursor(*cursorPicture_, scale));
    }

    QColor backColour_;
    const CursorPicture* cursorPicture_ = nullptr;
    int cursorScale_ = 0;
    AccessibleRole accessibleRole_ = AccessibleRole::Default;
    const QWidget* valueSource_ = nullptr;
    MouseSink sink_ = nullptr;
    void* formContext_ = nullptr;
    void* controlContext_ = nullptr;
};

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

QAccessibleInterface* AccessibleInterfaceFor(const QString&, QObject* object)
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

} // namespace

// When a control's new place reaches the screen.
enum class MovePacing { Immediate, OncePerFrame };

// One child control: the exact geometry the program set, shown at whole pixels.
class QtControl final : public Control {
public:
    QtControl(const ControlDefinition& definition, QWidget* widget, const MovePacing& pacing)
        : definition_(definition), widget_(widget), pacing_(pacing), left_(TwipsToPixels(definition.rect.left)),
          top_(TwipsToPixels(definition.rect.top)), width_(TwipsToPixels(definition.rect.width)),
          height_(TwipsToPixels(definition.rect.height))
    {
        frameTimer_.setSingleShot(true);
        frameTimer_.setTimerType(Qt::PreciseTimer);
        frameTimer_.callOnTimeout([this] {
            if (pending_)
                Apply(*pending_);
        });
        Show();
    }

    const ControlDefinition& Definition() const { return definition_; }
    QWidget* Widget() const { return widget_; }

    // Shows a move still waiting for its frame.
    void ShowPending()
    {
        if (pending_)
            Apply(*pending_);
    }

    Single Left() const override { return left_; }
    Single Top() const override { return top_; }
    Single Width() const override { return width_; }
    Single Height() const override { return height_; }

    Outcome Move(Single left, Single top, Single width, Single height) override
    {
        if (!Acceptable(left, top, width, height))
            return Outcome::Refused;
        left_ = left;
        top_ = top;
        width_ = width;
        height_ = height;
        Show();
        return Outcome::Done;
    }

    Outcome SetWidth(Single width) override { return Move(left_, top_, width, height_); }

    void SetBackColor(ColourValue colour) override
    {
        if (auto* box = dynamic_cast<PictureBox*>(widget_))
            box->SetBackColour(ResolveColour(colour, box->palette()));
        else {
            QPalette palette = widget_->palette();
            palette.setColor(QPalette::Base, ResolveColour(colour, palette));
            widget_->setPalette(palette);
        }
    }

    // Assistive technology hears of each change of the width shown, through the control
    // that reports it.
    void ReportWidthThrough(QWidget* reporter) { widthReporter_ = reporter; }

    // Docked to the bottom edge: as wide as the client area, at its own height.
    void Dock(Single clientWidth, Single clientHeight)
    {
        if (definition_.align != Align::Bottom)
            return;
        (void)Move(0, clientHeight - height_, clientWidth, height_);
    }

private:
    static bool Acceptable(Single left, Single top, Single width, Single height)
    {
        return std::isfinite(left) && std::isfinite(top) && std::isfinite(width) && std::isfinite(height) &&
               width >= 0 && height >= 0;
    }

    void Show()
    {
        const int x0 = ToDisplayPixel(left_);
        const int y0 = ToDisplayPixel(top_);
        const int x1 = ToDisplayPixel(double{left_} + double{width_});
        const int y1 = ToDisplayPixel(double{top_} + double{height_});
        const QRect rect(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
        if (pacing_ == MovePacing::OncePerFrame && lastShown_.isValid() && lastShown_.elapsed() < FrameMs) {
            pending_ = rect;
            if (!frameTimer_.isActive())
                frameTimer_.start(static_cast<int>(FrameMs - lastShown_.elapsed()));
            return;
        }
        Apply(rect);
    }

    void Apply(const QRect& rect)
    {
        frameTimer_.stop();
        pending_.reset();
        lastShown_.start();
        const int shownWidth = widget_->width();
        widget_->setGeometry(rect);
        if (widthReporter_ != nullptr && widget_->width() != shownWidth) {
            QAccessibleValueChangeEvent change(widthReporter_, widget_->width());
            QAccessible::updateAccessibility(&change);
        }
    }

    static constexpr qint64 FrameMs = 16;

    const ControlDefinition& definition_;
    QWidget* widget_;
    const MovePacing& pacing_;
    std::optional<QRect> pending_;
    QElapsedTimer lastShown_;
    QTimer frameTimer_;
    Single left_;
    Single top_;
    Single width_;
    Single height_;
    QWidget* widthReporter_ = nullptr;
};

namespace {

// The client area: keeps docked controls in place and reports its size changes.
class ClientAreaWidget final : public QWidget {
public:
    using ResizeSink = void (*)(void* context);

    ClientAreaWidget(QWidget* parent, ResizeSink sink, void* context) : QWidget(parent), sink_(sink), context_(context)
    {
    }

protected:
    void resizeEvent(QResizeEvent*) override { sink_(context_); }

private:
    ResizeSink sink_;
    void* context_;
};

// The top-level window: the menu bar above the client area.
class FormWindow final : public QWidget {
public:
    using CloseSink = void (*)(void* context);
    using MenuSink = void (*)(void* context, int item);

    FormWindow(CloseSink closeSink, MenuSink menuSink, void* context)
        : closeSink_(closeSink), menuSink_(menuSink), context_(context)
    {
    }

    void MenuTriggered(QAction* action) { menuSink_(context_, action->data().toInt()); }

    void SetParts(QMenuBar* menuBar, QWidget* client)
    {
        menuBar_ = menuBar;
        client_ = client;
    }

    void Arrange()
    {
        const int menuHeight = menuBar_->sizeHint().height();
        menuBar_->setGeometry(0, 0, width(), menuHeight);
        client_->setGeometry(0, menuHeight, width(), std::max(0, height() - menuHeight));
    }

protected:
    void resizeEvent(QResizeEvent*) override { Arrange(); }
    void closeEvent(QCloseEvent* event) override
    {
        closeSink_(context_);
        event->accept();
    }

private:
    CloseSink closeSink_;
    MenuSink menuSink_;
    void* context_;
    QMenuBar* menuBar_ = nullptr;
    QWidget* client_ = nullptr;
};

} // namespace

struct QtForm::Impl {
    explicit Impl(const FormDefinition& formDefinition) : definition(formDefinition) {}

    const FormDefinition& definition;
    std::unique_ptr<FormWindow> window;
    QMenuBar* menuBar = nullptr;
    ClientAreaWidget* client = nullptr;
    std::vector<std::unique_ptr<QtControl>> controls; // in definition order, front to back
    FormEvents* events = nullptr;
    bool loaded = false;
    bool unloaded = false;
    MovePacing pacing = MovePacing::Immediate;

    bool Delivering() const { return events != nullptr && loaded && !unloaded; }

    QtControl* Find(std::string_view name) const
    {
        for (const auto& control : controls)
            if (control->Definition().name == name)
                return control.get();
        return nullptr;
    }

    static void ClientResized(void* context)
    {
        auto& self = *static_cast<Impl*>(context);
        const Single width = static_cast<Single>(self.client->width());
        const Single height = static_cast<Single>(self.client->height());
        for (const auto& control : self.controls)
            control->Dock(width, height);
        if (self.Delivering())
            self.events->Resize();
    }

    static void Closing(void* context) { static_cast<Impl*>(context)->unloaded = true; }

    static void Mouse(void* formContext, void* controlContext, MouseEventKind kind, const QMouseEvent& event)
    {
        auto& self = *static_cast<Impl*>(formContext);
        if (!self.Delivering())
            return;
        const auto& control = *static_cast<const QtControl*>(controlContext);
        // A press or release is handled with every control shown where the program put it.
        if (kind != MouseEventKind::Move)
            for (const auto& each : self.controls)
                each->ShowPending();
        // Measured from the edges the program last set, so that Left + X is exactly the
        // pointer's position in the client area, wherever the pointer is.
        const QPoint origin = control.Widget()->pos();
        const QPointF pointer = event.position();
        MouseArgs args;
        args.Button = ButtonMask(kind == MouseEventKind::Move ? event.buttons() : Qt::MouseButtons(event.button()));
        args.Shift = ShiftState(event.modifiers());
        args.X = static_cast<Single>((origin.x() + pointer.x()) - double{control.Left()});
        args.Y = static_cast<Single>((origin.y() + pointer.y()) - double{control.Top()});
        // Moves made while a pointer motion is handled are shown at most once a display frame:
        // a mouse reports several motions a frame, and each shown move repaints the strips it
        // uncovers. The geometry the program set is kept and read back at once.
        self.pacing = kind == MouseEventKind::Move ? MovePacing::OncePerFrame : MovePacing::Immediate;
        self.events->Mouse(kind, control.Definition().name, args);
        self.pacing = MovePacing::Immediate;
    }

    static void MenuChosen(void* context, int item)
    {
        auto& self = *static_cast<Impl*>(context);
        if (!self.Delivering() || item < 0 || static_cast<std::size_t>(item) >= self.definition.menu.size())
            return;
        const MenuItemDefinition& chosen = self.definition.menu[static_cast<std::size_t>(item)];
        self.events->MenuClick(chosen.name, chosen.index);
    }
};

QtForm::QtForm(const FormDefinition& definition) : impl_(std::make_unique<Impl>(definition))
{
    Impl& d = *impl_;
    d.window = std::make_unique<FormWindow>(&Impl::Closing, &Impl::MenuChosen, &d);
    d.window->setWindowTitle(
        QString::fromUtf8(definition.caption.data(), static_cast<qsizetype>(definition.caption.size())));
    d.window->setWindowIcon(MakeIcon(definition.icon));

    d.menuBar = new QMenuBar(d.window.get());
    d.menuBar->setNativeMenuBar(false);
    for (const MenuItemDefinition& item : definition.menu) {
        QAction* action =
            d.menuBar->addAction(QString::fromUtf8(item.caption.data(), static_cast<qsizetype>(item.caption.size())));
        action->setData(static_cast<int>(&item - definition.menu.data()));
    }
    QObject::connect(d.menuBar, &QMenuBar::triggered, d.window.get(), &FormWindow::MenuTriggered);

    d.client = new ClientAreaWidget(d.window.get(), &Impl::ClientResized, &d);
    d.window->SetParts(d.menuBar, d.client);

    // Later siblings are drawn in front, so the front-most control is made last.
    d.controls.resize(definition.controls.size());
    for (std::size_t i = definition.controls.size(); i-- > 0;) {
        const ControlDefinition& control = definition.controls[i];
        QWidget* widget = nullptr;
        if (control.kind == ControlKind::ListBox) {
            auto* list = new QListView(d.client);
            widget = list;
        } else {
            auto* box = new PictureBox(d.client, control.border);
            box->SetBackColour(ResolveColour(System(SystemColour::ButtonFace), box->palette()));
            if (control.pointer == MousePointer::Custom && control.mouseIcon != nullptr)
                box->SetCursorPicture(*control.mouseIcon);
            box->SetAccessibleRole(control.accessibleRole);
            widget = box;
        }
        widget->setObjectName(QString::fromUtf8(control.name.data(), static_cast<qsizetype>(control.name.size())));
        widget->setAccessibleName(
            QString::fromUtf8(control.accessibleName.data(), static_cast<qsizetype>(control.accessibleName.size())));
        d.controls[i] = std::make_unique<QtControl>(control, widget, d.pacing);
        if (control.handlesMouse)
            if (auto* box = dynamic_cast<PictureBox*>(widget))
                box->SetMouseSink(&Impl::Mouse, &d, d.controls[i].get());
    }

    // A control whose value is another's width hears of that width's changes.
    QAccessible::installFactory(&AccessibleInterfaceFor);
    for (const auto& control : d.controls) {
        QtControl* source = d.Find(control->Definition().valueFrom);
        auto* box = dynamic_cast<PictureBox*>(control->Widget());
        if (source == nullptr || box == nullptr)
            continue;
        box->SetValueSource(source->Widget());
        source->ReportWidthThrough(box);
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
    const TwipRect& client = definition.client;
    const int clientLeft = ToDisplayPixel(TwipsToPixels(client.left));
    const int clientTop = ToDisplayPixel(TwipsToPixels(client.top));
    const int clientWidth = ToDisplayPixel(TwipsToPixels(client.width));
    const int clientHeight = ToDisplayPixel(TwipsToPixels(client.height));
    const int menuHeight = d.menuBar->sizeHint().height();
    d.window->setGeometry(clientLeft, clientTop - menuHeight, clientWidth, clientHeight + menuHeight);
    d.window->Arrange();
}

QtForm::~QtForm() = default;

struct Application::Impl {
    // Qt keeps references to these for the application's life. Only the program's name is
    // handed on: the user's command line never reaches Qt.
    int argc = 1;
    char name[16] = "splitpanes";
    char* argv[2] = {name, nullptr};
    bool prepared = LeaveOutUnused();
    QApplication application{argc, argv};

    // Turns off, before Qt starts, what Qt would set up and the program never uses.
    static bool LeaveOutUnused()
    {
        // The menu bar is the window's own: Qt does not ask the desktop for a global one over D-Bus.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
        // No control takes text, so no input method is loaded.
        qputenv("QT_IM_MODULE", "none");
        // Qt's own event loop instead of GLib's.
        qputenv("QT_NO_GLIB", "1");
        // With no session bus, the accessibility bridge would try to start one (dbus-launch); it fails at once instead.
        const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
            (runtimeDir.isEmpty() || !QFileInfo::exists(runtimeDir + QLatin1String("/bus"))))
            qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        return true;
    }
};

Application::Application() : impl_(std::make_unique<Impl>()) {}
Application::~Application() = default;

void Application::Run(QtForm& form)
{
    form.RaiseLoad();
    form.Show();
    QApplication::exec();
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
    return static_cast<Single>(impl_->client->width());
}
Single QtForm::ScaleHeight() const
{
    return static_cast<Single>(impl_->client->height());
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
    return impl_->client;
}
QWidget* QtForm::MenuBar() const
{
    return impl_->menuBar;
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

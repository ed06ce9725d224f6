// The backdrop's picture, its painting and its watch on what lies under it.
#include "toolkit/qt_backdrop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace forms {
namespace {

// Whether an event to a widget under the layer may change how it looks: any event but
// painting and Qt's own bookkeeping.
bool MayChangeLook(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::Paint:
    case QEvent::LayoutRequest:
    case QEvent::ShortcutOverride: return false;
    default: return true;
    }
}

// Whether an event to the window may change how anything in it looks.
bool MayChangeWindow(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::ActivationChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::WindowStateChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::ThemeChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::ScreenChangeInternal:
    case QEvent::Resize:
    case QEvent::Hide:
    case QEvent::Close: return true;
    default: return false;
    }
}

// Whether an event to the mover may change how it looks, or may make Qt paint it: any but the
// pointer's and Qt's own bookkeeping.
bool MayChangeMover(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::Move:
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
    case QEvent::Timer:
    case QEvent::LayoutRequest:
    case QEvent::ShortcutOverride: return false;
    default: return true;
    }
}

} // namespace

Backdrop::Backdrop(QWidget* clientArea)
    : QWidget(clientArea),
      motions_([this](QPointF position, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
          DeliverMotion(position, buttons, modifiers);
      })
{
    // Opaque: Qt paints nothing that it covers.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Assistive technology leaves out a widget of this name, as it does the rubber band of
    // Qt's own splitter: the layer is part of the drag's picture, not a control.
    setObjectName(QStringLiteral("qt_rubberband"));
    hide();
}

void Backdrop::LayBehind(QWidget& mover)
{
    Lift();
    QWidget* client = parentWidget();
    // Nothing to show, and no picture to take.
    if (client->rect().isEmpty())
        return;
    mover_ = &mover;
    setGeometry(client->rect());
    // Behind the mover, which Qt then still moves by copying its pixels.
    stackUnder(&mover);
    under_ = {client};
    for (QObject* sibling : client->children()) {
        if (sibling == this)
            break;
        if (auto* widget = qobject_cast<QWidget*>(sibling)) {
            under_.append(widget);
            for (QWidget* inner : widget->findChildren<QWidget*>())
                under_.append(inner);
        }
    }
    TakePicture();
    show();
    for (const QPointer<QWidget>& widget : under_)
        widget->installEventFilter(this);
    window()->installEventFilter(this);
    mover.installEventFilter(this);
    // Exposed parts are drawn by Qt, which must know the mover's place first.
    handle_ = window()->windowHandle();
    if (handle_ != nullptr)
        handle_->installEventFilter(this);
}

void Backdrop::Lift()
{
    if (mover_ == nullptr)
        return;
    Settle();
    if (server_ != nullptr)
        server_->Release();
    holding_ = false;
    refused_ = false;
    mover_->removeEventFilter(this);
    if (handle_ != nullptr)
        handle_->removeEventFilter(this);
    handle_ = nullptr;
    for (const QPointer<QWidget>& widget : under_)
        if (widget != nullptr)
            widget->removeEventFilter(this);
    under_.clear();
    window()->removeEventFilter(this);
    mover_ = nullptr;
    picture_ = QImage();
    hide();
}

bool Backdrop::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mover_) {
        if (MayChangeMover(*event))
            Settle();
    } else if (watched == handle_) {
        if (event->type() == QEvent::Expose)
            Settle();
    } else if (watched == window() ? MayChangeWindow(*event) : MayChangeLook(*event)) {
        Lift();
    }
    return QWidget::eventFilter(watched, event);
}

bool Backdrop::PlaceMover(QWidget& mover, const QRect& rect)
{
    if (&mover != mover_ || !HoldOnServer())
        return false;
    if (!drawnByServer_) {
        // What Qt has still to draw goes first, so that the server's copies land on top of it.
        QCoreApplication::sendPostedEvents(window(), QEvent::UpdateRequest);
        if (!holding_)
            return false;
        drawnByServer_ = true;
        // Qt still moves the widget but draws nothing for it: with updates off in the area it
        // marks nothing to repaint, and with the mover taken as not opaque it does not copy the
        // mover's pixels within its own picture of the window either.
        parentWidget()->setUpdatesEnabled(false);
        moverOpaque_ = mover.testAttribute(Qt::WA_OpaquePaintEvent);
        mover.setAttribute(Qt::WA_OpaquePaintEvent, false);
        motions_.Start(server_->Window(), server_->InputOpcode());
    }
    server_->Move(ToDevice(mover.geometry()), ToDevice(rect));
    motions_.Arm();
    return true;
}

void Backdrop::Settle()
{
    if (!drawnByServer_)
        return;
    drawnByServer_ = false;
    motions_.Stop();
    mover_->setAttribute(Qt::WA_OpaquePaintEvent, moverOpaque_);
    // Qt repaints the whole client area, where its own picture of the window is out of date.
    parentWidget()->setUpdatesEnabled(true);
}

bool Backdrop::HoldOnServer()
{
    if (holding_)
        return true;
    if (refused_)
        return false;
    refused_ = true;
    // At a fractional scale Qt's painting of a place depends on where it is within a device
    // pixel, so a copied picture would not match it.
    const qreal ratio = devicePixelRatioF();
    if (ratio < 1 || ratio != std::round(ratio))
        return false;
    // The server is asked about the window once, not at each drag.
    if (server_ == nullptr || !server_->Serves(*window()))
        server_ = X11Mover::ForWindow(*window());
    if (server_ == nullptr)
        return false;
    QImage moverPicture(mover_->size() * ratio, QImage::Format_RGB32);
    moverPicture.setDevicePixelRatio(ratio);
    mover_->render(&moverPicture);
    // The mover shows where no sibling in front of it covers it.
    QWidget* client = parentWidget();
    QRegion visible(ToDevice(client->rect()));
    bool inFront = false;
    for (QObject* sibling : client->children()) {
        auto* widget = qobject_cast<QWidget*>(sibling);
        if (inFront && widget != nullptr && widget->isVisible())
            visible -= ToDevice(widget->geometry());
        inFront = inFront || sibling == mover_;
    }
    server_->Hold(picture_, ToDevice(client->rect()), moverPicture, visible);
    holding_ = true;
    refused_ = false;
    return true;
}

void Backdrop::DeliverMotion(QPointF position, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    const QPointF inWindow = position / devicePixelRatioF();
    const QPointF local = inWindow - QPointF(mover_->mapTo(window(), QPoint(0, 0)));
    QMouseEvent motion(QEvent::MouseMove, local, inWindow, window()->mapToGlobal(inWindow), Qt::NoButton, buttons,
                       modifiers);
    QCoreApplication::sendEvent(mover_, &motion);
}

QRect Backdrop::ToDevice(const QRect& rect) const
{
    const auto ratio = static_cast<int>(std::lround(devicePixelRatioF()));
    const QPoint origin = parentWidget()->mapTo(window(), QPoint(0, 0));
    return {(rect.topLeft() + origin) * ratio, rect.size() * ratio};
}

void Backdrop::paintEvent(QPaintEvent*)
{
    // Qt clips the painting to the strips that need it.
    QPainter painter(this);
    painter.drawImage(-mapTo(window(), QPoint(0, 0)), picture_);
}

void Backdrop::TakePicture()
{
    QWidget* top = window();
    const qreal ratio = top->devicePixelRatioF();
    picture_ = QImage(top->size() * ratio, QImage::Format_RGB32);
    picture_.setDevicePixelRatio(ratio);
    const QPoint origin = mapTo(top, QPoint(0, 0));
    QPainter painter(&picture_);
    painter.setClipRect(QRect(origin, size()));
    // Each as the window's own painting draws it, from back to front: the window's
    // background, the client area, then the widgets under the layer with their children.
    top->render(&painter, QPoint(0, 0), QRegion(top->rect()), QWidget::DrawWindowBackground);
    QWidget* client = parentWidget();
    client->render(&painter, origin, QRegion(client->rect()), {});
    for (QObject* sibling : client->children()) {
        if (sibling == this)
            break;
        auto* widget = qobject_cast<QWidget*>(sibling);
        if (widget != nullptr && widget->isVisible())
            widget->render(&painter, origin + widget->pos(), QRegion(widget->rect()), QWidget::DrawChildren);
    }
}

} // namespace forms

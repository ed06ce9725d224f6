// The backdrop's picture, its painting and its watch on what lies under it.
#include "toolkit/qt_backdrop.h"

#include <QEvent>
#include <QPainter>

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

} // namespace

Backdrop::Backdrop(QWidget* clientArea) : QWidget(clientArea)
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
}

void Backdrop::Lift()
{
    if (mover_ == nullptr)
        return;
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
    if (watched == window() ? MayChangeWindow(*event) : MayChangeLook(*event))
        Lift();
    return QWidget::eventFilter(watched, event);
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

// The top-level window: its menu bar, its client area, and the reports of a chosen command and of closing.
#include "toolkit/qt_form_window.h"

#include "toolkit/qt_client_area.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenuBar>

#include <algorithm>

namespace forms {

FormWindow::FormWindow(std::span<const MenuItemDefinition> menu, MenuSink menuChosen, CloseSink closing)
    : menuChosen_(std::move(menuChosen)), closing_(std::move(closing)), menuBar_(new QMenuBar(this)),
      client_(new ClientArea(this))
{
    // Each item stands on the bar itself, so choosing it opens no menu.
    menuBar_->setNativeMenuBar(false);
    for (std::size_t i = 0; i < menu.size(); ++i) {
        const std::string_view caption = menu[i].caption;
        QAction* action =
            menuBar_->addAction(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
        action->setData(static_cast<qulonglong>(i));
    }
    QObject::connect(menuBar_, &QMenuBar::triggered, this, &FormWindow::MenuTriggered);
}

void FormWindow::Arrange()
{
    const int menuHeight = menuBar_->sizeHint().height();
    menuBar_->setGeometry(0, 0, width(), menuHeight);
    client_->setGeometry(0, menuHeight, width(), std::max(0, height() - menuHeight));
}

void FormWindow::closeEvent(QCloseEvent* event)
{
    closing_();
    event->accept();
}

void FormWindow::MenuTriggered(QAction* action)
{
    menuChosen_(static_cast<std::size_t>(action->data().toULongLong()));
}

} // namespace forms

// The real window as the program builds it, on the stack, with its events going to the
// handlers: the fixture of the widget tests.
#pragma once

#include "tests/wait_for.h"
#include "toolkit/qt_form.h"
#include "ui/form1.h"
#include "ui/form1_definition.h"

#include <QApplication>
#include <QMenuBar>
#include <QSize>
#include <QTest>
#include <QWidget>

struct LiveWindow {
    forms::QtForm form{ui::Form1Definition()};
    ui::Form1 form1{form};

    LiveWindow() { form.SetEvents(form1); }

    // Load, then show, as at start-up.
    void Open()
    {
        form.RaiseLoad();
        form.Show();
        QVERIFY(QTest::qWaitForWindowExposed(form.Window()));
    }

    // Asks for the window to become the active one, as a click on it would, and waits until it
    // is: keys then go to its focus widget.
    void Activate() const
    {
        Window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Window()));
        WAIT_COMPARE(QApplication::activeWindow(), Window());
    }

    QWidget* Window() const { return form.Window(); }
    QWidget* Client() const { return form.ClientArea(); }
    QWidget* Bar() const { return form.Widget(ui::Splitter); }
    QWidget* LeftList() const { return form.Widget(ui::lstpers); }
    QWidget* RightList() const { return form.Widget(ui::lstTel); }
    QWidget* Strip() const { return form.Widget(ui::Sbar); }
    QMenuBar* Menu() const { return qobject_cast<QMenuBar*>(form.MenuBar()); }

    // Resizes the window so that its client area takes this size; the resize may reach the
    // client later.
    void ResizeClient(QSize size) const
    {
        const int menuHeight = Window()->height() - Client()->height();
        Window()->resize(size.width(), size.height() + menuHeight);
    }
};

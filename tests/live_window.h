// The real window as the program builds it, on the stack, with its events going to the
// handlers: the fixture of the widget tests, with what they do to it (open, activate, drag the
// bar, click "&Exit", resize) and where the layout should put the controls.
#pragma once

#include "tests/opening_layout.h"
#include "tests/test_checks.h"
#include "tests/test_printing.h"
#include "toolkit/qt_form.h"
#include "ui/form1.h"
#include "ui/form1_definition.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTest>
#include <QWidget>

#include <cstdint>

// The client area as it opens: its place on the screen and its size.
inline QPoint OpeningClientPlace()
{
    return {opening::ClientX(), opening::ClientY()};
}
inline QSize OpeningClientSize()
{
    return {opening::ClientWidth(), opening::ClientHeight()};
}

// Where the layout puts the controls in a client area of this size with the left list this wide,
// and the fields it leaves.
struct Layout {
    QRect leftList, bar, rightList, strip;
    ui::FormState fields;
};

inline Layout LaidOut(QSize client = OpeningClientSize(), int leftWidth = opening::LeftWidth())
{
    const int width = client.width();
    const int height = client.height();
    const int paneHeight = height - opening::StripHeight() - 2;
    const int rightLeft = leftWidth + ui::BarWidth;
    const auto field = [](int value) { return static_cast<std::int16_t>(value); };
    return {QRect(0, opening::PaneTop, leftWidth, paneHeight),
            QRect(leftWidth, opening::PaneTop, ui::BarWidth, paneHeight),
            QRect(rightLeft, opening::PaneTop, width - rightLeft, paneHeight),
            QRect(0, height - opening::StripHeight(), width, opening::StripHeight()),
            {1, 1, field(rightLeft), field(leftWidth), field(width - rightLeft - 1), field(paneHeight), ui::NoDrag}};
}

struct LiveWindow {
    forms::QtForm form{ui::Form1Definition()};
    ui::Form1 form1{form};

    // Where the pointer takes the bar: one pixel right of its left edge, this far down.
    static constexpr QPoint Grab{1, 100};

    LiveWindow() { form.SetEvents(form1); }

    // Load, then show, as at start-up; Open also waits until the window is on the screen.
    void Show()
    {
        form.RaiseLoad();
        form.Show();
    }
    void Open()
    {
        Show();
        QVERIFY(QTest::qWaitForWindowExposed(Window()));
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
    QAction* ExitItem() const { return Menu()->actions().constFirst(); }

    // A click on "&Exit" where the menu bar shows it.
    void ClickExit() const
    {
        QTest::mouseClick(Menu(), Qt::LeftButton, {}, Menu()->actionGeometry(ExitItem()).center());
    }

    // The mouse on the bar. X is measured from the bar's left edge as last set, as the bar
    // receives it: a move to X puts the bar's edge X pixels further, under the pointer.
    void PressBar(Qt::MouseButton button = Qt::LeftButton) const { QTest::mousePress(Bar(), button, {}, Grab); }
    void MovePointerOnBar(int x) const { QTest::mouseMove(Bar(), QPoint(x, Grab.y())); }
    void ReleaseBar(int x, Qt::MouseButton button = Qt::LeftButton) const
    {
        QTest::mouseRelease(Bar(), button, {}, QPoint(x, Grab.y()));
    }
    // Presses the bar, moves it dx pixels and drops it there; with dx 0, a click where it was
    // pressed.
    void DragBarBy(int dx) const
    {
        PressBar();
        if (dx != 0) {
            MovePointerOnBar(dx);
            ReleaseBar(0);
        } else {
            ReleaseBar(Grab.x());
        }
    }

    // Resizes the window so that its client area takes this size; the resize may reach the
    // client later.
    void ResizeClient(QSize size) const
    {
        const int menuHeight = Window()->height() - Client()->height();
        Window()->resize(size.width(), size.height() + menuHeight);
    }
};

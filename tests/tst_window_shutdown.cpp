// The window ending in the middle of a drag, inside the program's own event loop: "&Exit"
// clicked or typed, the window closed by the window manager or as a widget, with or without
// a resize arriving during the drag. The loop ends, nothing reaches the handlers afterwards,
// and the window is freed only once the loop has returned; the sanitizer build watches it.
#include "tests/test_printing.h"
#include "toolkit/qt_form.h"
#include "ui/form1.h"
#include "ui/form1_definition.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>

namespace {

enum class Ending { ExitClicked, ExitTyped, WindowManagerClose, WidgetClose };

// The window as the program builds it, on the stack, with its events going to the handlers.
struct LiveWindow {
    forms::QtForm form{ui::Form1Definition()};
    ui::Form1 form1{form};

    LiveWindow()
    {
        form.SetEvents(form1);
        form.RaiseLoad();
        form.Show();
    }

    QWidget* Window() const { return form.Window(); }
    QWidget* Bar() const { return form.Widget(ui::Splitter); }
    QMenuBar* Menu() const { return qobject_cast<QMenuBar*>(form.MenuBar()); }

    void ResizeClient(int width, int height)
    {
        const int menuHeight = Window()->height() - form.ClientArea()->height();
        Window()->resize(width, height + menuHeight);
    }

    void End(Ending ending)
    {
        switch (ending) {
        case Ending::ExitClicked:
            QTest::mouseClick(Menu(), Qt::LeftButton, {},
                              Menu()->actionGeometry(Menu()->actions().constFirst()).center());
            break;
        case Ending::ExitTyped: QTest::keyClick(Window(), Qt::Key_E, Qt::AltModifier); break;
        case Ending::WindowManagerClose: Window()->windowHandle()->close(); break;
        case Ending::WidgetClose: Window()->close(); break;
        }
    }
};

// Runs the application's event loop, as the program's entry does, with `inside` called
// from within it; returns false if the loop had to be stopped because the window never
// went. The guard only bounds a failing run.
bool RunEventLoop(const std::function<void()>& inside)
{
    bool stopped = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&stopped] {
        stopped = true;
        QCoreApplication::exit(1);
    });
    guard.start(60'000);
    QTimer::singleShot(0, inside);
    const int status = QApplication::exec();
    return !stopped && status == 0;
}

} // namespace

Q_DECLARE_METATYPE(Ending)

class WindowShutdownTest : public QObject {
    Q_OBJECT

private slots:
    void endsInTheMiddleOfADrag_data();
    void endsInTheMiddleOfADrag();
    void freedBeforeThePendingCloseRuns();
};

void WindowShutdownTest::endsInTheMiddleOfADrag_data()
{
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<bool>("resizeDuringDrag");

    for (const bool resize : {false, true}) {
        const char* when = resize ? " after a resize during the drag" : " during a drag";
        QTest::addRow("&Exit clicked%s", when) << Ending::ExitClicked << resize;
        QTest::addRow("Alt+E%s", when) << Ending::ExitTyped << resize;
        QTest::addRow("closed by the window manager%s", when) << Ending::WindowManagerClose << resize;
        QTest::addRow("closed as a widget%s", when) << Ending::WidgetClose << resize;
    }
}

void WindowShutdownTest::endsInTheMiddleOfADrag()
{
    QFETCH(Ending, ending);
    QFETCH(bool, resizeDuringDrag);

    LiveWindow window;
    QVERIFY(QTest::qWaitForWindowExposed(window.Window()));
    if (ending == Ending::ExitTyped) {
        QApplication::setActiveWindow(window.Window());
        QVERIFY(QTest::qWaitForWindowActive(window.Window()));
    }
    QSignalSpy lastWindowClosed(qApp, &QGuiApplication::lastWindowClosed);

    bool dragging = false;
    const bool ranToItsEnd = RunEventLoop([&] {
        QTest::mousePress(window.Bar(), Qt::LeftButton, {}, QPoint(1, 100));
        QTest::mouseMove(window.Bar(), QPoint(41, 100));
        if (resizeDuringDrag) {
            // The layout runs in the middle of the drag, which goes on from where it puts the bar.
            window.ResizeClient(520, 300);
            QTest::mouseMove(window.Bar(), QPoint(-30, 100));
        }
        dragging = window.form1.State().DragX != ui::NoDrag;
        window.End(ending);
    });

    QVERIFY(ranToItsEnd);
    QVERIFY(dragging);
    QVERIFY(window.form.IsUnloaded());
    QVERIFY(!window.Window()->isVisible());
    QCOMPARE(lastWindowClosed.count(), 1);

    // The drag is left as it was, and nothing reaches the handlers any more.
    const ui::FormState state = window.form1.State();
    // Where the program last put the bar; the screen may still be catching up with it.
    forms::Control& bar = window.form.ControlNamed(ui::Splitter);
    const QRectF barPlace(bar.Left(), bar.Top(), bar.Width(), bar.Height());
    QTest::mouseMove(window.Bar(), QPoint(80, 100));
    QTest::mouseRelease(window.Bar(), Qt::LeftButton, {}, QPoint(80, 100));
    window.ResizeClient(200, 200);
    QCoreApplication::processEvents();
    QCOMPARE(window.form1.State(), state);
    QCOMPARE(QRectF(bar.Left(), bar.Top(), bar.Width(), bar.Height()), barPlace);
}

// The window's owner may let it go as soon as "&Exit" is chosen: the close still pending
// must not reach a window that no longer exists.
void WindowShutdownTest::freedBeforeThePendingCloseRuns()
{
    QPointer<QWidget> frame;
    {
        LiveWindow window;
        frame = window.Window();
        QTest::mousePress(window.Bar(), Qt::LeftButton, {}, QPoint(1, 100));
        window.End(Ending::ExitClicked);
        QVERIFY(window.form.IsUnloaded());
        QVERIFY(window.Window()->isVisible());
    }
    QVERIFY(frame.isNull());
    QCoreApplication::processEvents();
}

QTEST_MAIN(WindowShutdownTest)
#include "tst_window_shutdown.moc"

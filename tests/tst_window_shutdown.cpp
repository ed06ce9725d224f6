// The window ending in the middle of a drag, inside the program's own event loop: "&Exit"
// clicked or typed, the window closed by the window manager or as a widget, with or without
// a resize arriving during the drag. The loop ends, nothing reaches the handlers afterwards,
// and the window is freed only once the loop has returned; the sanitizer build watches it.
#include "tests/live_window.h"
#include "tests/test_printing.h"
#include "toolkit/qt_form.h"
#include "ui/form1.h"
#include "ui/form1_definition.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>

namespace {

enum class Ending { ExitClicked, ExitTyped, WindowManagerClose, WidgetClose };

void End(const LiveWindow& window, Ending ending)
{
    switch (ending) {
    case Ending::ExitClicked: window.ClickExit(); break;
    case Ending::ExitTyped: QTest::keyClick(window.Window(), Qt::Key_E, Qt::AltModifier); break;
    case Ending::WindowManagerClose: window.Window()->windowHandle()->close(); break;
    case Ending::WidgetClose: window.Window()->close(); break;
    }
}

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

// What the user is doing with the bar when the window goes.
enum class Activity { MouseDrag, KeyRepeating };

// Reads, as a screen reader does, the name and value of whatever assistive technology is told
// of, while it lives on the stack: so that the window's teardown runs what such a reader asks.
class ScreenReader {
public:
    ScreenReader()
    {
        QAccessible::setActive(true);
        previous_ = QAccessible::installUpdateHandler(&Read);
    }
    ~ScreenReader()
    {
        QAccessible::installUpdateHandler(previous_);
        QAccessible::setActive(false);
    }
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

private:
    static void Read(QAccessibleEvent* event)
    {
        QAccessibleInterface* about = event->accessibleInterface();
        if (about == nullptr || !about->isValid())
            return;
        (void)about->text(QAccessible::Name);
        if (QAccessibleValueInterface* value = about->valueInterface())
            (void)value->currentValue();
    }

    QAccessible::UpdateHandler previous_ = nullptr;
};

} // namespace

Q_DECLARE_METATYPE(Ending)
Q_DECLARE_METATYPE(Activity)

class WindowShutdownTest : public QObject {
    Q_OBJECT

private slots:
    void init() { FailOnUnexpectedWarnings(); }
    void endsInTheMiddleOfADrag_data();
    void endsInTheMiddleOfADrag();
    void freedBeforeThePendingCloseRuns();
    void freedWhileTheBarIsInUse_data();
    void freedWhileTheBarIsInUse();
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
    window.Open();
    if (ending == Ending::ExitTyped)
        window.Activate();
    QSignalSpy lastWindowClosed(qApp, &QGuiApplication::lastWindowClosed);

    bool dragging = false;
    const bool ranToItsEnd = RunEventLoop([&] {
        window.PressBar();
        window.MovePointerOnBar(41);
        if (resizeDuringDrag) {
            // The layout runs in the middle of the drag, which goes on from where it puts the bar.
            window.ResizeClient(QSize(520, 300));
            window.MovePointerOnBar(-30);
        }
        dragging = window.form1.State().DragX != ui::NoDrag;
        End(window, ending);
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
    window.MovePointerOnBar(80);
    window.ReleaseBar(80);
    window.ResizeClient(QSize(200, 200));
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
        window.Show();
        frame = window.Window();
        window.PressBar();
        window.ClickExit();
        QVERIFY(window.form.IsUnloaded());
        QVERIFY(window.Window()->isVisible());
    }
    QVERIFY(frame.isNull());
    QCoreApplication::processEvents();
}

void WindowShutdownTest::freedWhileTheBarIsInUse_data()
{
    QTest::addColumn<Activity>("activity");
    QTest::newRow("mid-drag") << Activity::MouseDrag;
    QTest::newRow("while an arrow key repeats") << Activity::KeyRepeating;
}

// The window closed and freed while the bar is in use, a screen reader listening: whatever its
// widgets call on their way out, and whatever the reader asks them, still exists.
void WindowShutdownTest::freedWhileTheBarIsInUse()
{
    QFETCH(Activity, activity);
    const ScreenReader reader;
    {
        LiveWindow window;
        window.Open();
        if (activity == Activity::MouseDrag) {
            window.PressBar();
            window.MovePointerOnBar(41);
            QCOMPARE(window.form1.State().DragX, 41);
        } else {
            window.Bar()->setFocus();
            const int before = window.Bar()->x();
            // Held down: the first press and its repeats, one more still on its way.
            for (const bool repeat : {false, true, true}) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), repeat);
                QApplication::sendEvent(window.Bar(), &press);
            }
            QCoreApplication::postEvent(
                window.Bar(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true));
            QCOMPARE(window.Bar()->x(), before + 30);
        }
        End(window, Ending::WindowManagerClose);
        QVERIFY(window.form.IsUnloaded());
    }
    QCoreApplication::processEvents();
}

QTEST_MAIN(WindowShutdownTest)
#include "tst_window_shutdown.moc"

// The window on a real windowing platform, X11 or Wayland, where the platform and not Qt
// decides what reaches the screen: it opens with its design client size, at its design
// place where the platform lets a program place its windows, takes a drag, and ends on
// "&Exit".
#include "tests/live_window.h"
#include "tests/opening_layout.h"
#include "tests/test_printing.h"
#include "toolkit/qt_form.h"
#include "ui/form1.h"
#include "ui/form1_definition.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenuBar>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace {

// Wayland leaves the placing of windows to the compositor.
bool PlatformPlacesWindows()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

class PlatformWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() { FailOnUnexpectedWarnings(); }
    void initTestCase();
    void opensWithDesignClientArea();
    void dragAndDrop();
    void exitEndsIt();
};

void PlatformWindowTest::initTestCase()
{
    FailOnUnexpectedWarnings();
    qInfo("on the %s platform", qPrintable(QGuiApplication::platformName()));
}

void PlatformWindowTest::opensWithDesignClientArea()
{
    LiveWindow window;
    window.Open();
    QWidget* client = window.Client();
    QCOMPARE(client->size(), OpeningClientSize());
    const Layout expected = LaidOut();
    QCOMPARE(window.form1.State(), expected.fields);
    QCOMPARE(window.LeftList()->geometry(), expected.leftList);
    QCOMPARE(window.Bar()->geometry(), expected.bar);
    QCOMPARE(window.RightList()->geometry(), expected.rightList);
    QCOMPARE(window.Strip()->geometry(), expected.strip);
    // What the platform was given: the window's own surface, menu bar above the client area.
    QCOMPARE(window.Window()->windowHandle()->size(), OpeningClientSize() + QSize(0, client->y()));
    if (PlatformPlacesWindows())
        QCOMPARE(client->mapToGlobal(QPoint(0, 0)), OpeningClientPlace());
    else
        qInfo("the compositor placed the window; its client area is at %d,%d", client->mapToGlobal(QPoint()).x(),
              client->mapToGlobal(QPoint()).y());
}

void PlatformWindowTest::dragAndDrop()
{
    LiveWindow window;
    window.Open();
    window.PressBar();
    window.MovePointerOnBar(-39);
    WAIT_COMPARE(window.Bar()->x(), 126);
    QCOMPARE(window.LeftList()->width(), opening::LeftWidth());
    window.ReleaseBar(0);
    const Layout dropped = LaidOut(OpeningClientSize(), 126);
    QCOMPARE(window.form1.State(), dropped.fields);
    QCOMPARE(window.LeftList()->geometry(), dropped.leftList);
    QCOMPARE(window.RightList()->geometry(), dropped.rightList);
}

void PlatformWindowTest::exitEndsIt()
{
    LiveWindow window;
    window.Open();
    QVERIFY(window.Menu() != nullptr);
    window.ClickExit();
    QVERIFY(window.form.IsUnloaded());
    WAIT_VERIFY(!window.Window()->isVisible());
}

QTEST_MAIN(PlatformWindowTest)
#include "tst_platform_window.moc"

// The window on a real windowing platform, X11 or Wayland, where the platform and not Qt
// decides what reaches the screen: it opens with its design client size, at its design
// place where the platform lets a program place its windows, takes a drag, and ends on
// "&Exit".
#include "tests/live_window.h"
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
    void initTestCase();
    void opensWithDesignClientArea();
    void dragAndDrop();
    void exitEndsIt();
};

void PlatformWindowTest::initTestCase()
{
    qInfo("on the %s platform", qPrintable(QGuiApplication::platformName()));
}

void PlatformWindowTest::opensWithDesignClientArea()
{
    LiveWindow window;
    window.Open();
    QWidget* client = window.form.ClientArea();
    QCOMPARE(client->size(), QSize(378, 397));
    QCOMPARE(window.form1.State(), (ui::FormState{1, 1, 168, 165, 209, 374, ui::NoDrag}));
    QCOMPARE(window.form.Widget(ui::lstpers)->geometry(), QRect(0, 1, 165, 374));
    QCOMPARE(window.Bar()->geometry(), QRect(165, 1, 3, 374));
    QCOMPARE(window.form.Widget(ui::lstTel)->geometry(), QRect(168, 1, 210, 374));
    QCOMPARE(window.form.Widget(ui::Sbar)->geometry(), QRect(0, 376, 378, 21));
    // What the platform was given: the window's own surface, menu bar above the client area.
    QCOMPARE(window.form.Window()->windowHandle()->size(), QSize(378, 397 + client->y()));
    if (PlatformPlacesWindows())
        QCOMPARE(client->mapToGlobal(QPoint(0, 0)), QPoint(78, 153));
    else
        qInfo("the compositor placed the window; its client area is at %d,%d", client->mapToGlobal(QPoint()).x(),
              client->mapToGlobal(QPoint()).y());
}

void PlatformWindowTest::dragAndDrop()
{
    LiveWindow window;
    window.Open();
    QTest::mousePress(window.Bar(), Qt::LeftButton, {}, QPoint(1, 100));
    QTest::mouseMove(window.Bar(), QPoint(-39, 100));
    WAIT_COMPARE(window.Bar()->x(), 126);
    QCOMPARE(window.form.Widget(ui::lstpers)->width(), 165);
    QTest::mouseRelease(window.Bar(), Qt::LeftButton, {}, QPoint(0, 100));
    QCOMPARE(window.form1.State(), (ui::FormState{1, 1, 129, 126, 248, 374, ui::NoDrag}));
    QCOMPARE(window.form.Widget(ui::lstpers)->geometry(), QRect(0, 1, 126, 374));
    QCOMPARE(window.form.Widget(ui::lstTel)->geometry(), QRect(129, 1, 249, 374));
}

void PlatformWindowTest::exitEndsIt()
{
    LiveWindow window;
    window.Open();
    auto* menuBar = qobject_cast<QMenuBar*>(window.form.MenuBar());
    QVERIFY(menuBar != nullptr);
    QTest::mouseClick(menuBar, Qt::LeftButton, {}, menuBar->actionGeometry(menuBar->actions().constFirst()).center());
    QVERIFY(window.form.IsUnloaded());
    WAIT_VERIFY(!window.form.Window()->isVisible());
}

QTEST_MAIN(PlatformWindowTest)
#include "tst_platform_window.moc"

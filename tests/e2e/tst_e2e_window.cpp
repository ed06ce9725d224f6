// The real program on a virtual X display: where and how its window opens, that the command
// line changes nothing, and every way of leaving it, driven by a real pointer and keyboard.
#include "tests/e2e/x_session.h"
#include "tests/opening_layout.h"
#include "tests/test_checks.h"

#include <QFile>
#include <QTest>

#include <optional>

using namespace e2e;

namespace {

enum class Leave { ClickExit, AltE, AltEDuringDrag, WindowManagerClose, AltF4 };

// The "&Exit" item found by its dark text on the menu bar, which spans the window's top down
// to the client area.
std::optional<QPoint> ExitItem(const VirtualDisplay& display, const QRect& window)
{
    const QRect menuBar(window.x(), window.y(), window.width(), ClientRect().y() - window.y());
    const QImage band = display.Grab(menuBar);
    QRect text;
    for (int y = 0; y < band.height(); ++y)
        for (int x = 0; x < band.width(); ++x)
            if (qGray(band.pixel(x, y)) < 96)
                text |= QRect(x, y, 1, 1);
    if (text.isEmpty())
        return std::nullopt;
    return menuBar.topLeft() + text.center();
}

} // namespace

Q_DECLARE_METATYPE(Leave)
Q_DECLARE_METATYPE(e2e::Manager)

class EndToEndWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void opensAtItsPlace_data();
    void opensAtItsPlace();
    void argumentsChangeNothing_data();
    void argumentsChangeNothing();
    void loadsNoInputMethod_data();
    void loadsNoInputMethod();
    void splitCursorOverTheBar_data();
    void splitCursorOverTheBar();
    void leaves_data();
    void leaves();

private:
    VirtualDisplay display_;
    // The window as it opens with no arguments and no window manager: its rectangle and pixels.
    QRect plainWindow_;
    QImage plainPicture_;
};

void EndToEndWindowTest::initTestCase()
{
    FailOnUnexpectedWarnings();
    VERIFY_NOTHING_WRONG(display_.Start());
    QVERIFY(display_.MovePointer(600, 580));

    Program program(display_);
    VERIFY_NOTHING_WRONG(program.WaitForWindow());
    plainWindow_ = WindowGeometry(display_, program.Window());
    QVERIFY(!plainWindow_.isEmpty());
    plainPicture_ = display_.Grab(plainWindow_);
    QVERIFY(!plainPicture_.isNull());
}

// Each case starts with the button up and the pointer off the window, where it hovers nothing.
void EndToEndWindowTest::init()
{
    FailOnUnexpectedWarnings();
    QVERIFY(display_.Release());
    QVERIFY(display_.MovePointer(600, 580));
}

void EndToEndWindowTest::opensAtItsPlace_data()
{
    QTest::addColumn<Manager>("manager");
    QTest::newRow("no window manager") << Manager::None;
    QTest::newRow("under openbox") << Manager::Openbox;
}

// The window is titled Form1 and its client area, 378 x 397 below the menu bar, has its top-left
// corner at (78, 153) also when a window manager frames it; the panes stand as laid out.
void EndToEndWindowTest::opensAtItsPlace()
{
    QFETCH(Manager, manager);
    Program program(display_, {}, manager);
    VERIFY_NOTHING_WRONG(program.WaitForWindow());
    const ToolResult title =
        display_.Run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), program.Window()});
    QCOMPARE(QString::fromUtf8(title.output).trimmed(), QStringLiteral("Form1"));

    // The X window holds the menu bar and the client area: same left edge, width and bottom.
    const QRect geometry = WindowGeometry(display_, program.Window());
    QCOMPARE(geometry.x(), ClientRect().x());
    QCOMPARE(geometry.width(), ClientRect().width());
    QCOMPARE(geometry.bottom(), ClientRect().bottom());
    QVERIFY2(geometry.top() < ClientRect().top(), "no room for the menu bar above the client area");
    // Where the client area starts is seen in its pixels: the free row 0 above the lists.
    VERIFY_NOTHING_WRONG(CheckFirstShowLayout(display_.Grab(ClientRect()), ButtonFace()));
}

void EndToEndWindowTest::argumentsChangeNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--foo")};
    QTest::newRow("a file name") << QStringList{QStringLiteral("list.txt")};
    QTest::newRow("right-to-left option") << QStringList{QStringLiteral("-reverse")};
    QTest::newRow("geometry option") << QStringList{QStringLiteral("-geometry"), QStringLiteral("200x100+0+0")};
    QTest::newRow("style option") << QStringList{QStringLiteral("-style"), QStringLiteral("windows")};
    QTest::newRow("platform option") << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")};
}

// Arguments, Qt's own options among them, leave the window where it was with the same pixels.
void EndToEndWindowTest::argumentsChangeNothing()
{
    QFETCH(QStringList, arguments);
    Program program(display_, arguments);
    VERIFY_NOTHING_WRONG(program.WaitForWindow());
    QCOMPARE(WindowGeometry(display_, program.Window()), plainWindow_);
    VERIFY_NOTHING_WRONG(WaitForScreen(display_, plainWindow_, plainPicture_, QStringLiteral("arguments")));
}

void EndToEndWindowTest::loadsNoInputMethod_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("inputMethods");
    QTest::newRow("none named: X11's default, compose") << QString() << QString();
    QTest::newRow("compose named") << QStringLiteral("QT_IM_MODULE") << QStringLiteral("compose");
    QTest::newRow("ibus named") << QStringLiteral("QT_IM_MODULE") << QStringLiteral("ibus");
    // The list that Qt 6.7 and later read before QT_IM_MODULE, as fcitx and ibus set it up.
    QTest::newRow("a list of them") << QStringLiteral("QT_IM_MODULES") << QStringLiteral("ibus;compose");
}

// No control takes text, so whatever input method the desktop names, Qt loads none of its
// plugins: the process maps no library of Qt's input contexts.
void EndToEndWindowTest::loadsNoInputMethod()
{
    QFETCH(QString, variable);
    QFETCH(QString, inputMethods);
    QProcessEnvironment settings;
    if (!variable.isEmpty())
        settings.insert(variable, inputMethods);
    Program program(display_, {}, Manager::None, settings);
    VERIFY_NOTHING_WRONG(program.WaitForWindow());
    QFile maps(QStringLiteral("/proc/%1/maps").arg(program.ProcessId()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    const qsizetype plugin = mapped.indexOf("/platforminputcontexts/");
    QVERIFY2(plugin < 0, mapped.mid(plugin, mapped.indexOf('\n', plugin) - plugin).constData());
}

void EndToEndWindowTest::splitCursorOverTheBar_data()
{
    QTest::addColumn<int>("scale");
    QTest::newRow("scale 1") << 1;
    QTest::newRow("scale 2") << 2;
}

// Over the bar the server shows the split cursor's own pixels, each a square of the scale's
// device pixels, with the hot spot on the crossing of bar and arrow; over a list, another cursor.
void EndToEndWindowTest::splitCursorOverTheBar()
{
    QFETCH(int, scale);
    QProcessEnvironment settings;
    settings.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    Program program(display_, {}, Manager::None, settings);
    VERIFY_NOTHING_WRONG(program.WaitForWindow());
    // In device pixels: the client area ends at the window's bottom edge.
    const QRect window = WindowGeometry(display_, program.Window());
    const int clientTop = window.bottom() + 1 - scale * ClientRect().height();
    const int paneMiddle = clientTop + scale * (opening::PaneTop + 50);
    const QImage split = SplitCursorPicture(scale);
    const QPoint hotSpot = QPoint(ui::SplitCursor().hotX, ui::SplitCursor().hotY) * scale;

    QVERIFY(display_.MovePointer(window.x() + scale * (opening::LeftWidth() + 1), paneMiddle));
    WAIT_VERIFY2(display_.ShownCursor().picture == split, "the split cursor's picture");
    QCOMPARE(display_.ShownCursor().hotSpot, hotSpot);
    QVERIFY(display_.MovePointer(window.x() + scale * (opening::LeftWidth() / 2), paneMiddle));
    WAIT_VERIFY2(display_.ShownCursor().picture != split, "another cursor over the list");
}

void EndToEndWindowTest::leaves_data()
{
    QTest::addColumn<Leave>("leave");
    QTest::addColumn<Manager>("manager");
    QTest::newRow("Exit clicked") << Leave::ClickExit << Manager::None;
    QTest::newRow("Exit clicked under openbox") << Leave::ClickExit << Manager::Openbox;
    QTest::newRow("Alt+E") << Leave::AltE << Manager::Openbox;
    QTest::newRow("Alt+E in the middle of a drag") << Leave::AltEDuringDrag << Manager::Openbox;
    QTest::newRow("closed by the window manager") << Leave::WindowManagerClose << Manager::Openbox;
    QTest::newRow("Alt+F4 to openbox") << Leave::AltF4 << Manager::Openbox;
}

// Every way out ends the process by itself with status 0.
void EndToEndWindowTest::leaves()
{
    QFETCH(Leave, leave);
    QFETCH(Manager, manager);
    Program program(display_, {}, manager);
    VERIFY_NOTHING_WRONG(program.WaitForWindow());
    if (manager == Manager::Openbox) {
        // Keys reach the window once the window manager has given it the focus.
        WAIT_COMPARE_WITHIN(
            QString::fromLatin1(
                display_.Run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).output.trimmed()),
            program.Window(), Patience);
    }

    switch (leave) {
    case Leave::ClickExit: {
        const auto item = ExitItem(display_, WindowGeometry(display_, program.Window()));
        QVERIFY2(item, "no menu item text found on the menu bar");
        QVERIFY(display_.MovePointer(item->x(), item->y()));
        QVERIFY(display_.Press());
        QVERIFY(display_.Release());
        break;
    }
    case Leave::AltE: QVERIFY(display_.Key(QStringLiteral("alt+e"))); break;
    case Leave::AltEDuringDrag: {
        // The left button goes down on the bar and stays down.
        QVERIFY(display_.MovePointer(ClientRect().x() + opening::LeftWidth() + 1, ClientRect().y() + 150));
        QVERIFY(display_.Press());
        const QRect bar(ClientRect().x() + opening::LeftWidth(), ClientRect().y() + 150, ui::BarWidth, 1);
        QImage grey(bar.size(), QImage::Format_RGB32);
        grey.fill(MidGrey);
        VERIFY_NOTHING_WRONG(WaitForScreen(display_, bar, grey, QStringLiteral("drag-started")));
        QVERIFY(display_.Key(QStringLiteral("alt+e")));
        break;
    }
    case Leave::WindowManagerClose:
        QVERIFY(display_.Run(QStringLiteral("wmctrl"), {QStringLiteral("-c"), QStringLiteral("Form1")}).ok);
        break;
    case Leave::AltF4: QVERIFY(display_.Key(QStringLiteral("alt+F4"))); break;
    }
    VERIFY_NOTHING_WRONG(program.WaitForCleanExit());
}

QTEST_MAIN(EndToEndWindowTest)
#include "tst_e2e_window.moc"

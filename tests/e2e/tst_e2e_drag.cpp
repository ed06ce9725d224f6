// The splitter drag in the real program on a virtual X display, with a real pointer: the
// bar follows the pointer mid grey over lists that stay put, and the drop lays the panes out
// from the new width, kept 60 pixels from either edge.
#include "tests/e2e/x_session.h"
#include "tests/opening_layout.h"
#include "tests/test_checks.h"

#include <QTest>

using namespace e2e;

namespace {

using opening::PaneHeight;
using opening::PaneTop;
// The left list's width as the window first shows.
int FirstLeftWidth()
{
    return opening::LeftWidth();
}
// Where the pointer presses the bar: one pixel right of its left edge, halfway down.
int GrabX()
{
    return FirstLeftWidth() + 1;
}
int GrabY()
{
    return PaneTop + PaneHeight() / 2;
}
// Bar positions that the pointer reaches off the window are not looked at.
constexpr int OffWindow = -1000;

} // namespace

class EndToEndDragTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void dragAndDrop_data();
    void dragAndDrop();
    void clickAfterResize_data();
    void clickAfterResize();
    void dragWithKeyHeld_data();
    void dragWithKeyHeld();
    void secondButtonDropsTheBar();

private:
    // Waits for the program's window and checks its client area as it first shows against the
    // first layout; empty on success, else what went wrong.
    static QString Open(Program& program);
    // Opens, presses the left button on the bar as first shown and waits for it to turn grey;
    // empty on success, else what went wrong.
    QString OpenAndPressOnBar(Program& program);
    // Waits until the client area, or a part of it from its top-left corner, shows `expected`;
    // empty once it does, else where it differs.
    QString ClientShows(const QImage& expected, const QString& what);

    VirtualDisplay display_;
};

void EndToEndDragTest::initTestCase()
{
    FailOnUnexpectedWarnings();
    VERIFY_NOTHING_WRONG(display_.Start());
}

void EndToEndDragTest::init()
{
    FailOnUnexpectedWarnings();
    QVERIFY(display_.Release());
    QVERIFY(display_.MovePointer(600, 580));
}

QString EndToEndDragTest::Open(Program& program)
{
    if (QString wrong = program.WaitForWindow(); !wrong.isEmpty())
        return wrong;
    return CheckFirstShowLayout(program.FirstShow(), ButtonFace());
}

QString EndToEndDragTest::OpenAndPressOnBar(Program& program)
{
    if (QString wrong = Open(program); !wrong.isEmpty())
        return wrong;
    if (!display_.MovePointer(ClientRect().x() + GrabX(), ClientRect().y() + GrabY()) || !display_.Press())
        return QStringLiteral("xdotool could not press on the bar");
    return ClientShows(Dragging(program.FirstShow(), FirstLeftWidth()), QStringLiteral("pressed"));
}

QString EndToEndDragTest::ClientShows(const QImage& expected, const QString& what)
{
    return WaitForScreen(display_, QRect(ClientRect().topLeft(), expected.size()), expected, what);
}

void EndToEndDragTest::dragAndDrop_data()
{
    // Pointer positions in client pixels after the press, the bar's left edge expected after
    // each, and the left list's width after the release at the last one. Successive steps
    // differ in length: a move as long as the last handled one leaves the bar where it is.
    QTest::addColumn<QList<int>>("path");
    QTest::addColumn<QList<int>>("barAt");
    QTest::addColumn<int>("pointerY");
    QTest::addColumn<int>("leftWidth");

    QTest::newRow("rightwards over the right list")
        << QList<int>{175, 190, 210, 240, 300} << QList<int>{175, 190, 210, 240, 300} << GrabY() << 300;
    QTest::newRow("leftwards over the left list")
        << QList<int>{160, 150, 135, 110, 80} << QList<int>{160, 150, 135, 110, 80} << GrabY() << 80;
    QTest::newRow("pointer below the window") << QList<int>{200, 230} << QList<int>{200, 230} << 430 << 230;
    QTest::newRow("pointer above the window") << QList<int>{140, 100} << QList<int>{140, 100} << -60 << 100;
    // Pressed at X 1, moved by 5 (stored), then by 5 again: the bar stays 5 pixels behind the
    // pointer, and the release there, at the same X, drops it where it stands.
    QTest::newRow("equal steps leave the bar behind") << QList<int>{170, 175} << QList<int>{170, 170} << GrabY() << 170;
    QTest::newRow("into the right margin") << QList<int>{250, 330} << QList<int>{250, 330} << GrabY() << 318;
    QTest::newRow("into the left margin") << QList<int>{100, 45} << QList<int>{100, 45} << GrabY() << 60;
    QTest::newRow("beyond the right edge")
        << QList<int>{200, 260, 330, 420, 482} << QList<int>{200, 260, 330, OffWindow, OffWindow} << GrabY() << 318;
    QTest::newRow("beyond the left edge")
        << QList<int>{150, 100, 40, -30, -58} << QList<int>{150, 100, 40, OffWindow, OffWindow} << GrabY() << 60;
}

void EndToEndDragTest::dragAndDrop()
{
    QFETCH(QList<int>, path);
    QFETCH(QList<int>, barAt);
    QFETCH(int, pointerY);
    QFETCH(int, leftWidth);

    // The press turns the bar grey where it stands.
    Program program(display_);
    VERIFY_NOTHING_WRONG(OpenAndPressOnBar(program));
    const QImage& firstShow = program.FirstShow();

    for (qsizetype step = 0; step < path.size(); ++step) {
        QVERIFY(display_.MovePointer(ClientRect().x() + path[step], ClientRect().y() + pointerY));
        if (barAt[step] != OffWindow)
            VERIFY_NOTHING_WRONG(
                ClientShows(Dragging(firstShow, barAt[step]), QStringLiteral("dragged-to-%1").arg(path[step])));
    }

    QVERIFY(display_.Release());
    VERIFY_NOTHING_WRONG(ClientShows(LaidOut(firstShow, ClientRect().width(), leftWidth, ButtonFace()),
                                     QStringLiteral("dropped-at-%1").arg(path.last())));
}

void EndToEndDragTest::clickAfterResize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("leftWidth");
    QTest::newRow("narrowed past the bar's place: snaps to the width less 60") << 200 << 140;
    QTest::newRow("widened: the left list keeps its width") << 560 << FirstLeftWidth();
}

// Resizing keeps the left list's width and gives the right list the rest. A click on the bar,
// with no move, still drops it and chooses the left list's width again from where it stands.
void EndToEndDragTest::clickAfterResize()
{
    QFETCH(int, width);
    QFETCH(int, leftWidth);

    Program program(display_);
    VERIFY_NOTHING_WRONG(Open(program));
    const QImage& firstShow = program.FirstShow();

    const QRect frame = WindowGeometry(display_, program.Window());
    QVERIFY(display_
                .Run(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), program.Window(), QString::number(width),
                                                 QString::number(frame.height())})
                .ok);
    VERIFY_NOTHING_WRONG(
        ClientShows(LaidOut(firstShow, width, FirstLeftWidth(), ButtonFace()), QStringLiteral("resized")));

    QVERIFY(display_.MovePointer(ClientRect().x() + GrabX(), ClientRect().y() + GrabY()));
    QVERIFY(display_.Press());
    VERIFY_NOTHING_WRONG(ClientShows(LaidOut(firstShow, width, FirstLeftWidth(), MidGrey), QStringLiteral("pressed")));
    QVERIFY(display_.Release());
    VERIFY_NOTHING_WRONG(ClientShows(LaidOut(firstShow, width, leftWidth, ButtonFace()), QStringLiteral("clicked")));
}

void EndToEndDragTest::dragWithKeyHeld_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("Shift") << QStringLiteral("shift");
    QTest::newRow("Control") << QStringLiteral("ctrl");
    // A modifier whose meaning depends on the keymap.
    QTest::newRow("Super") << QStringLiteral("super");
}

// A key held down during a drag, pressed after the button: the bar follows the pointer as
// without it, and drops where it stands.
void EndToEndDragTest::dragWithKeyHeld()
{
    QFETCH(QString, key);

    Program program(display_);
    VERIFY_NOTHING_WRONG(OpenAndPressOnBar(program));
    const QImage& firstShow = program.FirstShow();
    QVERIFY(display_.Run(QStringLiteral("xdotool"), {QStringLiteral("keydown"), key}).ok);
    for (const int x : {180, 192, 215, 150}) {
        QVERIFY(display_.MovePointer(ClientRect().x() + x, ClientRect().y() + GrabY()));
        VERIFY_NOTHING_WRONG(ClientShows(Dragging(firstShow, x), QStringLiteral("%1-held-at-%2").arg(key).arg(x)));
    }
    QVERIFY(display_.Run(QStringLiteral("xdotool"), {QStringLiteral("keyup"), key}).ok);
    QVERIFY(display_.Release());
    VERIFY_NOTHING_WRONG(ClientShows(LaidOut(firstShow, ClientRect().width(), 150, ButtonFace()),
                                     QStringLiteral("%1-dropped").arg(key)));
}

// Another button pressed during a drag drops the bar where it stands; moves after it, with
// both buttons held, leave the panes as dropped.
void EndToEndDragTest::secondButtonDropsTheBar()
{
    Program program(display_);
    VERIFY_NOTHING_WRONG(OpenAndPressOnBar(program));
    const QImage& firstShow = program.FirstShow();
    for (const int x : {180, 192}) {
        QVERIFY(display_.MovePointer(ClientRect().x() + x, ClientRect().y() + GrabY()));
        VERIFY_NOTHING_WRONG(ClientShows(Dragging(firstShow, x), QStringLiteral("dragged-to-%1").arg(x)));
    }
    const QStringList right{QStringLiteral("3")};
    QVERIFY(display_.Run(QStringLiteral("xdotool"), QStringList{QStringLiteral("mousedown")} + right).ok);
    const QImage dropped = LaidOut(firstShow, ClientRect().width(), 192, ButtonFace());
    VERIFY_NOTHING_WRONG(ClientShows(dropped, QStringLiteral("right-pressed")));
    for (const int x : {230, 251})
        QVERIFY(display_.MovePointer(ClientRect().x() + x, ClientRect().y() + GrabY()));
    QVERIFY(display_.Run(QStringLiteral("xdotool"), QStringList{QStringLiteral("mouseup")} + right).ok);
    QVERIFY(display_.Release());
    // A press where the bar was dropped finds it there, after the program has had the moves.
    QVERIFY(display_.MovePointer(ClientRect().x() + 193, ClientRect().y() + GrabY()));
    QVERIFY(display_.Press());
    VERIFY_NOTHING_WRONG(
        ClientShows(LaidOut(firstShow, ClientRect().width(), 192, MidGrey), QStringLiteral("pressed-again")));
    QVERIFY(display_.Release());
}

QTEST_MAIN(EndToEndDragTest)
#include "tst_e2e_drag.moc"

// The splitter drag in the real program under a Wayland compositor, with a real pointer: the
// bar follows the pointer mid grey over lists that stay put, and the drop lays the panes out
// from the new width, kept 60 pixels from either edge.
#include "tests/e2e/client_pictures.h"
#include "tests/e2e/wayland_session.h"
#include "tests/opening_layout.h"
#include "tests/test_checks.h"

#include <QTest>

using namespace e2e;

namespace {

// Where the pointer presses the bar: one pixel right of its left edge, halfway down.
int GrabX()
{
    return opening::LeftWidth() + 1;
}
int GrabY()
{
    return opening::PaneTop + opening::PaneHeight() / 2;
}
// Bar positions that the pointer reaches off the window are not looked at.
constexpr int OffWindow = -1000;
// The compositor draws the cursor into its screenshots: while the pointer is on the client
// area, the pixels within this many of it are left to the cursor's own tests.
constexpr int CursorReach = 32;

} // namespace

class WaylandDragTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void dragAndDrop_data();
    void dragAndDrop();

private:
    // Moves the pointer to a point of the client area, in its pixels.
    bool PointAt(const WaylandProgram& program, QPoint client);
    // Waits until the client area shows `expected` but for the pixels around the pointer;
    // empty once it does, else where it differs.
    QString ClientShows(const WaylandProgram& program, const QImage& expected, const QString& what,
                        std::optional<QPoint> pointer = std::nullopt);

    WaylandSession session_;
    VirtualInput* input_ = nullptr;
};

void WaylandDragTest::initTestCase()
{
    FailOnUnexpectedWarnings();
    VERIFY_NOTHING_WRONG(session_.Start());
    input_ = session_.Input();
}

// Each case starts with the button up and the pointer in a corner, far from the window.
void WaylandDragTest::init()
{
    FailOnUnexpectedWarnings();
    QVERIFY(input_->Release());
    QVERIFY(input_->MovePointer({4, 4}));
}

bool WaylandDragTest::PointAt(const WaylandProgram& program, QPoint client)
{
    return input_->MovePointer(program.On().Device(program.ClientRect().topLeft() + client));
}

QString WaylandDragTest::ClientShows(const WaylandProgram& program, const QImage& expected, const QString& what,
                                     std::optional<QPoint> pointer)
{
    const auto grab = [&] {
        QImage client = program.GrabClient();
        if (!pointer || client.size() != expected.size())
            return client;
        const QRect cursor(*pointer - QPoint(CursorReach, CursorReach), QSize(2 * CursorReach, 2 * CursorReach));
        for (int y = cursor.top(); y <= cursor.bottom(); ++y)
            for (int x = cursor.left(); x <= cursor.right(); ++x)
                if (client.valid(x, y))
                    client.setPixel(x, y, expected.pixel(x, y));
        return client;
    };
    return WaitForPicture(grab, expected, QStringLiteral("wayland-") + what);
}

void WaylandDragTest::dragAndDrop_data()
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
    QTest::newRow("into the right margin") << QList<int>{250, 330} << QList<int>{250, 330} << GrabY() << 318;
    QTest::newRow("into the left margin") << QList<int>{100, 45} << QList<int>{100, 45} << GrabY() << 60;
    QTest::newRow("beyond the right edge")
        << QList<int>{200, 260, 330, 420, 482} << QList<int>{200, 260, 330, OffWindow, OffWindow} << GrabY() << 318;
    QTest::newRow("beyond the left edge")
        << QList<int>{150, 100, 40, -30, -58} << QList<int>{150, 100, 40, OffWindow, OffWindow} << GrabY() << 60;
}

void WaylandDragTest::dragAndDrop()
{
    QFETCH(QList<int>, path);
    QFETCH(QList<int>, barAt);
    QFETCH(int, pointerY);
    QFETCH(int, leftWidth);

    WaylandProgram program(session_);
    VERIFY_NOTHING_WRONG(program.WaitForWindow());
    const QImage& firstShow = program.FirstShow();
    VERIFY_NOTHING_WRONG(CheckFirstShowLayout(firstShow, ButtonFace()));

    // The press turns the bar grey where it stands.
    const QPoint press(GrabX(), GrabY());
    QVERIFY(PointAt(program, press));
    QVERIFY(input_->Press());
    VERIFY_NOTHING_WRONG(
        ClientShows(program, Dragging(firstShow, opening::LeftWidth()), QStringLiteral("pressed"), press));
    for (qsizetype step = 0; step < path.size(); ++step) {
        const QPoint pointer(path[step], pointerY);
        QVERIFY(PointAt(program, pointer));
        if (barAt[step] != OffWindow)
            VERIFY_NOTHING_WRONG(ClientShows(program, Dragging(firstShow, barAt[step]),
                                             QStringLiteral("dragged-to-%1").arg(path[step]), pointer));
    }

    // Dropped, and the pointer taken away: the whole client area as laid out afresh.
    QVERIFY(input_->Release());
    QVERIFY(input_->MovePointer({4, 4}));
    VERIFY_NOTHING_WRONG(ClientShows(program, LaidOut(firstShow, firstShow.width(), leftWidth, ButtonFace()),
                                     QStringLiteral("dropped-at-%1").arg(path.last())));
}

QTEST_MAIN(WaylandDragTest)
#include "tst_e2e_wayland_drag.moc"

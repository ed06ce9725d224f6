// The real program under a Wayland compositor, driven by a real pointer and keyboard: the
// window it shows, the keys that move the bar, and every way of leaving it, the compositor's
// close again and again.
#include "tests/e2e/client_pictures.h"
#include "tests/e2e/wayland_session.h"
#include "tests/opening_layout.h"
#include "tests/test_checks.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPalette>
#include <QTest>

#include <algorithm>
#include <optional>

using namespace e2e;

namespace {

enum class Leave { ClickExit, AltE, AltEDuringDrag, CompositorClose };

constexpr QPoint Away(4, 4);

// How long a program may take to end once asked: far beyond what it needs, also in the
// sanitizer build, and short enough that closes that hang do not hold the run for long.
constexpr int EndsWithin = 15000; // milliseconds

QRgb Highlight()
{
    return QGuiApplication::palette().color(QPalette::Highlight).rgb();
}

// The "&Exit" item found by its dark text on the menu bar, which spans the window's top down
// to the client area; in device pixels of the window's output.
std::optional<QPoint> ExitItem(const WaylandSession& session, const WaylandProgram& program)
{
    const QRect window = program.Window();
    const QRect menuBar =
        program.On().Device(QRect(window.topLeft(), QSize(window.width(), program.ClientRect().top() - window.top())));
    const QImage band = session.Grab(program.On(), menuBar);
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

class WaylandWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void opensWithItsLayout();
    void keysMoveTheBar_data();
    void keysMoveTheBar();
    void leaves_data();
    void leaves();
    void compositorCloseEndsItEveryTime();

private:
    WaylandSession session_;
    VirtualInput* input_ = nullptr;
};

void WaylandWindowTest::initTestCase()
{
    FailOnUnexpectedWarnings();
    VERIFY_NOTHING_WRONG(session_.Start());
    input_ = session_.Input();
}

// Each case starts with the button up and the pointer in a corner, far from the window.
void WaylandWindowTest::init()
{
    FailOnUnexpectedWarnings();
    QVERIFY(input_->Release());
    QVERIFY(input_->MovePointer(Away));
}

// The compositor shows the window with the desktop entry's app id, 378 pixels wide with the
// menu bar above a client area 397 high, laid out as it opens.
void WaylandWindowTest::opensWithItsLayout()
{
    WaylandProgram program(session_);
    VERIFY_NOTHING_WRONG(program.WaitForWindow());
    VERIFY_NOTHING_WRONG(CheckFirstShowLayout(program.FirstShow(), ButtonFace()));
}

void WaylandWindowTest::keysMoveTheBar_data()
{
    // Tab, from the left list, goes to the right list and then to the bar, which the keys
    // then move; the left list's width that they leave.
    QTest::addColumn<QList<Key>>("keys");
    QTest::addColumn<int>("leftWidth");
    const int first = opening::LeftWidth();
    QTest::newRow("Tab twice reaches the bar") << QList<Key>{Key::Tab, Key::Tab} << first;
    QTest::newRow("Right: 10 pixels right") << QList<Key>{Key::Tab, Key::Tab, Key::Right} << first + 10;
    QTest::newRow("Left twice: 20 pixels left") << QList<Key>{Key::Tab, Key::Tab, Key::Left, Key::Left} << first - 20;
    QTest::newRow("End: the widest left list")
        << QList<Key>{Key::Tab, Key::Tab, Key::End} << opening::ClientWidth() - 60;
    QTest::newRow("Home: the narrowest") << QList<Key>{Key::Tab, Key::Tab, Key::Home} << 60;
}

// Each key a whole drop, the bar in the highlight colour while it has the focus; then Alt+E
// leaves.
void WaylandWindowTest::keysMoveTheBar()
{
    QFETCH(QList<Key>, keys);
    QFETCH(int, leftWidth);
    WaylandProgram program(session_);
    VERIFY_NOTHING_WRONG(program.WaitForWindow());
    const QImage& firstShow = program.FirstShow();
    for (const Key key : keys)
        QVERIFY(input_->Keys({key}));
    VERIFY_NOTHING_WRONG(WaitForPicture([&] { return program.GrabClient(); },
                                        LaidOut(firstShow, firstShow.width(), leftWidth, Highlight()),
                                        QStringLiteral("wayland-keys-%1").arg(leftWidth)));
    QVERIFY(input_->Keys({Key::AltLeft, Key::LetterE}));
    VERIFY_NOTHING_WRONG(program.WaitForCleanExit(EndsWithin));
}

void WaylandWindowTest::leaves_data()
{
    QTest::addColumn<Leave>("leave");
    QTest::newRow("Exit clicked") << Leave::ClickExit;
    QTest::newRow("Alt+E") << Leave::AltE;
    QTest::newRow("Alt+E in the middle of a drag") << Leave::AltEDuringDrag;
    QTest::newRow("closed by the compositor") << Leave::CompositorClose;
}

// Every way out ends the process by itself with status 0.
void WaylandWindowTest::leaves()
{
    QFETCH(Leave, leave);
    WaylandProgram program(session_);
    VERIFY_NOTHING_WRONG(program.WaitForWindow());
    switch (leave) {
    case Leave::ClickExit: {
        const auto item = ExitItem(session_, program);
        QVERIFY2(item, "no menu item text found on the menu bar");
        QVERIFY(input_->MovePointer(*item));
        QVERIFY(input_->Press());
        QVERIFY(input_->Release());
        break;
    }
    case Leave::AltE: QVERIFY(input_->Keys({Key::AltLeft, Key::LetterE})); break;
    case Leave::AltEDuringDrag: {
        // The left button goes down on the bar and stays down.
        const QPoint onBar(opening::LeftWidth() + 1, 150);
        QVERIFY(input_->MovePointer(program.On().Device(program.ClientRect().topLeft() + onBar)));
        QVERIFY(input_->Press());
        const QRect bar(opening::LeftWidth(), 100, ui::BarWidth, 1);
        QImage grey(bar.size(), QImage::Format_RGB32);
        grey.fill(MidGrey);
        VERIFY_NOTHING_WRONG(WaitForPicture([&] { return program.GrabClient().copy(bar); }, grey,
                                            QStringLiteral("wayland-drag-started")));
        QVERIFY(input_->Keys({Key::AltLeft, Key::LetterE}));
        break;
    }
    case Leave::CompositorClose: VERIFY_NOTHING_WRONG(program.Command(QStringLiteral("kill"))); break;
    }
    VERIFY_NOTHING_WRONG(program.WaitForCleanExit(EndsWithin));
}

// The close that a title bar's button or the desktop's close shortcut sends, to a freshly
// started program each time: often enough to catch an end that hangs one time in twenty. The
// program runs on one processor, as on a small virtual machine: Qt's hang at disconnect came
// there in a third to half of the closes, and on many free processors in none of 200. The
// closes go on until the fifth failure, and those that failed are named together.
void WaylandWindowTest::compositorCloseEndsItEveryTime()
{
    constexpr int Closes = 40;
    constexpr int FailuresToStop = 5;
    QStringList failed;
    QList<qint64> rounds;
    QList<qint64> ends;
    int close = 0;
    while (close < Closes && failed.size() < FailuresToStop) {
        ++close;
        QElapsedTimer round;
        round.start();
        WaylandProgram program(session_, Processors::One);
        const QString shown = program.WaitForWindow();
        QVERIFY2(shown.isEmpty(), qPrintable(QStringLiteral("start %1: %2").arg(close).arg(shown)));
        QElapsedTimer end;
        end.start();
        VERIFY_NOTHING_WRONG(program.Command(QStringLiteral("kill")));
        if (const QString wrong = program.WaitForCleanExit(EndsWithin); !wrong.isEmpty())
            failed << QStringLiteral("close %1: %2").arg(close).arg(wrong);
        ends << end.elapsed();
        rounds << round.elapsed();
    }
    std::sort(ends.begin(), ends.end());
    std::sort(rounds.begin(), rounds.end());
    qInfo("%d closes; at the median the program ended %lld ms after its close, and a start, show and close took %lld "
          "ms",
          close, ends[ends.size() / 2], rounds[rounds.size() / 2]);
    QVERIFY2(failed.isEmpty(), qPrintable(QStringLiteral("%1 of %2 closes failed: ").arg(failed.size()).arg(close) +
                                          failed.join(QStringLiteral("; "))));
}

QTEST_MAIN(WaylandWindowTest)
#include "tst_e2e_wayland_window.moc"

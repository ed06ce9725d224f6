// The pane layout over a stand-in toolkit, so that client sizes no screen has can be given.
#include "tests/fake_form.h"
#include "tests/layout_table.h"
#include "tests/opening_layout.h"
#include "tests/test_printing.h"
#include "ui/form1.h"

#include <QPoint>
#include <QSize>
#include <QTest>

using fake::BarAtOpening;
using fake::LeftAtOpening;
using fake::Rect;
using fake::RightAtOpening;
using layout_table::Fields;
using layout_table::FieldsAtOpening;
using ui::FormState;

namespace {

enum class LeftListMove { Accepted, Refused };

} // namespace

class PaneLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void openingNumbers();
    void firstLayoutFromEmptyState();
    void layout_data();
    void layout();
};

// What every test expects of the window as it opens comes from its definition: here, once, the
// numbers themselves.
void PaneLayoutTest::openingNumbers()
{
    QCOMPARE(QPoint(opening::ClientX(), opening::ClientY()), QPoint(78, 153));
    QCOMPARE(QSize(opening::ClientWidth(), opening::ClientHeight()), QSize(378, 397));
    QCOMPARE(opening::StripHeight(), 21);
    QCOMPARE(opening::LeftWidth(), 165);
    QCOMPARE(opening::PaneHeight(), 374);
    QCOMPARE(FieldsAtOpening(), (FormState{1, 1, 168, 165, 209, 374, ui::NoDrag}));
    QCOMPARE(LeftAtOpening(), (Rect{0, 1, 165, 374}));
    QCOMPARE(BarAtOpening(), (Rect{165, 1, 3, 374}));
    QCOMPARE(RightAtOpening(), (Rect{168, 1, 210, 374}));
}

void PaneLayoutTest::firstLayoutFromEmptyState()
{
    fake::Form form;
    ui::Form1 window(form);
    QCOMPARE(window.State(), FormState{});

    window.Load();

    QCOMPARE(window.State(), FieldsAtOpening());
    QCOMPARE(form.Named(ui::lstpers).Geometry(), LeftAtOpening());
    QCOMPARE(form.Named(ui::Splitter).Geometry(), BarAtOpening());
    QCOMPARE(form.Named(ui::lstTel).Geometry(), RightAtOpening());
}

// Each row starts from the window laid out as it opens (client 378 x 397, strip 21, left list
// 165), then sets the row's client size and left-list width and lays out again, as many times as
// it says; the left list may refuse its moves.
void PaneLayoutTest::layout_data()
{
    layout_table::AddColumns();
    QTest::addColumn<LeftListMove>("leftListMove");
    QTest::addColumn<int>("runs");

    const auto accepted = LeftListMove::Accepted;
    QTest::newRow("nothing changed lays out the same again")
        << 378.f << 397.f << 165.f << FieldsAtOpening() << LeftAtOpening() << BarAtOpening() << RightAtOpening()
        << accepted << 1;
    QTest::newRow("wider and higher client")
        << 600.f << 500.f << 165.f << Fields(168, 165, 431, 477) << Rect{0, 1, 165, 477} << Rect{165, 1, 3, 477}
        << Rect{168, 1, 432, 477} << accepted << 1;
    QTest::newRow("client just clears the strip: height 0")
        << 378.f << 23.f << 165.f << Fields(168, 165, 209, 0) << Rect{0, 1, 165, 0} << Rect{165, 1, 3, 0}
        << Rect{168, 1, 210, 0} << accepted << 1;
    QTest::newRow("client below the strip: nothing moves")
        << 378.f << 22.f << 165.f << Fields(168, 165, 209, -1) << LeftAtOpening() << BarAtOpening() << RightAtOpening()
        << accepted << 1;
    QTest::newRow("empty client: fields stored, nothing moves")
        << 0.f << 0.f << 165.f << Fields(168, 165, -169, -23) << LeftAtOpening() << BarAtOpening() << RightAtOpening()
        << accepted << 1;
    QTest::newRow("client narrower than the right list's edge")
        << 100.f << 397.f << 165.f << Fields(168, 165, -69, 374) << LeftAtOpening() << BarAtOpening()
        << RightAtOpening() << accepted << 1;
    QTest::newRow("client exactly as wide as the right list's edge: width 0")
        << 168.f << 397.f << 165.f << Fields(168, 165, -1, 374) << LeftAtOpening() << BarAtOpening()
        << Rect{168, 1, 0, 374} << accepted << 1;
    QTest::newRow("left width 165.25 lays out as 165")
        << 378.f << 397.f << 165.25f << FieldsAtOpening() << LeftAtOpening() << BarAtOpening() << RightAtOpening()
        << accepted << 1;
    QTest::newRow("left width 165.5: bar overlaps the right list by a column")
        << 378.f << 397.f << 165.5f << Fields(168, 166, 209, 374) << Rect{0, 1, 166, 374} << Rect{166, 1, 3, 374}
        << RightAtOpening() << accepted << 1;
    QTest::newRow("left width 165.5, laid out twice: the overlap closes")
        << 378.f << 397.f << 165.5f << Fields(169, 166, 208, 374) << Rect{0, 1, 166, 374} << Rect{166, 1, 3, 374}
        << Rect{169, 1, 209, 374} << accepted << 2;
    QTest::newRow("left width 166.5: a free column after the bar")
        << 378.f << 397.f << 166.5f << Fields(170, 166, 207, 374) << Rect{0, 1, 166, 374} << Rect{166, 1, 3, 374}
        << Rect{170, 1, 208, 374} << accepted << 1;
    QTest::newRow("pane height rounding to 32768 fails alone")
        << 378.f << 32790.5f << 165.f << FieldsAtOpening() << LeftAtOpening() << BarAtOpening() << RightAtOpening()
        << accepted << 1;
    QTest::newRow("pane height rounding to 32766 is stored")
        << 378.f << 32789.5f << 165.f << Fields(168, 165, 209, 32766) << Rect{0, 1, 165, 32766}
        << Rect{165, 1, 3, 32766} << Rect{168, 1, 210, 32766} << accepted << 1;
    QTest::newRow("left and right widths beyond 16 bits fail alone")
        << 70000.f << 397.f << 40000.f << FieldsAtOpening() << LeftAtOpening() << BarAtOpening() << RightAtOpening()
        << accepted << 1;
    QTest::newRow("refused left-list move: bar placed by the unrounded width")
        << 378.f << 397.f << 165.5f << Fields(168, 166, 209, 374) << Rect{0, 1, 165.5f, 374} << Rect{165.5f, 1, 3, 374}
        << RightAtOpening() << LeftListMove::Refused << 1;
}

void PaneLayoutTest::layout()
{
    QFETCH(LeftListMove, leftListMove);
    QFETCH(int, runs);
    fake::Window window;
    window.LeftList().refuseMoves = leftListMove == LeftListMove::Refused;

    layout_table::LayOutAgainAndCompare(window, runs);
}

QTEST_APPLESS_MAIN(PaneLayoutTest)
#include "tst_pane_layout.moc"

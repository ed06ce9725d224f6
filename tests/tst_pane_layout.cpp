// The pane layout over a stand-in toolkit, so that client sizes no screen has can be given.
#include "tests/design_layout.h"
#include "tests/fake_form.h"
#include "tests/test_printing.h"
#include "ui/form1.h"

#include <QTest>

using design::BarAtDesign;
using design::Fields;
using design::LeftAtDesign;
using design::RightAtDesign;
using fake::Rect;
using ui::FormState;
using ui::NoDrag;

Q_DECLARE_METATYPE(FormState)
Q_DECLARE_METATYPE(fake::Rect)

namespace {

enum class LeftListMove { Accepted, Refused };

} // namespace

class PaneLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void firstLayoutFromEmptyState();
    void layout_data();
    void layout();
};

void PaneLayoutTest::firstLayoutFromEmptyState()
{
    fake::Form form;
    ui::Form1 window(form);
    QCOMPARE(window.State(), FormState{});

    window.Load();

    QCOMPARE(window.State(), Fields(168, 165, 209, 374));
    QCOMPARE(form.Named(ui::lstpers).Geometry(), LeftAtDesign);
    QCOMPARE(form.Named(ui::Splitter).Geometry(), BarAtDesign);
    QCOMPARE(form.Named(ui::lstTel).Geometry(), RightAtDesign);
}

// Each row starts from the window laid out at its design size (client 378 x 397, strip 21,
// left list 165), then sets the row's client size and left-list width and lays out again.
void PaneLayoutTest::layout_data()
{
    QTest::addColumn<float>("clientWidth");
    QTest::addColumn<float>("clientHeight");
    QTest::addColumn<float>("leftWidth");
    QTest::addColumn<LeftListMove>("leftListMove");
    QTest::addColumn<int>("runs");
    QTest::addColumn<FormState>("fields");
    QTest::addColumn<Rect>("left");
    QTest::addColumn<Rect>("bar");
    QTest::addColumn<Rect>("right");

    const auto accepted = LeftListMove::Accepted;
    QTest::newRow("nothing changed lays out the same again")
        << 378.f << 397.f << 165.f << accepted << 1 << Fields(168, 165, 209, 374) << LeftAtDesign << BarAtDesign
        << RightAtDesign;
    QTest::newRow("wider and higher client") << 600.f << 500.f << 165.f << accepted << 1 << Fields(168, 165, 431, 477)
                                             << Rect{0, 1, 165, 477} << Rect{165, 1, 3, 477} << Rect{168, 1, 432, 477};
    QTest::newRow("client just clears the strip: height 0")
        << 378.f << 23.f << 165.f << accepted << 1 << Fields(168, 165, 209, 0) << Rect{0, 1, 165, 0}
        << Rect{165, 1, 3, 0} << Rect{168, 1, 210, 0};
    QTest::newRow("client below the strip: nothing moves")
        << 378.f << 22.f << 165.f << accepted << 1 << Fields(168, 165, 209, -1) << LeftAtDesign << BarAtDesign
        << RightAtDesign;
    QTest::newRow("empty client: fields stored, nothing moves")
        << 0.f << 0.f << 165.f << accepted << 1 << Fields(168, 165, -169, -23) << LeftAtDesign << BarAtDesign
        << RightAtDesign;
    QTest::newRow("client narrower than the right list's edge")
        << 100.f << 397.f << 165.f << accepted << 1 << Fields(168, 165, -69, 374) << LeftAtDesign << BarAtDesign
        << RightAtDesign;
    QTest::newRow("client exactly as wide as the right list's edge: width 0")
        << 168.f << 397.f << 165.f << accepted << 1 << Fields(168, 165, -1, 374) << LeftAtDesign << BarAtDesign
        << Rect{168, 1, 0, 374};
    QTest::newRow("left width 165.25 lays out as 165")
        << 378.f << 397.f << 165.25f << accepted << 1 << Fields(168, 165, 209, 374) << LeftAtDesign << BarAtDesign
        << RightAtDesign;
    QTest::newRow("left width 165.5: bar overlaps the right list by a column")
        << 378.f << 397.f << 165.5f << accepted << 1 << Fields(168, 166, 209, 374) << Rect{0, 1, 166, 374}
        << Rect{166, 1, 3, 374} << RightAtDesign;
    QTest::newRow("left width 165.5, laid out twice: the overlap closes")
        << 378.f << 397.f << 165.5f << accepted << 2 << Fields(169, 166, 208, 374) << Rect{0, 1, 166, 374}
        << Rect{166, 1, 3, 374} << Rect{169, 1, 209, 374};
    QTest::newRow("left width 166.5: a free column after the bar")
        << 378.f << 397.f << 166.5f << accepted << 1 << Fields(170, 166, 207, 374) << Rect{0, 1, 166, 374}
        << Rect{166, 1, 3, 374} << Rect{170, 1, 208, 374};
    QTest::newRow("pane height rounding to 32768 fails alone")
        << 378.f << 32790.5f << 165.f << accepted << 1 << Fields(168, 165, 209, 374) << LeftAtDesign << BarAtDesign
        << RightAtDesign;
    QTest::newRow("pane height rounding to 32766 is stored")
        << 378.f << 32789.5f << 165.f << accepted << 1 << Fields(168, 165, 209, 32766) << Rect{0, 1, 165, 32766}
        << Rect{165, 1, 3, 32766} << Rect{168, 1, 210, 32766};
    QTest::newRow("left and right widths beyond 16 bits fail alone")
        << 70000.f << 397.f << 40000.f << accepted << 1 << Fields(168, 165, 209, 374) << LeftAtDesign << BarAtDesign
        << RightAtDesign;
    QTest::newRow("refused left-list move: bar placed by the unrounded width")
        << 378.f << 397.f << 165.5f << LeftListMove::Refused << 1 << Fields(168, 166, 209, 374)
        << Rect{0, 1, 165.5f, 374} << Rect{165.5f, 1, 3, 374} << RightAtDesign;
}

void PaneLayoutTest::layout()
{
    QFETCH(float, clientWidth);
    QFETCH(float, clientHeight);
    QFETCH(float, leftWidth);
    QFETCH(LeftListMove, leftListMove);
    QFETCH(int, runs);

    fake::Form form;
    ui::Form1 window(form);
    window.Load();

    design::SetSizes(form, clientWidth, clientHeight, leftWidth);
    auto& leftList = form.Named(ui::lstpers);
    leftList.refuseMoves = leftListMove == LeftListMove::Refused;
    for (int run = 0; run < runs; ++run)
        window.Resize();

    QTEST(window.State(), "fields");
    QTEST(leftList.Geometry(), "left");
    QTEST(form.Named(ui::Splitter).Geometry(), "bar");
    QTEST(form.Named(ui::lstTel).Geometry(), "right");
}

QTEST_APPLESS_MAIN(PaneLayoutTest)
#include "tst_pane_layout.moc"

// The table of layout cases over the stand-in toolkit that tst_pane_layout and
// tst_extreme_values fill with their rows: each row starts from the window laid out as it
// opens, gives it a client size and a left-list width, lays it out again and compares the
// fields and the three panes with the row's.
#pragma once

#include "tests/fake_form.h"
#include "tests/opening_layout.h"
#include "tests/test_printing.h"
#include "ui/form1.h"

#include <QTest>

#include <cstdint>

Q_DECLARE_METATYPE(ui::FormState)
Q_DECLARE_METATYPE(fake::Rect)

namespace layout_table {

// The layout's fields; the two origins are always 1 and no drag is in progress.
inline ui::FormState Fields(std::int16_t rightLeft, std::int16_t leftWidth, std::int16_t rightWidth,
                            std::int16_t paneHeight)
{
    return ui::FormState{1, 1, rightLeft, leftWidth, rightWidth, paneHeight, ui::NoDrag};
}

// The fields of the first layout. The layout stores the right list's width less one.
inline ui::FormState FieldsAtOpening()
{
    return Fields(static_cast<std::int16_t>(opening::RightLeft()), static_cast<std::int16_t>(opening::LeftWidth()),
                  static_cast<std::int16_t>(opening::RightWidth() - 1),
                  static_cast<std::int16_t>(opening::PaneHeight()));
}

// The row's sizes, then what it expects: the fields and the left list's, the bar's and the right
// list's rectangles.
inline void AddColumns()
{
    QTest::addColumn<float>("clientWidth");
    QTest::addColumn<float>("clientHeight");
    QTest::addColumn<float>("leftWidth");
    QTest::addColumn<ui::FormState>("fields");
    QTest::addColumn<fake::Rect>("left");
    QTest::addColumn<fake::Rect>("bar");
    QTest::addColumn<fake::Rect>("right");
}

// Gives the window the row's client size and left-list width, as they stand before the next
// layout, lays it out `runs` times and compares the outcome with the row's.
inline void LayOutAgainAndCompare(fake::Window& window, int runs = 1)
{
    QFETCH(float, clientWidth);
    QFETCH(float, clientHeight);
    QFETCH(float, leftWidth);

    window.form.SetClientSize(clientWidth, clientHeight);
    const fake::Rect left = window.LeftList().Geometry();
    window.LeftList().Place({left.left, left.top, leftWidth, left.height});
    for (int run = 0; run < runs; ++run)
        window.form1.Resize();

    QTEST(window.form1.State(), "fields");
    QTEST(window.LeftList().Geometry(), "left");
    QTEST(window.Bar().Geometry(), "bar");
    QTEST(window.RightList().Geometry(), "right");
}

} // namespace layout_table

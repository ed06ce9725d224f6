// How the tests print the window's state and geometry when a comparison fails.
#pragma once

#include "tests/fake_form.h"
#include "ui/form1.h"

#include <QTest>

namespace ui {
inline char* toString(const FormState& s)
{
    return QTest::toString(QStringLiteral("{PaneTop %1, PaneLeft %2, RightLeft %3, LeftWidth %4, RightWidth %5, "
                                          "PaneHeight %6, DragX %7}")
                               .arg(s.PaneTop)
                               .arg(s.PaneLeft)
                               .arg(s.RightLeft)
                               .arg(s.LeftWidth)
                               .arg(s.RightWidth)
                               .arg(s.PaneHeight)
                               .arg(s.DragX));
}
} // namespace ui

namespace fake {
inline char* toString(const Rect& r)
{
    return QTest::toString(QStringLiteral("{left %1, top %2, width %3, height %4}")
                               .arg(double{r.left})
                               .arg(double{r.top})
                               .arg(double{r.width})
                               .arg(double{r.height}));
}
} // namespace fake

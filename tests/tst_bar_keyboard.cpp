// The bar as a keyboard control in the real window on Qt's offscreen platform: Tab gives it the
// focus and the mouse never does, it shows the highlight colour while focused, and the arrow,
// Home and End keys move it by whole drops, also when held down, but not during a mouse drag.
#include "tests/live_window.h"
#include "tests/opening_layout.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <vector>

namespace {

struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    // Repeats that follow the press while the key is held.
    int repeats = 0;
};
using Keys = std::vector<Key>;

enum class Colour { Highlight, ButtonFace, MidGrey };
enum class Mouse { Click, Drag, RightClick };

} // namespace

Q_DECLARE_METATYPE(Keys)
Q_DECLARE_METATYPE(Colour)
Q_DECLARE_METATYPE(Mouse)

namespace {

// The window shown and active, with the focus where it starts, on the left list.
struct ActiveWindow : LiveWindow {
    ActiveWindow()
    {
        Open();
        Activate();
    }

    // Tab from the left list, past the right list, to the bar.
    void TabToTheBar() const
    {
        for (int i = 0; i < 2; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }

    void Type(const Key& key) const
    {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyPress(focus, key.key, key.modifiers);
        for (int i = 0; i < key.repeats; ++i) {
            QKeyEvent repeat(QEvent::KeyPress, key.key, key.modifiers, QString(), true);
            QApplication::sendEvent(focus, &repeat);
        }
        QTest::keyRelease(focus, key.key, key.modifiers);
    }

    int LeftWidth() const { return LeftList()->width(); }
};

// Every column of the bar, halfway down, as drawn.
bool BarDrawnIn(const LiveWindow& window, QRgb colour)
{
    const QImage image = window.Bar()->grab().toImage();
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, image.height() / 2) != colour)
            return false;
    return image.width() == 3;
}

QRgb Rgb(const LiveWindow& window, Colour colour)
{
    switch (colour) {
    case Colour::Highlight: return window.Bar()->palette().color(QPalette::Highlight).rgb();
    case Colour::ButtonFace: return window.Bar()->palette().color(QPalette::Button).rgb();
    case Colour::MidGrey: break;
    }
    return qRgb(128, 128, 128);
}

} // namespace

class BarKeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void init() { FailOnUnexpectedWarnings(); }
    void keysMoveTheFocusedBar_data();
    void keysMoveTheFocusedBar();
    void keysWaitForAMouseDrag();
    void highlightedWhileFocused_data();
    void highlightedWhileFocused();
    void mouseNeverTakesTheFocus_data();
    void mouseNeverTakesTheFocus();
};

// From the start: the left list 165 wide in a client area 378 wide.
void BarKeyboardTest::keysMoveTheFocusedBar_data()
{
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<int>("width");
    QTest::newRow("Right") << Keys{{Qt::Key_Right}} << 175;
    QTest::newRow("Right, then Shift+Left") << Keys{{Qt::Key_Right}, {Qt::Key_Left, Qt::ShiftModifier}} << 174;
    QTest::newRow("End") << Keys{{Qt::Key_End}} << 318;
    QTest::newRow("Home") << Keys{{Qt::Key_Home}} << 60;
    QTest::newRow("Left held: the press and two repeats") << Keys{{Qt::Key_Left, Qt::NoModifier, 2}} << 135;
    QTest::newRow("Right on the keypad") << Keys{{Qt::Key_Right, Qt::KeypadModifier}} << 175;
    QTest::newRow("Ctrl+Right moves nothing") << Keys{{Qt::Key_Right, Qt::ControlModifier}} << 165;
    QTest::newRow("Up moves nothing") << Keys{{Qt::Key_Up}} << 165;
}

void BarKeyboardTest::keysMoveTheFocusedBar()
{
    QFETCH(Keys, keys);
    QFETCH(int, width);
    ActiveWindow window;
    window.TabToTheBar();
    QCOMPARE(QApplication::focusWidget(), window.Bar());

    for (const Key& key : keys)
        window.Type(key);

    QCOMPARE(window.LeftWidth(), width);
    QCOMPARE(window.Bar()->geometry(), LaidOut(OpeningClientSize(), width).bar);
    QCOMPARE(window.form1.State().DragX, ui::NoDrag);
    QCOMPARE(QApplication::focusWidget(), window.Bar());
}

// A key while the left button drags the bar changes nothing; the drop is the mouse's.
void BarKeyboardTest::keysWaitForAMouseDrag()
{
    ActiveWindow window;
    window.TabToTheBar();
    window.PressBar();
    window.MovePointerOnBar(21);
    WAIT_COMPARE(window.Bar()->x(), 186);

    window.Type({Qt::Key_Right});
    window.Type({Qt::Key_End});
    QCOMPARE(window.Bar()->x(), 186);
    QCOMPARE(window.LeftWidth(), opening::LeftWidth());
    QCOMPARE(window.form1.State().DragX, 21);

    window.ReleaseBar(0);
    QCOMPARE(window.LeftWidth(), 186);
    window.Type({Qt::Key_Right});
    QCOMPARE(window.LeftWidth(), 196);
}

void BarKeyboardTest::highlightedWhileFocused_data()
{
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<Colour>("colour");
    QTest::newRow("Tab to the bar") << Keys{} << Colour::Highlight;
    QTest::newRow("Tab to the bar, then a move") << Keys{{Qt::Key_Right}} << Colour::Highlight;
    QTest::newRow("Tab on past the bar") << Keys{{Qt::Key_Tab}} << Colour::ButtonFace;
    QTest::newRow("a move, then Shift+Tab back") << Keys{{Qt::Key_Left}, {Qt::Key_Backtab}} << Colour::ButtonFace;
}

void BarKeyboardTest::highlightedWhileFocused()
{
    QFETCH(Keys, keys);
    QFETCH(Colour, colour);
    ActiveWindow window;
    QVERIFY(BarDrawnIn(window, Rgb(window, Colour::ButtonFace)));
    QVERIFY(Rgb(window, Colour::Highlight) != Rgb(window, Colour::ButtonFace));
    window.TabToTheBar();

    for (const Key& key : keys)
        window.Type(key);

    QVERIFY(BarDrawnIn(window, Rgb(window, colour)));
}

// The focus stays on the left list through any mouse gesture on the bar, and a drag shows the
// bar mid grey as ever.
void BarKeyboardTest::mouseNeverTakesTheFocus_data()
{
    QTest::addColumn<Mouse>("mouse");
    QTest::newRow("a click") << Mouse::Click;
    QTest::newRow("a drag") << Mouse::Drag;
    QTest::newRow("a right click") << Mouse::RightClick;
}

void BarKeyboardTest::mouseNeverTakesTheFocus()
{
    QFETCH(Mouse, mouse);
    ActiveWindow window;
    QCOMPARE(QApplication::focusWidget(), window.LeftList());
    const Qt::MouseButton button = mouse == Mouse::RightClick ? Qt::RightButton : Qt::LeftButton;

    window.PressBar(button);
    QCOMPARE(QApplication::focusWidget(), window.LeftList());
    if (mouse == Mouse::Drag) {
        window.MovePointerOnBar(-30);
        QVERIFY(BarDrawnIn(window, Rgb(window, Colour::MidGrey)));
    }
    window.ReleaseBar(mouse == Mouse::Drag ? 0 : LiveWindow::Grab.x(), button);

    QCOMPARE(QApplication::focusWidget(), window.LeftList());
    QVERIFY(BarDrawnIn(window, Rgb(window, Colour::ButtonFace)));
}

QTEST_MAIN(BarKeyboardTest)
#include "tst_bar_keyboard.moc"

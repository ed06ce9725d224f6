// What a screen reader learns of the window through Qt's accessibility interfaces, on the
// offscreen platform and on X11 with a screen reader's bus: the names and roles of the lists,
// the bar and the strip whenever accessibility turns on, and the bar's value, the left list's
// width, set by a drop there and announced at each drop and at no other time.
#include "tests/live_window.h"
#include "tests/opening_layout.h"
#include "toolkit/qt_form.h"
#include "toolkit/qt_list_box.h"
#include "toolkit/qt_picture_box.h"
#include "ui/form1.h"
#include "ui/form1_definition.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QListView>
#include <QTest>
#include <QWidget>

#include <vector>

namespace {

// When a screen reader first asks about the window's controls.
enum class FirstAsked { OnceBuilt, OnceShown };

// Records the value changes that reach assistive technology while it lives on the stack.
class ValueChangeLog {
public:
    ValueChangeLog()
    {
        Current() = this;
        QAccessible::setActive(true);
        previous_ = QAccessible::installUpdateHandler(&Record);
    }
    ~ValueChangeLog()
    {
        QAccessible::installUpdateHandler(previous_);
        Current() = nullptr;
    }
    ValueChangeLog(const ValueChangeLog&) = delete;
    ValueChangeLog& operator=(const ValueChangeLog&) = delete;

    struct Change {
        QObject* object;
        QVariant value;
    };
    const std::vector<Change>& Changes() const { return changes_; }
    void Clear() { changes_.clear(); }

private:
    static ValueChangeLog*& Current()
    {
        static ValueChangeLog* log = nullptr;
        return log;
    }
    static void Record(QAccessibleEvent* event)
    {
        if (Current() != nullptr && event->type() == QAccessible::ValueChanged)
            Current()->changes_.push_back({event->object(), static_cast<QAccessibleValueChangeEvent*>(event)->value()});
    }

    QAccessible::UpdateHandler previous_ = nullptr;
    std::vector<Change> changes_;
};

// Finds a descendant by name the way a screen reader walks the window's tree.
QAccessibleInterface* FindByName(QAccessibleInterface* root, const QString& name)
{
    if (root == nullptr)
        return nullptr;
    if (root->text(QAccessible::Name) == name)
        return root;
    for (int i = 0; i < root->childCount(); ++i)
        if (QAccessibleInterface* found = FindByName(root->child(i), name))
            return found;
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(FirstAsked)

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void init() { FailOnUnexpectedWarnings(); }
    void namesAndRolesInTheWindowTree_data();
    void namesAndRolesInTheWindowTree();
    void rolesWheneverAccessibilityTurnsOn_data();
    void rolesWheneverAccessibilityTurnsOn();
    void barTellsHowToMoveIt();
    void qtListViewsAnswerTheirNameAsHelpText();
    void barValueIsTheLeftListsWidth();
    void settingTheValueDropsTheBarThere_data();
    void settingTheValueDropsTheBarThere();
    void dropUpdatesTheValue_data();
    void dropUpdatesTheValue();
    void dropAnnouncesTheNewWidthOnce_data();
    void dropAnnouncesTheNewWidthOnce();
};

void AccessibilityTest::namesAndRolesInTheWindowTree_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::newRow("left list") << QString::fromUtf8(ui::lstpers) << "Left list" << QAccessible::List;
    QTest::newRow("right list") << QString::fromUtf8(ui::lstTel) << "Right list" << QAccessible::List;
    QTest::newRow("bar") << QString::fromUtf8(ui::Splitter) << "Splitter" << QAccessible::Splitter;
    QTest::newRow("strip") << QString::fromUtf8(ui::Sbar) << "Status strip" << QAccessible::StatusBar;
}

void AccessibilityTest::namesAndRolesInTheWindowTree()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QAccessible::Role, role);
    LiveWindow window;
    window.Open();
    QWidget* widget = window.form.Widget(control.toStdString());
    QAccessibleInterface* own = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(own != nullptr);
    QCOMPARE(own->text(QAccessible::Name), name);
    QCOMPARE(own->role(), role);
    QVERIFY(own->isValid());
    QVERIFY(!own->state().invisible);
    // A screen reader that speaks help text after the name would say the name twice.
    QCOMPARE(own->text(QAccessible::Help), QString());
    // The lists hold nothing, and the bar and the strip have no parts.
    QCOMPARE(own->childCount(), 0);
    // Reached from the window, as a screen reader finds it.
    QCOMPARE(FindByName(QAccessible::queryAccessibleInterface(window.form.Window()), name), own);
}

void AccessibilityTest::rolesWheneverAccessibilityTurnsOn_data()
{
    QTest::addColumn<FirstAsked>("firstAsked");
    QTest::newRow("asked for as soon as the window is built") << FirstAsked::OnceBuilt;
    QTest::newRow("asked for once the window is shown") << FirstAsked::OnceShown;
}

// Each row builds the first window of a fresh process: Qt keeps the interface it makes for a
// widget at the widget's first change, listening or not, even one made before the toolkit
// could say what the widget is. On X11 the bridge is listening before the window exists, as
// in a screen reader's session; the program itself under each order is tst_e2e_accessibility.
void AccessibilityTest::rolesWheneverAccessibilityTurnsOn()
{
    QFETCH(FirstAsked, firstAsked);
    if (qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        WAIT_VERIFY(QAccessible::isActive());
    QAccessible::removeFactory(&forms::PictureBoxAccessibleFactory);
    QAccessible::removeFactory(&forms::ListBoxAccessibleFactory);
    LiveWindow window;
    if (firstAsked == FirstAsked::OnceShown)
        window.Open();

    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(window.Bar());
    QCOMPARE(bar->role(), QAccessible::Splitter);
    QVERIFY(bar->valueInterface() != nullptr);
    QCOMPARE(bar->valueInterface()->currentValue().toInt(), opening::LeftWidth());
    QVERIFY(bar->state().focusable);
    QCOMPARE(QAccessible::queryAccessibleInterface(window.Strip())->role(), QAccessible::StatusBar);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(window.form.Widget(ui::lstpers));
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->text(QAccessible::Help), QString());
}

void AccessibilityTest::barTellsHowToMoveIt()
{
    LiveWindow window;
    window.Open();
    const QString description = QAccessible::queryAccessibleInterface(window.Bar())->text(QAccessible::Description);
    for (const char* word : {"Vertical", "Left", "Right", "Shift", "Home", "End"})
        QVERIFY2(description.contains(QLatin1String(word)), word);
    QVERIFY(!QAccessible::queryAccessibleInterface(window.Strip())->state().focusable);
}

// Why the lists have an interface of their own: Qt's for a list view answers its name for
// every text but the description, help text too, which Qt 6.8's bridge hands to screen readers.
// Once this fails, Qt answers help text as set, and Qt's own interface will do.
void AccessibilityTest::qtListViewsAnswerTheirNameAsHelpText()
{
    QListView list;
    list.setAccessibleName(QStringLiteral("Left list"));
    QAccessibleInterface* own = QAccessible::queryAccessibleInterface(&list);
    QCOMPARE(own->role(), QAccessible::List);
    QCOMPARE(own->text(QAccessible::Help), QStringLiteral("Left list"));
}

void AccessibilityTest::barValueIsTheLeftListsWidth()
{
    LiveWindow window;
    window.Open();
    QAccessibleValueInterface* value = QAccessible::queryAccessibleInterface(window.Bar())->valueInterface();
    QVERIFY(value != nullptr);
    QCOMPARE(value->currentValue().toInt(), opening::LeftWidth());
    QCOMPARE(value->minimumValue().toInt(), 60);
    QCOMPARE(value->maximumValue().toInt(), 318);
    QCOMPARE(value->minimumStepSize().toInt(), 1);
    // The range follows the client's present width.
    window.ResizeClient(QSize(500, opening::ClientHeight()));
    WAIT_COMPARE(value->maximumValue().toInt(), 440);
    // The other controls report no value.
    for (std::string_view other : {ui::lstpers, ui::lstTel, ui::Sbar})
        QVERIFY(QAccessible::queryAccessibleInterface(window.form.Widget(other))->valueInterface() == nullptr);
}

void AccessibilityTest::settingTheValueDropsTheBarThere_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("width");
    QTest::newRow("inside the margins") << QVariant(200) << 200;
    QTest::newRow("a fraction: the layout rounds it") << QVariant(150.4) << 150;
    QTest::newRow("below the lower margin") << QVariant(10) << 60;
    QTest::newRow("beyond the upper margin") << QVariant(1000) << 318;
    QTest::newRow("not a number: nothing happens") << QVariant(QStringLiteral("wide")) << 165;
}

void AccessibilityTest::settingTheValueDropsTheBarThere()
{
    QFETCH(QVariant, value);
    QFETCH(int, width);
    LiveWindow window;
    window.Open();
    QAccessibleValueInterface* barValue = QAccessible::queryAccessibleInterface(window.Bar())->valueInterface();

    barValue->setCurrentValue(value);

    QCOMPARE(barValue->currentValue().toInt(), width);
    QCOMPARE(window.form1.State().LeftWidth, width);
    QCOMPARE(window.form1.State().DragX, ui::NoDrag);
    QCOMPARE(window.Bar()->geometry(), LaidOut(OpeningClientSize(), width).bar);
}

namespace {

// Drops from the bar at 165 in a client area 378 wide, by the mouse, a key or a value set,
// and the left list's width after each. For the mouse, the amount is the move before the
// drop, in X measured from the bar's edge as last set; for a key, the key; for a value set,
// the value.
enum class Gesture { Mouse, Key, Value };
} // namespace
Q_DECLARE_METATYPE(Gesture)
namespace {

void DropRows()
{
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<int>("amount");
    QTest::addColumn<int>("width");
    QTest::newRow("mouse: inside the margins") << Gesture::Mouse << -39 << 126;
    QTest::newRow("mouse: left of the margin") << Gesture::Mouse << -140 << 60;
    QTest::newRow("mouse: past the right margin") << Gesture::Mouse << 200 << 318;
    QTest::newRow("mouse: click where the bar stands, no change") << Gesture::Mouse << 0 << 165;
    QTest::newRow("key: Right") << Gesture::Key << int{Qt::Key_Right} << 175;
    QTest::newRow("key: Home") << Gesture::Key << int{Qt::Key_Home} << 60;
    QTest::newRow("value: inside the margins") << Gesture::Value << 200 << 200;
    QTest::newRow("value: where the bar stands, no change") << Gesture::Value << 165 << 165;
}

// Up to the drop: for the mouse, the press and the move.
void StartDrop(const LiveWindow& window, Gesture gesture, int amount)
{
    if (gesture != Gesture::Mouse)
        return;
    window.PressBar();
    if (amount != 0)
        window.MovePointerOnBar(amount);
}

// The drop; for the mouse, where the bar's edge now is, or where a click pressed.
void Drop(const LiveWindow& window, Gesture gesture, int amount)
{
    QWidget* bar = window.Bar();
    switch (gesture) {
    case Gesture::Mouse: window.ReleaseBar(amount != 0 ? 0 : LiveWindow::Grab.x()); break;
    case Gesture::Key: QTest::keyClick(bar, static_cast<Qt::Key>(amount)); break;
    case Gesture::Value: QAccessible::queryAccessibleInterface(bar)->valueInterface()->setCurrentValue(amount); break;
    }
}

} // namespace

void AccessibilityTest::dropUpdatesTheValue_data()
{
    DropRows();
}

void AccessibilityTest::dropUpdatesTheValue()
{
    QFETCH(Gesture, gesture);
    QFETCH(int, amount);
    QFETCH(int, width);
    LiveWindow window;
    window.Open();
    QAccessibleValueInterface* value = QAccessible::queryAccessibleInterface(window.Bar())->valueInterface();
    StartDrop(window, gesture, amount);
    // The bar follows, the lists stay, and so does the value.
    QCOMPARE(value->currentValue().toInt(), opening::LeftWidth());
    Drop(window, gesture, amount);
    QCOMPARE(window.form1.State().LeftWidth, width);
    QCOMPARE(value->currentValue().toInt(), width);
}

void AccessibilityTest::dropAnnouncesTheNewWidthOnce_data()
{
    DropRows();
}

// Screen readers hear of changes through Qt's bridge, which runs only where one can
// listen: on X11 with an accessibility bus, not on the offscreen platform.
void AccessibilityTest::dropAnnouncesTheNewWidthOnce()
{
    QFETCH(Gesture, gesture);
    QFETCH(int, amount);
    QFETCH(int, width);
    if (!qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        QSKIP("no accessibility bridge here; this runs on X11 with an accessibility bus");
    LiveWindow window;
    window.Open();
    WAIT_VERIFY(QAccessible::isActive());
    ValueChangeLog log;

    StartDrop(window, gesture, amount);
    QVERIFY(log.Changes().empty());
    Drop(window, gesture, amount);
    // Also a drop that keeps the width, such as a click on the bar.
    QCOMPARE(log.Changes().size(), std::size_t{1});
    QCOMPARE(log.Changes().front().object, window.Bar());
    QCOMPARE(log.Changes().front().value.toInt(), width);

    // A resize lays the panes out again but keeps the width: nothing more to hear.
    window.ResizeClient(QSize(500, opening::ClientHeight()));
    WAIT_COMPARE(window.Client()->width(), 500);
    QCOMPARE(log.Changes().size(), std::size_t{1});

    // Later mouse events on the bar announce nothing until their own drop: a motion with no
    // button held, then a second drag, 10 pixels to the right, announced once at its drop.
    log.Clear();
    QTest::mouseMove(window.Bar(), QPoint(2, 150));
    window.PressBar();
    window.MovePointerOnBar(10);
    QVERIFY(log.Changes().empty());
    window.ReleaseBar(0);
    QCOMPARE(log.Changes().size(), std::size_t{1});
    QCOMPARE(log.Changes().front().value.toInt(), width + 10);
}

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"

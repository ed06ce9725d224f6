// What a screen reader learns of the window through Qt's accessibility interfaces, on the
// offscreen platform and on X11 with a screen reader's bus: the names and roles of the lists,
// the bar and the strip, and the bar's value, the left list's width, announced at each drop
// and at no other time.
#include "tests/live_window.h"
#include "toolkit/qt_form.h"
#include "ui/form1.h"
#include "ui/form1_definition.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QTest>
#include <QWidget>

#include <vector>

namespace {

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

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void namesAndRolesInTheWindowTree_data();
    void namesAndRolesInTheWindowTree();
    void barValueIsTheLeftListsWidth();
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
    QTest::newRow("bar") << QString::fromUtf8(ui::Splitter) << "Splitter" << QAccessible::Separator;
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
    // Reached from the window, as a screen reader finds it.
    QCOMPARE(FindByName(QAccessible::queryAccessibleInterface(window.form.Window()), name), own);
}

void AccessibilityTest::barValueIsTheLeftListsWidth()
{
    LiveWindow window;
    window.Open();
    QAccessibleValueInterface* value = QAccessible::queryAccessibleInterface(window.Bar())->valueInterface();
    QVERIFY(value != nullptr);
    QCOMPARE(value->currentValue().toInt(), 165);
    QCOMPARE(value->minimumValue().toInt(), 0);
    QCOMPARE(value->maximumValue().toInt(), 378);
    // Nothing but the mouse moves the bar.
    value->setCurrentValue(100);
    QCOMPARE(value->currentValue().toInt(), 165);
    QCOMPARE(window.form1.State().LeftWidth, 165);
    // The other controls report no value.
    for (std::string_view other : {ui::lstpers, ui::lstTel, ui::Sbar})
        QVERIFY(QAccessible::queryAccessibleInterface(window.form.Widget(other))->valueInterface() == nullptr);
}

// Drops from the bar at 165 in a client area 378 wide: the moves before each drop, in X
// measured from the bar's edge as last set, and the left list's width after it.
static void DropRows()
{
    QTest::addColumn<int>("moveBy");
    QTest::addColumn<int>("width");
    QTest::newRow("inside the margins") << -39 << 126;
    QTest::newRow("left of the margin") << -140 << 60;
    QTest::newRow("past the right margin") << 200 << 318;
    QTest::newRow("click where the bar stands: no change") << 0 << 165;
}

static void Drag(QWidget* bar, int moveBy)
{
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(1, 100));
    if (moveBy != 0)
        QTest::mouseMove(bar, QPoint(moveBy, 100));
}

static void Drop(QWidget* bar, int moveBy)
{
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(moveBy != 0 ? 0 : 1, 100));
}

void AccessibilityTest::dropUpdatesTheValue_data()
{
    DropRows();
}

void AccessibilityTest::dropUpdatesTheValue()
{
    QFETCH(int, moveBy);
    QFETCH(int, width);
    LiveWindow window;
    window.Open();
    QAccessibleValueInterface* value = QAccessible::queryAccessibleInterface(window.Bar())->valueInterface();
    Drag(window.Bar(), moveBy);
    // The bar follows, the lists stay, and so does the value.
    QCOMPARE(value->currentValue().toInt(), 165);
    Drop(window.Bar(), moveBy);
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
    QFETCH(int, moveBy);
    QFETCH(int, width);
    if (!qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        QSKIP("no accessibility bridge here; this runs on X11 with an accessibility bus");
    LiveWindow window;
    window.Open();
    QTRY_VERIFY(QAccessible::isActive());
    ValueChangeLog log;

    Drag(window.Bar(), moveBy);
    QVERIFY(log.Changes().empty());
    Drop(window.Bar(), moveBy);
    if (width == 165) {
        QVERIFY(log.Changes().empty());
        return;
    }
    QCOMPARE(log.Changes().size(), std::size_t{1});
    QCOMPARE(log.Changes().front().object, window.Bar());
    QCOMPARE(log.Changes().front().value.toInt(), width);
}

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"

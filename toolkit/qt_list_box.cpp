// The list box's accessible interface.
#include "toolkit/qt_list_box.h"

#include <QAccessibleWidget>

namespace forms {
namespace {

// A list box as assistive technology sees it. Qt's interface for a list view answers its
// accessible name for every text but the description, help text too: Qt 6.8's bridge hands that
// on over AT-SPI, and Orca 48 speaks it after the name, "Left list Left list". This one answers
// each text from its widget's own property, and no help text is set. It shows no items: the
// form's lists are never filled, and a list view's viewport and scroll bars are parts of it, not
// children. A list with items would need Qt's interface, which gives them as its children.
class ListBoxAccessible final : public QAccessibleWidget {
public:
    explicit ListBoxAccessible(ListBox* list) : QAccessibleWidget(list, QAccessible::List) {}

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

} // namespace

QAccessibleInterface* ListBoxAccessibleFactory(const QString&, QObject* object)
{
    auto* list = dynamic_cast<ListBox*>(object);
    return list != nullptr ? new ListBoxAccessible(list) : nullptr;
}

} // namespace forms

// The list box: Qt's list view, and what assistive technology is told of it.
#pragma once

#include <QListView>

class QAccessibleInterface;

namespace forms {

class ListBox final : public QListView {
public:
    using QListView::QListView;
};

// Makes the accessible interface of a list box; for any other object, none, so that Qt's own
// factories answer. Installed with QAccessible::installFactory.
QAccessibleInterface* ListBoxAccessibleFactory(const QString& className, QObject* object);

} // namespace forms

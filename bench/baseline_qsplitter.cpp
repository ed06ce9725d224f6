// The yardstick for the benchmarks: the same window as a Qt user would write it, with a
// QSplitter (rubber band, not opaque) between two list widgets, and nothing tuned.
#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);

    QMainWindow window;
    window.setWindowTitle("Form1");
    QAction* exitAction = window.menuBar()->addAction("&Exit");
    QObject::connect(exitAction, &QAction::triggered, &window, &QWidget::close);

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setOpaqueResize(false);
    splitter->setHandleWidth(3);
    splitter->addWidget(new QListWidget);
    splitter->addWidget(new QListWidget);
    splitter->setSizes({165, 210});
    layout->addWidget(splitter);

    auto* strip = new QWidget;
    strip->setFixedHeight(21);
    layout->addWidget(strip);

    window.setCentralWidget(central);

    // The client area below the menu bar: 378 x 397 at (78, 153).
    const int menuHeight = window.menuBar()->sizeHint().height();
    window.setGeometry(78, 153 - menuHeight, 378, 397 + menuHeight);
    window.show();
    return QApplication::exec();
}

// The application object's start-up: what Qt is told before it starts, and that the user's
// command line never reaches it.
#include "toolkit/qt_application.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QTest>

class ApplicationTest : public QObject {
    Q_OBJECT

private slots:
    void startsQtAsTheProgramAsks()
    {
        const forms::Application application;

        // QT_NO_GLIB is read by Qt's platforms but not documented: should Qt stop reading it,
        // the event loop is GLib's again and this fails.
        const QByteArray dispatcher = QAbstractEventDispatcher::instance()->metaObject()->className();
        QVERIFY2(!dispatcher.contains("Glib"), dispatcher.constData());

        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral(SPLITPANES_APP_ID));
        QVERIFY(QCoreApplication::testAttribute(Qt::AA_DontUseNativeMenuBar));
        QCOMPARE(QCoreApplication::arguments(), QStringList{QStringLiteral("splitpanes")});
    }
};

int main(int argc, char** argv)
{
    ApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"

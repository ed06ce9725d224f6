// The application object's start-up: what Qt is told before it starts, and that the user's
// command line never reaches it.
#include "toolkit/qt_application.h"

#include "tests/test_checks.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// With this argument the test program starts Qt as the program does and prints the session
// bus's address that Qt finds, or "unset": Qt starts once in a process, so each case of the
// environment is a process of its own.
constexpr char PrintBusAddress[] = "--print-bus-address";

int StartQtAndPrintBusAddress()
{
    const forms::Application application;
    const QByteArray address = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")
                                   ? qgetenv("DBUS_SESSION_BUS_ADDRESS")
                                   : QByteArrayLiteral("unset");
    std::fputs(address.constData(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// The session's runtime folder, where a session bus has its socket.
enum class RuntimeFolder { None, WithoutBus, WithBus };

} // namespace

Q_DECLARE_METATYPE(RuntimeFolder)

class ApplicationTest : public QObject {
    Q_OBJECT

public:
    explicit ApplicationTest(QString program) : program_(std::move(program)) {}

private slots:
    void init() { FailOnUnexpectedWarnings(); }
    void startsQtAsTheProgramAsks()
    {
        const forms::Application application;

        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral(SPLITPANES_APP_ID));
        QVERIFY(QCoreApplication::testAttribute(Qt::AA_DontUseNativeMenuBar));
        QCOMPARE(QCoreApplication::arguments(), QStringList{QStringLiteral("splitpanes")});
    }

    // With no session bus (as over SSH or in a container) Qt's accessibility bridge is told
    // that the bus is disabled, so that it fails at once instead of starting one; a bus that
    // exists is left alone. A null address is none set.
    void sessionBusAsQtIsTold_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<RuntimeFolder>("folder");
        QTest::addColumn<QString>("told");
        QTest::newRow("no address, no runtime folder: disabled") << QString() << RuntimeFolder::None << "disabled:";
        QTest::newRow("no address, no bus in the runtime folder: disabled")
            << QString() << RuntimeFolder::WithoutBus << "disabled:";
        QTest::newRow("an empty address is none: disabled") << QString("") << RuntimeFolder::None << "disabled:";
        QTest::newRow("an address: left alone")
            << "unix:path=/nonexistent/bus" << RuntimeFolder::WithoutBus << "unix:path=/nonexistent/bus";
        QTest::newRow("a bus in the runtime folder: left alone") << QString() << RuntimeFolder::WithBus << "unset";
    }

    void sessionBusAsQtIsTold()
    {
        QFETCH(QString, address);
        QFETCH(RuntimeFolder, folder);
        QFETCH(QString, told);
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        if (folder == RuntimeFolder::WithBus) {
            QFile bus(runtime.filePath(QStringLiteral("bus")));
            QVERIFY(bus.open(QIODevice::WriteOnly));
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (!address.isNull())
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        if (folder != RuntimeFolder::None)
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());

        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(program_, {QString::fromLatin1(PrintBusAddress)});
        const bool finished = child.waitForFinished(30000);
        if (!finished)
            child.kill();
        QVERIFY2(finished, qPrintable(child.errorString()));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), told);
    }

private:
    QString program_;
};

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], PrintBusAddress) == 0)
        return StartQtAndPrintBusAddress();
    ApplicationTest test(QString::fromLocal8Bit(argv[0]));
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"

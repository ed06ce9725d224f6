// The processes of an end-to-end session: servers and programs that end with the test process
// should it die, stopped on every way out, tools run to their end, and waits for a condition.
#pragma once

#include "tests/test_checks.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTest>

#include <optional>
#include <sys/types.h>

namespace e2e {

// Generous on purpose: a loaded machine or a sanitizer build starts and paints slowly.
inline constexpr int Patience = 60000; // milliseconds

struct ToolResult {
    bool ok = false;
    QByteArray output;
    QString error;
};

// The unprivileged user a session runs its servers and programs as when the tests run as root,
// as some servers refuse to run as root. Where the root directory is closed to other users, as
// that of a chroot made in a private temporary folder is, the user keeps the one right to search
// and read any directory (CAP_DAC_READ_SEARCH), without which it could reach no file at all.
struct User {
    uid_t uid = 0;
    gid_t gid = 0;
    bool searchesClosedDirectories = false;
};

// The processors a process may run on: any of the test's, or one alone, on which its threads
// take turns as on a machine with a single core. A race between two threads that the process
// loses only when one of them is held up shows there far more often than on many free cores.
enum class Processors { Any, One };

// Starts a process that is killed when the test process ends, run as `user` if given.
void Launch(QProcess& process, const QString& program, const QStringList& arguments,
            const QProcessEnvironment& environment, std::optional<User> user = std::nullopt,
            Processors processors = Processors::Any);
// Before the program under test starts: Qt marks its messages in what the program writes to
// its standard error, and each warning, critical or fatal message reaches the test process as
// a warning of its own, after ProgramWarningPrefix, which fails the test unless Qt's own
// libraries print it (FailOnUnexpectedWarnings); the rest goes to the test's log as it is.
void RelayQtMessages(QProcess& program, QProcessEnvironment& environment);
// Asks a process to end, and kills it if it does not within the patience.
void Stop(QProcess& process);
// A command line as a message names it.
QString Describe(const QString& program, const QStringList& arguments);
// Runs a tool to its end; ok when it ended with status 0.
ToolResult RunTool(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                   std::optional<User> user = std::nullopt);

// Polls `condition` until it holds or `milliseconds` pass; events keep flowing meanwhile.
template <typename Condition> bool Eventually(Condition condition, int milliseconds = Patience)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

// The pictures of a wait that gave up, saved under the temporary directory named after `what`,
// so that none are left from a passing run; returns `difference` with where they are. A null
// `expected` is not saved.
QString SavePictures(const QString& difference, const QImage& actual, const QImage& expected, const QString& what);

// Polls `grab` until `wrong` finds nothing wrong with its picture, for at most `milliseconds`;
// empty on success, else what it found last, with that picture saved, and `expected` if given.
template <typename Grab, typename Wrong>
QString WaitForRightPicture(Grab grab, Wrong wrong, const QString& what, int milliseconds = Patience,
                            const QImage& expected = {})
{
    QImage actual;
    QString last;
    Eventually(
        [&] {
            actual = grab();
            last = actual.isNull() ? QStringLiteral("the screen could not be read") : wrong(actual);
            return last.isEmpty();
        },
        milliseconds);
    return last.isEmpty() ? last : SavePictures(last, actual, expected, what);
}

// Polls `grab` until it shows `expected`, for at most `milliseconds`; empty on success, else the
// last difference, with both pictures saved.
template <typename Grab>
QString WaitForPicture(Grab grab, const QImage& expected, const QString& what, int milliseconds = Patience)
{
    return WaitForRightPicture(
        grab, [&](const QImage& actual) { return PictureDifference(actual, expected, what); }, what, milliseconds,
        expected);
}

} // namespace e2e

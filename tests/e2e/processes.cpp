// Starting, stopping and running the processes of an end-to-end session.
#include "tests/e2e/processes.h"

#include <QDir>
#include <QRegularExpression>

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <grp.h>
#include <linux/capability.h>
#include <linux/securebits.h>
#include <memory>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace e2e {
namespace {

// The user's own ids, and no groups of ours.
bool BecomeUser(const User& user)
{
    return ::setgroups(0, nullptr) == 0 && ::setresgid(user.gid, user.gid, user.gid) == 0 &&
           ::setresuid(user.uid, user.uid, user.uid) == 0;
}

// The user, with the capability to search and read any directory and no other, effective and
// ambient so that it passes on to the program exec'd. The kernel's fix-up, which would clear
// every capability at the change of user and again at each access() call of a user other than
// root (xkbcommon vets its folders with access()), stays off for the process and its children.
bool BecomeUserSearchingEverything(const User& user)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    data[0].effective = data[0].permitted = data[0].inheritable = 1u << CAP_DAC_READ_SEARCH;
    return ::prctl(PR_SET_SECUREBITS, SECBIT_NO_SETUID_FIXUP, 0, 0, 0) == 0 && BecomeUser(user) &&
           ::syscall(SYS_capset, &header, data) == 0 &&
           ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, CAP_DAC_READ_SEARCH, 0, 0) == 0;
}

// The first of the processors this process may run on, alone.
bool KeepOneProcessor()
{
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) != 0)
        return false;
    for (std::size_t cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) {
            CPU_ZERO(&set);
            CPU_SET(cpu, &set);
            return ::sched_setaffinity(0, sizeof set, &set) == 0;
        }
    return false;
}

// Runs in the child between fork and exec: a test process that dies takes its servers and
// programs with it instead of leaving them to the next run. The user is changed first, as a
// change of user clears the parent-death signal.
void BecomeChild(std::optional<User> user, Processors processors)
{
    if (user && !(user->searchesClosedDirectories ? BecomeUserSearchingEverything(*user) : BecomeUser(*user)))
        ::_exit(126);
    if (processors == Processors::One && !KeepOneProcessor())
        ::_exit(126);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

} // namespace

QString Describe(const QString& program, const QStringList& arguments)
{
    return (QStringList{program} + arguments).join(QLatin1Char(' '));
}

void Launch(QProcess& process, const QString& program, const QStringList& arguments,
            const QProcessEnvironment& environment, std::optional<User> user, Processors processors)
{
    process.setProcessEnvironment(environment);
    // Not the test's own working directory, which the user may not enter.
    if (user)
        process.setWorkingDirectory(QStringLiteral("/"));
    process.setChildProcessModifier([user, processors] { BecomeChild(user, processors); });
    process.start(program, arguments);
}

void RelayQtMessages(QProcess& program, QProcessEnvironment& environment)
{
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("qt-message %{type}: %{message}"));
    // To standard error even where Qt would send its messages to the system's journal.
    environment.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    program.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    // A line can arrive in pieces: whole lines are passed on as they come, the rest at the end.
    auto pending = std::make_shared<QByteArray>();
    const auto relay = [&program, pending](bool ended) {
        static const QRegularExpression warning(QStringLiteral("^qt-message (?:warning|critical|fatal): (.*)$"));
        *pending += program.readAllStandardError();
        const qsizetype lineEnd = ended ? pending->size() : pending->lastIndexOf('\n') + 1;
        const QByteArray lines = pending->left(lineEnd);
        pending->remove(0, lineEnd);
        for (const QByteArray& line : lines.split('\n')) {
            if (line.isEmpty())
                continue;
            const QRegularExpressionMatch match = warning.match(QString::fromLocal8Bit(line));
            if (match.hasMatch())
                qWarning("%s%s", ProgramWarningPrefix, qPrintable(match.captured(1)));
            else
                std::fprintf(stderr, "%s\n", line.constData());
        }
    };
    QObject::connect(&program, &QProcess::readyReadStandardError, &program, [relay] { relay(false); });
    QObject::connect(&program, &QProcess::finished, &program, [relay] { relay(true); });
}

void Stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(Patience)) {
        process.kill();
        process.waitForFinished(Patience);
    }
}

ToolResult RunTool(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                   std::optional<User> user)
{
    ToolResult result;
    QProcess tool;
    Launch(tool, program, arguments, environment, user);
    if (!tool.waitForFinished(Patience)) {
        result.error = Describe(program, arguments) + QStringLiteral(": ") + tool.errorString();
        tool.kill();
        tool.waitForFinished(Patience);
        return result;
    }
    result.output = tool.readAllStandardOutput();
    result.ok = tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    if (!result.ok)
        result.error = Describe(program, arguments) + QStringLiteral(" failed: ") +
                       QString::fromLocal8Bit(tool.readAllStandardError()).trimmed();
    return result;
}

QString SavePictures(const QString& difference, const QImage& actual, const QImage& expected, const QString& what)
{
    const QString stem = QDir::temp().filePath(QStringLiteral("splitpanes-e2e-") + what);
    if (!actual.isNull())
        actual.save(stem + QStringLiteral("-actual.png"));
    if (!expected.isNull())
        expected.save(stem + QStringLiteral("-expected.png"));
    return difference + QStringLiteral(" (pictures saved as ") + stem + QStringLiteral("-*.png)");
}

} // namespace e2e

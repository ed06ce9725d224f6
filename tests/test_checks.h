// Checks that the widget and end-to-end tests share on top of Qt Test's: waiting for something
// the event loop brings about and then comparing as Qt Test does, so that a failure still prints
// the actual and the expected value; a step that says what went wrong; two pictures compared
// pixel by pixel; and Qt's warnings, which fail a test unless Qt prints them of its own.
//
// The project does not use Qt's QTRY_* macros: from Qt 6.8 on they narrow their own timeout to
// an int inside the macro, which -Wconversion turns into an error at every use.
#pragma once

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>

// Processes events until `actual == expected`, for at most `milliseconds`, then compares them
// with QCOMPARE. Both expressions are evaluated again at each look, as with QTRY_COMPARE.
#define WAIT_COMPARE_WITHIN(actual, expected, milliseconds)                                                            \
    do {                                                                                                               \
        (void)QTest::qWaitFor([&] { return (actual) == (expected); }, milliseconds);                                   \
        QCOMPARE(actual, expected);                                                                                    \
    } while (false)

// The same for at most 5 seconds, Qt Test's own default.
#define WAIT_COMPARE(actual, expected) WAIT_COMPARE_WITHIN(actual, expected, 5000)

// Processes events until the condition holds, for at most 5 seconds, then checks it with
// QVERIFY2 and the message, or with QVERIFY.
#define WAIT_VERIFY2(condition, message)                                                                               \
    do {                                                                                                               \
        (void)QTest::qWaitFor([&] { return static_cast<bool>(condition); }, 5000);                                     \
        QVERIFY2(condition, message);                                                                                  \
    } while (false)
#define WAIT_VERIFY(condition)                                                                                         \
    do {                                                                                                               \
        (void)QTest::qWaitFor([&] { return static_cast<bool>(condition); }, 5000);                                     \
        QVERIFY(condition);                                                                                            \
    } while (false)

// Runs a step that returns what went wrong, empty when nothing did, and fails the test with that
// text unless it is empty.
#define VERIFY_NOTHING_WRONG(step)                                                                                     \
    do {                                                                                                               \
        const QString splitpanesWhatWentWrong = (step);                                                                \
        QVERIFY2(splitpanesWhatWentWrong.isEmpty(), qPrintable(splitpanesWhatWentWrong));                              \
    } while (false)

// Empty when the two pictures are equal, else `what`, then the first pixel that differs and how
// many do.
inline QString PictureDifference(const QImage& actual, const QImage& expected, const QString& what)
{
    const auto hex = [](QRgb colour) { return QStringLiteral("#%1").arg(colour & 0xFFFFFFu, 6, 16, QLatin1Char('0')); };
    QString found;
    if (actual.isNull())
        found = QStringLiteral("the picture could not be taken");
    else if (actual.size() != expected.size())
        found = QStringLiteral("picture is %1x%2, expected %3x%4")
                    .arg(actual.width())
                    .arg(actual.height())
                    .arg(expected.width())
                    .arg(expected.height());
    else {
        int differing = 0;
        for (int y = 0; y < actual.height(); ++y)
            for (int x = 0; x < actual.width(); ++x)
                if (actual.pixel(x, y) != expected.pixel(x, y) && differing++ == 0)
                    found = QStringLiteral("pixel (%1, %2) is %3, expected %4")
                                .arg(x)
                                .arg(y)
                                .arg(hex(actual.pixel(x, y)), hex(expected.pixel(x, y)));
        if (differing == 0)
            return {};
        found += QStringLiteral("; %1 pixels differ").arg(differing);
    }
    return what + QStringLiteral(": ") + found;
}

// The warnings that Qt's own libraries print where the program cannot cause them, as patterns
// matched from a warning's start (tests/allowed-qt-warnings.txt, read once).
inline const QStringList& AllowedQtWarnings()
{
    static const QStringList patterns = [] {
        QStringList lines;
        QFile file(QStringLiteral(SPLITPANES_TESTS_DIR "/allowed-qt-warnings.txt"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            qFatal("cannot read %s", qPrintable(file.fileName()));
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
            if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
                lines.append(line);
        return lines;
    }();
    return patterns;
}

// How a warning of the program under test reaches the test's log: after this, then the
// program's own text (tests/e2e/processes.h).
inline constexpr char ProgramWarningPrefix[] = "the program: ";

// Makes every other Qt warning fail the running test function, the program's warnings that an
// end-to-end test passes on too: called first in each initTestCase() and init(), as Qt Test
// forgets the request when a function ends.
inline void FailOnUnexpectedWarnings()
{
    static const QRegularExpression unexpected(
        AllowedQtWarnings().isEmpty()
            ? QStringLiteral("\\A")
            // The atomic group keeps the prefix from being left for the allowed patterns to see.
            : QStringLiteral("\\A(?>(?:%1)?)(?!(?:%2))")
                  .arg(QRegularExpression::escape(QLatin1String(ProgramWarningPrefix)),
                       AllowedQtWarnings().join(QLatin1Char('|'))),
        QRegularExpression::DotMatchesEverythingOption);
    QTest::failOnWarning(unexpected);
}

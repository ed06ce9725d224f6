// Waiting in a test for something the event loop brings about, then checking it as Qt Test
// does, so that a failure still prints the actual and the expected value.
//
// The project does not use Qt's QTRY_* macros: from Qt 6.8 on they narrow their own timeout to
// an int inside the macro, which -Wconversion turns into an error at every use.
#pragma once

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

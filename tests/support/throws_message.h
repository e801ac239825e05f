/*
 * Turns an expected exception into a test check: a statement that returns normally fails the test,
 * a caught TException has its message compared, and other exception types pass through. A failed
 * check returns from the calling function, so use it directly in a void test slot.
 */
#pragma once

// Checks that `statement` throws a TException with exactly the `expected` message.

#include "base/exception.h"

#include <QTest>

#define QVERIFY_THROWS_MESSAGE(statement, expected)                                                \
    do {                                                                                           \
        try {                                                                                      \
            statement;                                                                             \
            QFAIL("no exception from " #statement);                                                \
        } catch (const TException& e) {                                                            \
            QCOMPARE(e.Message(), QString(expected));                                              \
        }                                                                                          \
    } while (false)

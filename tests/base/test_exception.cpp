/*
 * Anything thrown inside a guarded call must reach the error handler as a TException: with its own
 * message, with the text of a standard exception read as UTF-8, or with "Unknown error" for other
 * types. The table rows hold callables that throw, and one test body runs each through
 * CallReportingErrors and again through a plain catch with CaughtException, so both routes must
 * give the same text. The other tests cover the kind of object handed over, the variant that
 * swallows errors, and a call that throws nothing.
 */
#include "base/exception.h"
#include "base/guarded_call.h"

#include <QTest>
#include <functional>
#include <stdexcept>

namespace {

class TNamedException : public TException {
public:
    using TException::TException;
};

// Has no base class, so neither a TException nor a std::exception handler matches it.
struct TNotAnException {};

} // namespace

class TestException : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reportedMessage_data();
    void reportedMessage();
    void callReportingKeepsTheRaisedObject();
    void callDroppingErrorsDropsEverything();
    void nothingReportedWithoutAnError();
};

void TestException::reportedMessage_data() {
    QTest::addColumn<std::function<void()>>("raise");
    QTest::addColumn<QString>("expected");
    QTest::newRow("own exception")
        << std::function<void()>([] { throw TException(QStringLiteral("Connection Error: gone")); })
        << QStringLiteral("Connection Error: gone");
    QTest::newRow("standard exception, UTF-8 text")
        << std::function<void()>([] { throw std::runtime_error("Größe \xE2\x82\xAC"); })
        << QStringLiteral("Größe €");
    QTest::newRow("not an exception") << std::function<void()>([] { throw TNotAnException(); })
                                      << QStringLiteral("Unknown error");
    QTest::newRow("a number") << std::function<void()>([] { throw 42; })
                              << QStringLiteral("Unknown error");
}

void TestException::reportedMessage() {
    QFETCH(std::function<void()>, raise);
    QFETCH(QString, expected);
    // A list also catches a handler that runs twice or not at all.
    QStringList reported;
    CallReportingErrors(raise, [&](const TException& error) { reported << error.Message(); });
    QCOMPARE(reported, QStringList{expected});
    try {
        raise();
    } catch (...) {
        QCOMPARE(CaughtException().Message(), expected);
    }
}

void TestException::callReportingKeepsTheRaisedObject() {
    // A handler may still tell the kinds apart.
    bool named = false;
    CallReportingErrors([] { throw TNamedException(QStringLiteral("x")); },
                        [&](const TException& error) {
                            // The pointer cast gives null for another kind, so a handler given a
                            // copy sliced down to TException would fail here.
                            named = dynamic_cast<const TNamedException*>(&error) != nullptr;
                        });
    QVERIFY(named);
}

void TestException::callDroppingErrorsDropsEverything() {
    bool ran = false;
    CallDroppingErrors([&] {
        ran = true;
        throw std::logic_error("dropped");
    });
    QVERIFY(ran);
    // Needs no check afterwards: an exception that got out would fail the test.
    CallDroppingErrors([] { throw TNotAnException(); });
}

void TestException::nothingReportedWithoutAnError() {
    int calls = 0;
    bool reported = false;
    CallReportingErrors([&] { ++calls; }, [&](const TException&) { reported = true; });
    QCOMPARE(calls, 1);
    QVERIFY(!reported);
}

QTEST_GUILESS_MAIN(TestException)
#include "test_exception.moc"

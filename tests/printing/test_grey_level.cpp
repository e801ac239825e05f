#include "printing/grey_level.h"

#include <QTest>
#include <cfloat>

class TestGreyLevel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void knownLevels_data();
    void knownLevels();
    void everyColourMatchesExtendedPrecision();
};

void TestGreyLevel::knownLevels_data() {
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    QTest::addColumn<int>("level");
    QTest::newRow("black") << 0 << 0 << 0 << 0;
    QTest::newRow("grey 126") << 126 << 126 << 126 << 126;
    QTest::newRow("grey 127") << 127 << 127 << 127 << 127;
    QTest::newRow("grey 128") << 128 << 128 << 128 << 128;
    QTest::newRow("red") << 255 << 0 << 0 << 76;
    QTest::newRow("green") << 0 << 255 << 0 << 150;
    QTest::newRow("blue") << 0 << 0 << 255 << 28;
}

void TestGreyLevel::knownLevels() {
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    QFETCH(int, level);
    QCOMPARE(GreyLevel(quint8(red), quint8(green), quint8(blue)), level);
}

// The level is defined by 80-bit extended arithmetic. Where the compiler's long double is
// that type, every one of the 16,777,216 colours is checked against it.
void TestGreyLevel::everyColourMatchesExtendedPrecision() {
#if LDBL_MANT_DIG == 64
    int mismatches = 0;
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b) {
                volatile long double red = r, green = g, blue = b;
                const long double partial = 0.3L * red + 0.59L * green;
                const long double total = partial + 0.11L * blue;
                const int expected = int(total);
                if (GreyLevel(quint8(r), quint8(g), quint8(b)) != expected && ++mismatches < 10)
                    qWarning("colour %d,%d,%d: expected %d", r, g, b, expected);
            }
    QCOMPARE(mismatches, 0);
#else
    QSKIP("long double is not the 80-bit extended type here");
#endif
}

QTEST_GUILESS_MAIN(TestGreyLevel)
#include "test_grey_level.moc"

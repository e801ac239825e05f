/*
 * Checks the bytes that the ESC/POS, TSPL and CPCL encoders produce for a bitmap. In the table
 * test, a bitmap drawn in characters becomes a QImage, goes through Encode and is compared with a
 * stream written out by hand. Further tests cover sizes, refused input, the reading of pixel
 * formats, the dot raster and the small byte helpers. The last one sends random bitmaps through
 * the encoders and through the Reference ones and expects equal bytes. In all of them the scale is
 * the whole-number quotient of print width and bitmap width.
 */
#include "reference_encoders.h"

#include "base/exception.h"
#include "printing/printer_languages.h"
#include "printing/raster.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// A bitmap drawn in characters: '#' black, '.' white, 'a' 'b' 'c' the neutral greys
// 126, 127 and 128.
QImage Bitmap(const QStringList& rows) {
    // The first row sets the width, so all rows must be equally long: QImage does not clear its
    // memory, and a shorter row would leave pixels undefined. An empty list gives a null image.
    QImage image(rows.isEmpty() ? 0 : int(rows[0].size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < rows.size(); ++y)
        for (int x = 0; x < rows[y].size(); ++x) {
            // White is the start value, so '.' and any character without a case stay white.
            int v = 255;
            switch (rows[y][x].toLatin1()) {
            case '#':
                v = 0;
                break;
            case 'a':
                v = 126;
                break;
            case 'b':
                v = 127;
                break;
            case 'c':
                v = 128;
                break;
            default:
                break;
            }
            image.setPixel(x, y, qRgb(v, v, v));
        }
    return image;
}

QStringList Repeat(const QString& row, int count) {
    QStringList rows;
    for (int i = 0; i < count; ++i)
        rows << row;
    return rows;
}

// fromHex skips characters that are not hex digits, so a typing mistake here shortens the bytes
// instead of failing.
QByteArray Hex(const char* hex) {
    return QByteArray::fromHex(QByteArray(hex));
}

// A plain enum converts to int, which lets the language travel through an int test column without
// registering a type.
enum TLanguage { EscPos, Tspl, Cpcl };

// Direction and double label reach only the TSPL encoder. The other two take no such arguments,
// which is why their rows can set them without a change in the expected bytes.
QByteArray Encode(int language, const QImage& bitmap, int printWidth, int direction,
                  bool doubleLabel) {
    switch (language) {
    case EscPos:
        return BitmapToESCPOS(bitmap, printWidth);
    case Tspl:
        return BitmapToTSPL(bitmap, quint8(direction), doubleLabel, printWidth);
    default:
        return BitmapToCPCL(bitmap, printWidth);
    }
}

} // namespace

class TestPrinterLanguages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void streams_data();
    void streams();
    void escPosWidthBytesAndLength();
    void widthZeroIsDivisionByZero();
    void tooLargeAPrintWidthIsRefused();
    void pixelsAreReadPremultiplied_data();
    void pixelsAreReadPremultiplied();
    void dotsRaster();
    void intToBytes();
    void feedBytes();
    void sameBytesAsTheDotByDotEncoders();
};

void TestPrinterLanguages::streams_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("bitmap");
    QTest::addColumn<int>("printWidth");
    QTest::addColumn<int>("direction");
    QTest::addColumn<bool>("doubleLabel");
    QTest::addColumn<QByteArray>("expected");

    // ESC @ resets the printer and ESC 3 sets the line spacing: 0x18 is 24, the height of one
    // band, so bands join without a gap. The closing command sets 0x1e, which is 30.
    const QByteArray escInit = Hex("1b401b3318"), escEnd = Hex("1b331e");
    // A band is 1b 2a 21, the column count with its low byte first, three bytes for each column
    // and a line feed. The top row is the highest bit of the first byte, so a single dot gives 80
    // 00 00.
    QTest::newRow("escpos one black dot") << int(EscPos) << QStringList{"#"} << 1 << 0 << false
                                          << escInit +
                                                 Hex("1b2a210100"
                                                     "800000"
                                                     "0a") +
                                                 escEnd;
    // ESC/POS prints 126 but not 127, so the limit lies between them. TSPL below also prints 127.
    QTest::newRow("escpos greys 126 127 128")
        << int(EscPos) << QStringList{"abc"} << 3 << 0 << false
        << escInit +
               Hex("1b2a210300"
                   "800000"
                   "000000"
                   "000000"
                   "0a") +
               escEnd;
    // A band takes 24 rows. Row 24 starts a second one, where it is the top bit again and the 23
    // rows below it are padded with zeros.
    QTest::newRow("escpos height 25: second band holds one row")
        << int(EscPos) << Repeat("#", 25) << 1 << 0 << false
        << escInit +
               Hex("1b2a210100"
                   "ffffff"
                   "0a"
                   "1b2a210100"
                   "800000"
                   "0a") +
               escEnd;
    // Rows 8, 9 and 10 are the top three bits of the second byte: 80 + 40 + 20 = e0.
    QTest::newRow("escpos rows 8 to 10 in the second byte")
        << int(EscPos) << (Repeat(".", 8) + Repeat("#", 3)) << 1 << 0 << false
        << escInit +
               Hex("1b2a210100"
                   "00e000"
                   "0a") +
               escEnd;
    // 4 / 2 gives scale 2. The black pixel becomes two columns with two dots each (c0), and the
    // white one two empty columns.
    QTest::newRow("escpos scale 2") << int(EscPos) << QStringList{"#."} << 4 << 0 << false
                                    << escInit +
                                           Hex("1b2a210400"
                                               "c00000"
                                               "c00000"
                                               "000000"
                                               "000000"
                                               "0a") +
                                           escEnd;
    QTest::newRow("escpos scale 3") << int(EscPos) << QStringList{"#"} << 3 << 0 << false
                                    << escInit +
                                           Hex("1b2a210300"
                                               "e00000"
                                               "e00000"
                                               "e00000"
                                               "0a") +
                                           escEnd;
    // ESC/POS sends whole columns, so a width that is no multiple of 8 loses nothing, unlike the
    // row bytes of TSPL and CPCL.
    QTest::newRow("escpos width 9 keeps every column")
        << int(EscPos) << QStringList{"........#"} << 9 << 0 << false
        << escInit + Hex("1b2a210900") + Hex("000000").repeated(8) +
               Hex("800000"
                   "0a") +
               escEnd;
    // 1 / 2 is 0, so no band is sent, but the opening and closing commands still are.
    QTest::newRow("escpos scale 0")
        << int(EscPos) << QStringList{"##"} << 1 << 0 << false << escInit + escEnd;
    QTest::newRow("escpos ignores direction and double")
        << int(EscPos) << QStringList{"#"} << 1 << 3 << true
        << escInit +
               Hex("1b2a210100"
                   "800000"
                   "0a") +
               escEnd;

    const QByteArray tsplTail = "AUTODETECT\r\nCLS\r\n";
    // In TSPL a 0 bit prints and a 1 bit stays white. 126, 127 and black give 0 and 128 gives 1,
    // so the row is 0010 1111, or 2f.
    QTest::newRow("tspl greys: 127 prints")
        << int(Tspl) << QStringList{"abc#...."} << 8 << 0 << false
        << "SIZE 0 mm,0 mm\r\n" + tsplTail + "BITMAP 5,5,1,1,0,\r\n" + Hex("2f") + "PRINT 1,1\r\n";
    QTest::newRow("tspl scale 8") << int(Tspl) << QStringList{"a"} << 8 << 0 << false
                                  << "SIZE 2 mm,0 mm\r\n" + tsplTail + "BITMAP 5,5,1,8,0,\r\n" +
                                         Hex("00").repeated(8) + "PRINT 1,1\r\n";
    // The row is 10 / 8 = 1 byte wide, rounded down. The two black columns fall outside it and the
    // byte stays ff.
    QTest::newRow("tspl width 10 drops two columns")
        << int(Tspl) << QStringList{"........##"} << 10 << 0 << false
        << "SIZE 0 mm,0 mm\r\n" + tsplTail + "BITMAP 5,5,1,1,0,\r\n" + Hex("ff") + "PRINT 1,1\r\n";
    // Nine dots, 000 111 000, are cut to eight: 0001 1100 is 1c, repeated for the three rows of
    // the scaled height.
    QTest::newRow("tspl scale 3 drops the ninth column")
        << int(Tspl) << QStringList{"#.#"} << 9 << 0 << false
        << "SIZE 0 mm,0 mm\r\n" + tsplTail + "BITMAP 5,5,1,3,0,\r\n" + Hex("1c1c1c") +
               "PRINT 1,1\r\n";
    // The same bitmap gives 2 mm as a single label. The double width is twice that plus 5, so 2 *
    // 2 + 5 = 9, and at scale 0 it is 5. The bitmap data does not change.
    QTest::newRow("tspl double label")
        << int(Tspl) << QStringList{"a"} << 8 << 0 << true
        << "SIZE 9 mm,0 mm\r\n" + tsplTail + "BITMAP 5,5,1,8,0,\r\n" + Hex("00").repeated(8) +
               "PRINT 1,1\r\n";
    QTest::newRow("tspl scale 0") << int(Tspl) << QStringList{"##"} << 1 << 0 << false
                                  << "SIZE 0 mm,0 mm\r\n" + tsplTail +
                                         "BITMAP 5,5,0,0,0,\r\nPRINT 1,1\r\n";
    QTest::newRow("tspl scale 0, double")
        << int(Tspl) << QStringList{"##"} << 1 << 0 << true
        << "SIZE 5 mm,0 mm\r\n" + tsplTail + "BITMAP 5,5,0,0,0,\r\nPRINT 1,1\r\n";
    // Indexed by the direction argument: 1 to 4 each have their own line, while 0 and 5 to 7 must
    // add nothing to the stream.
    const char* directionLines[] = {"",
                                    "DIRECTION 0,0\r\n",
                                    "DIRECTION 1,0\r\n",
                                    "DIRECTION 0,1\r\n",
                                    "DIRECTION 1,1\r\n",
                                    "",
                                    "",
                                    ""};
    for (int d = 0; d < 8; ++d)
        QTest::addRow("tspl direction %d", d)
            << int(Tspl) << QStringList{"........"} << 8 << d << false
            << "SIZE 0 mm,0 mm\r\n" + QByteArray(directionLines[d]) + tsplTail +
                   "BITMAP 5,5,1,1,0,\r\n" + Hex("ff") + "PRINT 1,1\r\n";

    const QByteArray cpclHead = "! 0 200 200 210 1\r\n";
    // CPCL has the opposite polarity to TSPL: a 1 bit prints. Only 126 and black do, so the row is
    // 1001 0000, or 90.
    QTest::newRow("cpcl greys: 127 does not print")
        << int(Cpcl) << QStringList{"abc#...."} << 8 << 0 << false
        << cpclHead + "CG 1 1 5 5 \r\n" + Hex("90") + "\r\nFORM\r\nPRINT\r\n";
    QTest::newRow("cpcl scale 2") << int(Cpcl) << QStringList{"#..#"} << 8 << 0 << false
                                  << cpclHead + "CG 1 2 5 5 \r\n" + Hex("c3c3") +
                                         "\r\nFORM\r\nPRINT\r\n";
    // 12 / 8 gives one byte per row, so the last four columns are lost: the first row keeps only
    // its left dot (80), the second is ff.
    QTest::newRow("cpcl width 12 at scale 1")
        << int(Cpcl) << QStringList{"#..........#", "############"} << 12 << 0 << false
        << cpclHead + "CG 1 2 5 5 \r\n" + Hex("80ff") + "\r\nFORM\r\nPRINT\r\n";
    QTest::newRow("cpcl ignores direction and double")
        << int(Cpcl) << QStringList{"#..#"} << 8 << 4 << true
        << cpclHead + "CG 1 2 5 5 \r\n" + Hex("c3c3") + "\r\nFORM\r\nPRINT\r\n";
    QTest::newRow("cpcl scale 0") << int(Cpcl) << QStringList{"##"} << 1 << 0 << false
                                  << cpclHead + "CG 0 0 5 5 \r\n\r\nFORM\r\nPRINT\r\n";
}

void TestPrinterLanguages::streams() {
    QFETCH(int, language);
    QFETCH(QStringList, bitmap);
    QFETCH(int, printWidth);
    QFETCH(int, direction);
    QFETCH(bool, doubleLabel);
    QFETCH(QByteArray, expected);
    const QByteArray actual = Encode(language, Bitmap(bitmap), printWidth, direction, doubleLabel);
    // Printed before the compare, because a failed QCOMPARE leaves the function and shortens long
    // byte arrays in its message.
    if (actual != expected)
        qWarning("got      %s\nexpected %s", actual.toHex(' ').constData(),
                 expected.toHex(' ').constData());
    QCOMPARE(actual, expected);
}

void TestPrinterLanguages::escPosWidthBytesAndLength() {
    // 150 x 30 at scale 2: W' = 300 (nL 2C, nH 01), H' = 60, three bands.
    const QImage bitmap = Bitmap(Repeat(QString(150, QLatin1Char('.')), 30));
    const QByteArray out = BitmapToESCPOS(bitmap, 300);
    // 8 is the five opening bytes plus the three closing ones. Each band adds five header bytes, a
    // line feed and three bytes for each of 300 columns, which makes 2726 in all.
    QCOMPARE(out.size(), 8 + 3 * (6 + 3 * 300));
    QCOMPARE(out.mid(5, 5), Hex("1b2a212c01"));

    // The label of the feed test: 450 x 350 at 1000 gives TSPL 112 bytes by 700 rows.
    const QImage label = Bitmap(Repeat(QString(450, QLatin1Char('.')), 350));
    // 1000 / 450 gives scale 2 and 900 dots. 900 / 8 is 112 bytes, so the last four dots of a row
    // are dropped.
    const QByteArray tspl = BitmapToTSPL(label, 0, false, 1000);
    QVERIFY(tspl.startsWith("SIZE 185 mm,29 mm\r\nAUTODETECT\r\nCLS\r\nBITMAP 5,5,112,700,0,\r\n"));
    QVERIFY(BitmapToTSPL(label, 0, true, 1000).startsWith("SIZE 375 mm,29 mm\r\n"));
}

void TestPrinterLanguages::widthZeroIsDivisionByZero() {
    for (int language : {EscPos, Tspl, Cpcl}) {
        try {
            // A null QImage has width 0, and the scale divides by that width. The error must come
            // out as a TException with this message in all three languages.
            Encode(language, QImage(), 1000, 0, false);
            QFAIL("no error");
        } catch (const TException& e) {
            QCOMPARE(e.Message(), QStringLiteral("Division by zero"));
        }
    }
    QVERIFY_THROWS_EXCEPTION(TException, BitmapToDots(QImage(0, 10, QImage::Format_RGB32), 100));
}

void TestPrinterLanguages::tooLargeAPrintWidthIsRefused() {
    const QImage bitmap = Bitmap({"#"});
    // The bitmap is one pixel wide, so the scale equals the print width. 70000 columns do not fit
    // the two count bytes of a band, which end at 65535.
    QVERIFY_THROWS_EXCEPTION(TException, BitmapToESCPOS(bitmap, 70000));
    QVERIFY_THROWS_EXCEPTION(TException, BitmapToTSPL(bitmap, 0, false, 2147483647));
    // A negative print width is an empty image, as a narrow one is.
    QCOMPARE(BitmapToCPCL(bitmap, -8), BitmapToCPCL(bitmap, 0));
}

void TestPrinterLanguages::pixelsAreReadPremultiplied_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("dark");
    // Premultiplying scales a colour by its alpha: with alpha 0 even white becomes 0 and counts as
    // dark, while alpha 128 leaves 255 * 128 / 255 = 128, which is light.
    QTest::newRow("transparent white reads black")
        << int(QImage::Format_ARGB32) << QColor(255, 255, 255, 0) << true;
    QTest::newRow("half-transparent white is grey 128")
        << int(QImage::Format_ARGB32) << QColor(255, 255, 255, 128) << false;
    QTest::newRow("opaque white") << int(QImage::Format_ARGB32) << QColor(255, 255, 255) << false;
    QTest::newRow("red is dark") << int(QImage::Format_RGB888) << QColor(255, 0, 0) << true;
    QTest::newRow("yellow is light") << int(QImage::Format_RGB888) << QColor(255, 255, 0) << false;
    QTest::newRow("grey 126 in 8-bit grey")
        << int(QImage::Format_Grayscale8) << QColor(126, 126, 126) << true;
    QTest::newRow("mono black") << int(QImage::Format_Mono) << QColor(0, 0, 0) << true;
    QTest::newRow("transparent in RGBA8888")
        << int(QImage::Format_RGBA8888) << QColor(200, 200, 200, 0) << true;
}

void TestPrinterLanguages::pixelsAreReadPremultiplied() {
    QFETCH(int, format);
    QFETCH(QColor, colour);
    QFETCH(bool, dark);
    // Drawn in ARGB32 and converted afterwards, because setPixelColor does not work on a
    // monochrome image such as Format_Mono.
    QImage argb(2, 1, QImage::Format_ARGB32);
    argb.setPixelColor(0, 0, colour);
    // The opaque white neighbour must read light in all formats, so a reader that calls everything
    // dark fails too.
    argb.setPixelColor(1, 0, QColor(255, 255, 255));
    const QImage bitmap = argb.convertToFormat(QImage::Format(format));
    // Print width 2 for two pixels is scale 1, so each dot stands for one pixel.
    const TBitmapDataEx dots = BitmapToDots(bitmap, 2);
    QCOMPARE(bool(dots.Dots[0]), dark);
    QCOMPARE(bool(dots.Dots[1]), false);
}

void TestPrinterLanguages::dotsRaster() {
    const TBitmapDataEx dots = BitmapToDots(Bitmap({"#.", ".a"}), 6); // scale 3
    QCOMPARE(dots.Width, 6);
    QCOMPARE(dots.Height, 6);
    QCOMPARE(dots.Dots.size(), std::size_t(36));
    QString drawn;
    for (int y = 0; y < 6; ++y) {
        // The dots lie row by row, so dot (x, y) is at y * Width + x. Here both sides are 6, from
        // 2 pixels at scale 3.
        for (int x = 0; x < 6; ++x)
            drawn += dots.Dots[std::size_t(y) * 6 + std::size_t(x)] ? QLatin1Char('#')
                                                                    : QLatin1Char('.');
        drawn += QLatin1Char('|');
    }
    QCOMPARE(drawn, QStringLiteral("###...|###...|###...|...###|...###|...###|"));
    const TBitmapDataEx empty = BitmapToDots(Bitmap({"##"}), 1);
    QCOMPARE(empty.Width, 0);
    QCOMPARE(empty.Height, 0);
    QVERIFY(empty.Dots.empty());
}

void TestPrinterLanguages::intToBytes() {
    // Always four bytes, the lowest first: 900 = 3 * 256 + 132 gives 84 03 00 00. A negative
    // number keeps its two's complement bits.
    QCOMPARE(IntToBytes(900), Hex("84030000"));
    QCOMPARE(IntToBytes(300), Hex("2c010000"));
    QCOMPARE(IntToBytes(-1), Hex("ffffffff"));
    QCOMPARE(IntToBytes(0x12345678), Hex("78563412"));
}

void TestPrinterLanguages::feedBytes() {
    QCOMPARE(EscInitBytes() + LineFeedBytes(), Hex("1b400a"));
    QCOMPARE(EscInitBytes() + FormFeedBytes(), Hex("1b400c"));
    QCOMPARE(EscInitBytes() + GsFormFeedBytes(), Hex("1b401d0c"));
}

// Random bitmaps of odd sizes and colours, every scale that matters: the fast encoders
// give the bytes of the dot-by-dot ones.
void TestPrinterLanguages::sameBytesAsTheDotByDotEncoders() {
    // The fixed seed repeats the same bitmaps in each run, so a failing round can be reproduced.
    QRandomGenerator random(20261215);
    // The greys around the print limits are listed, since random colours would seldom hit them.
    const QRgb palette[] = {qRgb(126, 126, 126), qRgb(127, 127, 127), qRgb(128, 128, 128),
                            qRgb(0, 0, 0), qRgb(255, 255, 255)};
    for (int round = 0; round < 150; ++round) {
        // The upper bound is exclusive: widths run from 1 to 40 and heights from 1 to 59, so
        // partial bytes and partial bands both occur. Width 0 is left out because it throws.
        const int width = random.bounded(1, 41), height = random.bounded(1, 60);
        QImage bitmap(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                bitmap.setPixel(x, y,
                                random.bounded(2) ? palette[random.bounded(5)] : random.generate());
        const int scale = random.bounded(0, 5);
        // The extra part is less than the width, so the division gives back exactly this scale:
        // width 7, scale 3 and 5 extra make 26, and 26 / 7 is 3.
        const int printWidth = width * scale + random.bounded(0, width);
        const auto direction = quint8(random.bounded(0, 8));
        const bool doubleLabel = random.bounded(2);
        const QByteArray context = QStringLiteral("round %1: %2 x %3 at %4")
                                       .arg(round)
                                       .arg(width)
                                       .arg(height)
                                       .arg(printWidth)
                                       .toUtf8();
        QVERIFY2(BitmapToESCPOS(bitmap, printWidth) == Reference::EscPos(bitmap, printWidth),
                 context.constData());
        QVERIFY2(BitmapToTSPL(bitmap, direction, doubleLabel, printWidth) ==
                     Reference::Tspl(bitmap, direction, doubleLabel, printWidth),
                 context.constData());
        QVERIFY2(BitmapToCPCL(bitmap, printWidth) == Reference::Cpcl(bitmap, printWidth),
                 context.constData());
    }
}

QTEST_GUILESS_MAIN(TestPrinterLanguages)
#include "test_printer_languages.moc"

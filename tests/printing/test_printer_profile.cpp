// Printer profiles: the media lines and raster sizes each one gives, and "Designed"
// leaving the streams as they always were.
#include "base/exception.h"
#include "printing/printer_languages.h"
#include "printing/printer_stream.h"

#include <QTest>

namespace {

// With no white margin there is nothing for the compact form to cut away, which headerLines
// depends on.
QImage Black(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

// The command lines before the raster bytes.
QStringList Head(const QByteArray& stream, const QByteArray& rasterKeyword) {
    QStringList lines;
    qsizetype at = 0;
    while (at < stream.size()) {
        const qsizetype end = stream.indexOf("\r\n", at);
        // Text after the last line end is no complete command line and is left out.
        if (end < 0)
            break;
        const QByteArray line = stream.mid(at, end - at);
        lines << QString::fromLatin1(line);
        // The raster line is kept as the last one. Reading stops there because the picture bytes
        // may contain CR LF by chance and would be split into false lines.
        if (line.startsWith(rasterKeyword))
            break;
        // Steps over the two bytes of the line end.
        at = end + 2;
    }
    return lines;
}

} // namespace

class TestPrinterProfile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void headerLines_data();
    void headerLines();
    void designedStreamsUnchanged_data();
    void designedStreamsUnchanged();
    void badProfileTexts_data();
    void badProfileTexts();
    void everyPresetIsFoundByItsKey();
};

void TestPrinterProfile::headerLines_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QSize>("bitmap");
    // In dots, and checked on the profile itself before any stream is made, so a wrong width is
    // told apart from a wrong scale.
    QTest::addColumn<int>("printWidth");
    // SIZE and the gap or mark line are in mm and come from the media. The BITMAP line is in bytes
    // per row and rows and comes from the enlarged picture. On continuous media the length in SIZE
    // follows the picture too, rounded up to whole mm.
    QTest::addColumn<QStringList>("tspl");
    // CPCL carries no media size: its lines change with the enlarged picture only, and its height
    // appears twice, in the first line and after CG. Profiles that lead to the same scale
    // therefore share the same CPCL lines, as label-50x25-203 and label-58x40-203 do.
    QTest::addColumn<QStringList>("cpcl");

    // Sizes worked out by hand: print width = printable mm x dots per mm; scale = print
    // width div bitmap width; bytes per row = scaled width div 8.
    // 58 mm roll prints 48 mm: 384 dots; 100 wide -> scale 3 -> 300 x 180, 37 bytes;
    // continuous, so the label is 180 / 8 = 22.5 -> 23 mm long.
    QTest::newRow("receipt-58") << "receipt-58" << QSize(100, 60) << 384
                                << QStringList{"SIZE 58 mm,23 mm", "GAP 0 mm,0 mm", "CLS",
                                               "BITMAP 0,0,37,180,0,"}
                                << QStringList{"! 0 200 200 180 1", "CG 37 180 0 0 "};
    // 80 mm roll prints 72 mm: 576 dots; scale 5 -> 500 x 300, 62 bytes; 37.5 -> 38 mm.
    QTest::newRow("receipt-80") << "receipt-80" << QSize(100, 60) << 576
                                << QStringList{"SIZE 80 mm,38 mm", "GAP 0 mm,0 mm", "CLS",
                                               "BITMAP 0,0,62,300,0,"}
                                << QStringList{"! 0 200 200 300 1", "CG 62 300 0 0 "};
    // 50 mm at 8 dots: 400; scale 4 -> 400 x 240, 50 bytes.
    QTest::newRow("label-50x25-203")
        << "label-50x25-203" << QSize(100, 60) << 400
        << QStringList{"SIZE 50 mm,25 mm", "GAP 2 mm,0 mm", "CLS", "BITMAP 0,0,50,240,0,"}
        << QStringList{"! 0 200 200 240 1", "CG 50 240 0 0 "};
    // 50 mm at 12 dots: 600; scale 6 -> 600 x 360, 75 bytes.
    QTest::newRow("label-50x25-300")
        << "label-50x25-300" << QSize(100, 60) << 600
        << QStringList{"SIZE 50 mm,25 mm", "GAP 2 mm,0 mm", "CLS", "BITMAP 0,0,75,360,0,"}
        << QStringList{"! 0 200 200 360 1", "CG 75 360 0 0 "};
    // 58 mm: 464; scale 4 -> 400 x 240.
    QTest::newRow("label-58x40-203")
        << "label-58x40-203" << QSize(100, 60) << 464
        << QStringList{"SIZE 58 mm,40 mm", "GAP 2 mm,0 mm", "CLS", "BITMAP 0,0,50,240,0,"}
        << QStringList{"! 0 200 200 240 1", "CG 50 240 0 0 "};
    // 58 mm: 696; scale 6 -> 600 x 360.
    QTest::newRow("label-58x40-300")
        << "label-58x40-300" << QSize(100, 60) << 696
        << QStringList{"SIZE 58 mm,40 mm", "GAP 2 mm,0 mm", "CLS", "BITMAP 0,0,75,360,0,"}
        << QStringList{"! 0 200 200 360 1", "CG 75 360 0 0 "};
    // 100 mm: 800; scale 8 -> 800 x 480, 100 bytes.
    QTest::newRow("label-100x150-203")
        << "label-100x150-203" << QSize(100, 60) << 800
        << QStringList{"SIZE 100 mm,150 mm", "GAP 2 mm,0 mm", "CLS", "BITMAP 0,0,100,480,0,"}
        << QStringList{"! 0 200 200 480 1", "CG 100 480 0 0 "};
    // 100 mm: 1200; scale 12 -> 1200 x 720, 150 bytes.
    QTest::newRow("label-100x150-300")
        << "label-100x150-300" << QSize(100, 60) << 1200
        << QStringList{"SIZE 100 mm,150 mm", "GAP 2 mm,0 mm", "CLS", "BITMAP 0,0,150,720,0,"}
        << QStringList{"! 0 200 200 720 1", "CG 150 720 0 0 "};
    // Black mark 3 mm; 60 mm at 8: 480; scale 4.
    QTest::newRow("custom black mark")
        << "custom:8,60,40,mark,3" << QSize(100, 60) << 480
        << QStringList{"SIZE 60 mm,40 mm", "BLINE 3 mm,0 mm", "CLS", "BITMAP 0,0,50,240,0,"}
        << QStringList{"! 0 200 200 240 1", "CG 50 240 0 0 "};
    // Continuous at 12 dots: 480; scale 4 -> 240 rows = 20 mm.
    QTest::newRow("custom continuous")
        << "custom:12,40,0,continuous,status" << QSize(100, 60) << 480
        << QStringList{"SIZE 40 mm,20 mm", "GAP 0 mm,0 mm", "CLS", "BITMAP 0,0,50,240,0,"}
        << QStringList{"! 0 200 200 240 1", "CG 50 240 0 0 "};
    // Wider than the print: shrunk to 384 x 20 instead of printing nothing.
    QTest::newRow("receipt-58 wide picture")
        << "receipt-58" << QSize(768, 40) << 384
        << QStringList{"SIZE 58 mm,3 mm", "GAP 0 mm,0 mm", "CLS", "BITMAP 0,0,48,20,0,"}
        << QStringList{"! 0 200 200 20 1", "CG 48 20 0 0 "};
}

void TestPrinterProfile::headerLines() {
    QFETCH(QString, profile);
    QFETCH(QSize, bitmap);
    QFETCH(int, printWidth);
    QFETCH(QStringList, tspl);
    QFETCH(QStringList, cpcl);

    // Parse takes both forms used in the table, the key of a preset and a "custom:" text.
    const TPrinterProfile chosen = TPrinterProfile::Parse(profile);
    QCOMPARE(chosen.PrintWidth(), printWidth);
    // Checked here because the loop below overwrites the setting in the options, so the loop
    // itself could not notice a profile that starts with it off.
    QVERIFY(chosen.Compact);
    const QImage picture = Black(bitmap.width(), bitmap.height());
    // All black: the compact box is the whole raster, so both forms carry the same lines.
    for (bool compact : {false, true}) {
        // The last argument, a print width of 0, does not reach the streams: the profile's own
        // width counts. With receipt-58 that is 384, and 384 div 100 gives the scale 3 seen in the
        // expected lines.
        TPrinterStreamOptions options =
            TPrinterStreamOptions::ForProfile(chosen, TPrinterLanguage::plTspl, 0, false, 0);
        // Set after ForProfile, which fills in the profile's own choice.
        options.Compact = compact;
        QCOMPARE(Head(EncodePrinterStream(picture, options), "BITMAP"), tspl);
        // Only the language changes between the two streams. Media, width and compact setting
        // stay, so both rows of expected lines describe the same print.
        options.Language = TPrinterLanguage::plCpcl;
        QCOMPARE(Head(EncodePrinterStream(picture, options), "CG"), cpcl);
    }
}

void TestPrinterProfile::designedStreamsUnchanged_data() {
    QTest::addColumn<int>("commandType");
    QTest::addColumn<int>("direction");
    QTest::addColumn<bool>("doubleLabel");
    QTest::newRow("escpos") << 0 << 0 << false;
    QTest::newRow("tspl") << 1 << 2 << false;
    // Direction and double label matter to TSPL alone, so the rows for the other languages leave
    // them at 0 and false.
    QTest::newRow("tspl double mirror") << 1 << 4 << true;
    QTest::newRow("cpcl") << 2 << 0 << false;
}

void TestPrinterProfile::designedStreamsUnchanged() {
    QFETCH(int, commandType);
    QFETCH(int, direction);
    QFETCH(bool, doubleLabel);
    // The sizes avoid round numbers on purpose of the layout: at 100 dots the scale is 2, giving
    // 90 x 70 dots. A packed row is then 11 bytes with 2 columns left over, and 70 rows do not
    // fill the third ESC/POS band of 24.
    QImage picture(45, 35, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // Dots start at a column that shifts with the row, so a swapped or shifted row changes the
    // bytes. Rows 0 to 2 and 30 to 34 and columns 40 to 44 stay white, so a compact box would be
    // smaller than the picture and would show up as a different stream.
    for (int y = 3; y < 30; y += 2)
        for (int x = y % 7; x < 40; x += 3)
            picture.setPixel(x, y, qRgb(0, 0, 0));
    // An empty profile text gives the designed profile. Here the width passed in, 100, is the one
    // used, unlike with the other profiles.
    const TPrinterStreamOptions options = TPrinterStreamOptions::ForProfile(
        TPrinterProfile::Parse(QString()), TPrinterLanguage(commandType), quint8(direction),
        doubleLabel, 100);
    QVERIFY(!options.Compact);
    // The expected bytes come from the encoders called directly, without any profile, and the
    // comparison is byte for byte.
    const QByteArray expected = commandType == 0 ? BitmapToESCPOS(picture, 100)
                                : commandType == 1
                                    ? BitmapToTSPL(picture, quint8(direction), doubleLabel, 100)
                                    : BitmapToCPCL(picture, 100);
    QCOMPARE(EncodePrinterStream(picture, options), expected);
}

void TestPrinterProfile::badProfileTexts_data() {
    QTest::addColumn<QString>("text");
    // Only a piece of the message, chosen so that it names the part of the text at fault.
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown") << "label-1x1"
                             << "No printer profile 'label-1x1'";
    // A custom text with parts missing is answered with the pattern it has to follow.
    QTest::newRow("too few parts") << "custom:8,50"
                                   << "custom:DOTS/MM,WIDTH,HEIGHT";
    QTest::newRow("no dots") << "custom:0,50,25,gap"
                             << "dots per mm must be";
    QTest::newRow("media") << "custom:8,50,25,roll"
                           << "gap, mark or continuous, not 'roll'";
    // A height of 0 is wrong only for media with separate labels. The custom continuous row of
    // headerLines has it too and is accepted, as its length comes from the picture.
    QTest::newRow("label without height") << "custom:8,50,0,gap"
                                          << "labels need a height";
    // The fifth part is the gap in mm or, as in the custom continuous row, the word status. The x
    // is neither.
    QTest::newRow("gap not a number") << "custom:8,50,25,gap,x"
                                      << "the gap must be";
}

void TestPrinterProfile::badProfileTexts() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    try {
        TPrinterProfile::Parse(text);
        // QFAIL records the failure and returns, so a text that parses without an error cannot
        // pass.
        QFAIL("no error");
    } catch (const TException& e) {
        QVERIFY2(e.Message().contains(message), qPrintable(e.Message()));
    }
}

void TestPrinterProfile::everyPresetIsFoundByItsKey() {
    for (const TPrinterProfile& preset : PrinterProfiles()) {
        // Looks each preset up again by its own key. Should two presets share a key, one of them
        // would come back with the other's caption and fail here.
        const TPrinterProfile found = TPrinterProfile::Parse(preset.Key);
        QCOMPARE(found.Caption, preset.Caption);
        QCOMPARE(found.PrintWidth(), preset.PrintWidth());
    }
    // The word gives the same kind of profile as the empty text used in designedStreamsUnchanged.
    QVERIFY(TPrinterProfile::Parse(QStringLiteral("designed")).IsDesigned());
}

// No window system is needed, as the pictures are only filled and read in memory.
QTEST_GUILESS_MAIN(TestPrinterProfile)
#include "test_printer_profile.moc"

/*
 * Checks how TPrinterStreamDecoder splits a byte stream of TSPL, CPCL and ESC/POS commands into
 * jobs, draws their rasters and words their problems. Bytes go in through Feed(), a job is closed
 * by its own end, by EndJobOnPause() or by Finish(), and TakeJobs() hands over what is done. Most
 * cases are table rows: each job is flattened to one line of text, compared, and then decoded
 * again with the stream cut at every position. The remaining tests cover pauses, a huge raster
 * that hardly arrives, and a hundred thousand tiny ones.
 */
#include "job_recorder.h"
#include "printer_stream_decoder.h"

#include <QTest>

// Streams are written out byte by byte here, never produced by an encoder: the decoder is
// the independent reading of the byte formats.

namespace {

// A literal with its NUL bytes.
template <qsizetype N> QByteArray B(const char (&text)[N]) {
    // N also counts the literal's closing NUL, hence N - 1. Without the explicit length QByteArray
    // would stop at the first zero byte, and a raster such as 00 0F would be lost.
    return QByteArray(text, N - 1);
}

// fromHex() skips characters that are not hex digits, so the blanks in the arguments merely group
// the bytes.
QByteArray Hex(const char* hex) {
    return QByteArray::fromHex(hex);
}

// A picture as rows of '#' (printed) and '.', rows separated by '/'.
QString Art(const TPrinterJob& job) {
    // IsPrinted() is asked for each dot, so '#' means printed in every language, although a TSPL
    // raster prints its 0 bits and a CPCL raster its 1 bits.
    QStringList rows;
    for (int y = 0; y < job.Height; ++y) {
        QString row;
        for (int x = 0; x < job.Width; ++x)
            row += job.IsPrinted(x, y) ? QLatin1Char('#') : QLatin1Char('.');
        rows << row;
    }
    return rows.join(QLatin1Char('/'));
}

// An ESC/POS band picture: the given rows, then blank rows down to a multiple of 24.
QString Bands(QStringList rows) {
    // The first row sets the width, so the list must not be empty. Bands({"#"}) gives one '#' and
    // 23 rows of '.'; a list of 24 rows is returned as it is.
    const int width = int(rows.first().size());
    while (rows.size() % 24 != 0)
        rows << QString(width, QLatin1Char('.'));
    return rows.join(QLatin1Char('/'));
}

// Flattens a job to one line: language, byte count, commands, then size, direction and picture
// where it has them. Problems are left out, because decode() compares them by partial text.
QString Describe(const TPrinterJob& job) {
    QString text = QStringLiteral("%1 %2B [%3]")
                       .arg(job.Language)
                       .arg(job.Bytes)
                       .arg(job.Commands.join(QLatin1Char(',')));
    // Present only if the job gave a size that was understood. "SIZE 0 mm,0 mm" counts as one and
    // shows as 0x0, while "SIZE 3 mm" leaves this part out.
    if (job.Size)
        text += QStringLiteral(" size %1x%2 %3")
                    .arg(job.Size->Width)
                    .arg(job.Size->Height)
                    .arg(job.Size->Unit);
    if (job.Direction)
        text += QStringLiteral(" direction %1,%2")
                    .arg(job.Direction->Direction)
                    .arg(job.Direction->Mirror);
    if (!job.HasPicture())
        return text + QStringLiteral(" no picture");
    return text + QStringLiteral(" %1x%2@%3,%4 %5")
                      .arg(job.Width)
                      .arg(job.Height)
                      .arg(job.Origin.x())
                      .arg(job.Origin.y())
                      .arg(Art(job));
}

// Everything a job says, for comparing two decodings of one stream.
QString Everything(const std::vector<TPrinterJob>& jobs) {
    QStringList lines;
    // Offset and problems are added here, so two decodings that differ only in a reported byte
    // position are still told apart. Each problem takes a line of its own.
    for (const TPrinterJob& job : jobs)
        lines << QStringLiteral("@%1 ").arg(job.Offset) + Describe(job) << job.Problems;
    return lines.join(QLatin1Char('\n'));
}

// Feeds the stream in pieces ending at the given offsets, which must ascend and lie within the
// stream, since each piece is cut - from bytes long. Jobs are taken after each piece, so one that
// is finished early must survive being handed over before the rest arrives.
std::vector<TPrinterJob> DecodeInPieces(const QByteArray& stream, QList<qsizetype> cuts) {
    TPrinterStreamDecoder decoder;
    std::vector<TPrinterJob> jobs;
    qsizetype from = 0;
    // The end of the stream is the last cut, so an empty list feeds everything in one piece.
    cuts << stream.size();
    for (qsizetype cut : cuts) {
        decoder.Feed(QByteArrayView(stream).sliced(from, cut - from));
        for (TPrinterJob& job : decoder.TakeJobs())
            jobs.push_back(std::move(job));
        from = cut;
    }
    // Closes a job that is still open at the end of the stream, so the jobs have to be collected
    // once more afterwards.
    decoder.Finish();
    for (TPrinterJob& job : decoder.TakeJobs())
        jobs.push_back(std::move(job));
    return jobs;
}

// 48 bytes, which the byte count of the row using it includes: 48 + 19 for the BITMAP header + 2
// raster bytes + 11 for PRINT = 80.
const QByteArray TsplHead = "SIZE 1 mm,2 mm\r\nDIRECTION 1,0\r\nAUTODETECT\r\nCLS\r\n";
// 19 bytes. Offsets and byte counts in the CPCL rows rest on this length.
const QByteArray CpclHead = "! 0 200 200 210 1\r\n";

} // namespace

class TestPrinterStreamDecoder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decode_data();
    void decode();
    void escposJobEndsOnPause();
    void hugeAnnouncedRasterCostsNothingUntilItArrives();
    void manyTinyRastersMakeOnePicture_data();
    void manyTinyRastersMakeOnePicture();
};

void TestPrinterStreamDecoder::decode_data() {
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QStringList>("jobs");
    // Per job, the problems expected: each entry a ';'-separated list of texts, one per
    // problem, each found in that problem; "" for a clean job.
    QTest::addColumn<QStringList>("problems");

    const QString tsplCommands = QStringLiteral("SIZE,DIRECTION,AUTODETECT,CLS,BITMAP,PRINT");

    // TSPL: bit 0 = printed. 1F = 0001 1111, BF = 1011 1111.
    QTest::newRow("tspl 3x2") << TsplHead + "BITMAP 5,5,1,2,0,\r\n\x1f\xbfPRINT 1,1\r\n"
                              << QStringList{"tspl 80B [" + tsplCommands +
                                             "] size 1x2 mm direction 1,0 8x2@5,5 "
                                             "###...../.#......"}
                              << QStringList{""};
    // 00 prints eight dots and 0F four more. The picture is still 16 wide, since TSPL gives the
    // width in whole bytes.
    QTest::newRow("tspl 12 dots in 2 bytes")
        << B("CLS\r\nBITMAP 0,0,2,1,0,\r\n\x00\x0fPRINT 1\r\n")
        << QStringList{"tspl 35B [CLS,BITMAP,PRINT] 16x1@0,0 ############...."} << QStringList{""};
    // Zero width and height mean no raster bytes, so PRINT is read directly after the header's
    // line end.
    QTest::newRow("tspl empty bitmap, no direction")
        << QByteArray("SIZE 0 mm,0 mm\r\nAUTODETECT\r\nCLS\r\nBITMAP 5,5,0,0,0,\r\nPRINT 1,1\r\n")
        << QStringList{"tspl 63B [SIZE,AUTODETECT,CLS,BITMAP,PRINT] size 0x0 mm no picture"}
        << QStringList{""};
    // The raster may start without a line end after the comma. The CR LF that then follows the
    // raster is counted in the 29 bytes but is no problem.
    QTest::newRow("tspl raster right after the comma")
        << QByteArray("BITMAP 0,0,1,1,0,\x7f\r\nPRINT 1\r\n")
        << QStringList{"tspl 29B [BITMAP,PRINT] 8x1@0,0 #......."} << QStringList{""};
    // The picture is the box around both rasters: 8 dots at 0,0 and 8 dots at 8,1 make 16x2. FE
    // prints the last dot of the second raster, so it lands at x 15, y 1.
    QTest::newRow("tspl two bitmaps span one picture")
        << QByteArray("BITMAP 0,0,1,1,0,\r\n\x7f"
                      "BITMAP 8,1,1,1,0,\r\n\xfe"
                      "PRINT 1\r\n")
        << QStringList{"tspl 49B [BITMAP,BITMAP,PRINT] 16x2@0,0 "
                       "#.............../...............#"}
        << QStringList{""};
    // The first raster prints eight dots at 0,0. After CLS neither its dots nor its place count,
    // so the origin is 3,4, but its BITMAP stays in the command list.
    QTest::newRow("tspl CLS clears")
        << B("BITMAP 0,0,1,1,0,\r\n\x00"
             "CLS\r\n"
             "BITMAP 3,4,1,1,0,\r\n\xfe"
             "PRINT 1\r\n")
        << QStringList{"tspl 54B [BITMAP,CLS,BITMAP,PRINT] 8x1@3,4 .......#"} << QStringList{""};
    // A size without "mm" is read as inches, and DIRECTION with one number gets mirror 0.
    QTest::newRow("tspl mm and inch sizes, mirror")
        << QByteArray("SIZE 57.5 mm, 30 mm\r\nDIRECTION 0,1\r\nPRINT 1\r\n"
                      "SIZE 2,1.5\r\nDIRECTION 1\r\nPRINT 1\r\n")
        << QStringList{"tspl 45B [SIZE,DIRECTION,PRINT] size 57.5x30 mm direction 0,1 no picture",
                       "tspl 34B [SIZE,DIRECTION,PRINT] size 2x1.5 inch direction 1,0 no picture"}
        << QStringList{"", ""};
    // Each bad line adds a problem and reading goes on. SIZE and DIRECTION are listed although
    // their values were refused; the broken BITMAP is not. The last PRINT has two faults and still
    // ends the job.
    QTest::newRow("tspl bad lines")
        << QByteArray("SIZE 3 mm\r\nDIRECTION 2,0\r\nGAP 2 mm,0\r\n12 34\r\nBITMAP 1,2\r\nPRINT\n")
        << QStringList{"tspl 63B [SIZE,DIRECTION,PRINT] no picture"}
        << QStringList{"SIZE not understood;DIRECTION not understood;"
                       "command not supported: \"GAP 2 mm,0\";not a command: \"12 34\";"
                       "BITMAP not understood;ends with LF alone;PRINT not understood"};
    // The long line is dropped but counted, 5000 + 2 + 9 = 5011 bytes, and the PRINT after it is
    // read as usual.
    QTest::newRow("tspl line too long") << QByteArray(5000, 'A') + "\r\nPRINT 1\r\n"
                                        << QStringList{"tspl 5011B [PRINT] no picture"}
                                        << QStringList{"a line of more than 4096 bytes"};
    // The picture keeps just the row that came: 3F is 0011 1111, so two dots are printed and the
    // height is 1, not 3.
    QTest::newRow("tspl raster cut short")
        << B("BITMAP 0,0,1,3,0,\r\n\x3f") << QStringList{"tspl 20B [BITMAP] 8x1@0,0 ##......"}
        << QStringList{"byte 0: BITMAP announced 3 rows of 1 bytes but the stream ended after 1 "
                       "of its 3 raster bytes;byte 20: the job ends without PRINT"};
    // 5000 bytes a row are 40000 dots, over the limit. The raster is not drawn, yet its 25000000
    // bytes are still expected, so what follows is not mistaken for commands.
    QTest::newRow("tspl huge bitmap is not drawn")
        << B("BITMAP 0,0,5000,5000,0,\r\n\x00\x00") << QStringList{"tspl 27B [BITMAP] no picture"}
        << QStringList{"larger than 20000 x 20000 dots: not drawn;"
                       "stream ended after 2 of its 25000000;without PRINT"};
    // A header without its end does not reach the command list, but its 12 bytes belong to the
    // job: 5 + 12 = 17.
    QTest::newRow("tspl stream ends in the header")
        << QByteArray("CLS\r\nBITMAP 0,0,1") << QStringList{"tspl 17B [CLS] no picture"}
        << QStringList{"byte 5: the stream ends inside the command \"BITMAP 0,0,1\";without PRINT"};

    // CPCL: bit 1 = printed. E0 = 1110 0000, 40 = 0100 0000.
    QTest::newRow("cpcl 3x2") << CpclHead + "CG 1 2 5 5 \r\n\xe0\x40\r\nFORM\r\nPRINT\r\n"
                              << QStringList{"cpcl 49B [!,CG,FORM,PRINT] 8x2@5,5 "
                                             "###...../.#......"}
                              << QStringList{""};
    // 81 is not a line end, so it is taken as the raster's first byte: its first and last dots are
    // printed.
    QTest::newRow("cpcl raster right after the blank")
        << CpclHead + "CG 1 1 0 0 \x81\r\nPRINT\r\n"
        << QStringList{"cpcl 40B [!,CG,PRINT] 8x1@0,0 #......#"} << QStringList{""};
    QTest::newRow("cpcl empty graphic")
        << CpclHead + "CG 0 0 5 5 \r\n\r\nFORM\r\nPRINT\r\n"
        << QStringList{"cpcl 47B [!,CG,FORM,PRINT] no picture"} << QStringList{""};
    // A new header closes the open job. The three bad lines take 13 + 17 + 8 = 38 bytes, which is
    // where the second job begins.
    QTest::newRow("cpcl bad lines, second header starts a job")
        << QByteArray("! U1 setvar\r\nBOX 0 0 10 10 1\r\nCG 1 x\r\n! 0 200 200 210 1\r\nPRINT\r\n")
        << QStringList{"cpcl 38B [!] no picture", "cpcl 26B [!,PRINT] no picture"}
        << QStringList{"header not understood;command not supported: \"BOX 0 0 10 10 1\";"
                       "CG not understood;byte 38: the job ends without PRINT",
                       ""};

    // ESC/POS band: per column three bytes, top byte first, bit 7 = top row of the byte.
    // Column 0: 80 00 00 (row 0); column 1: 00 00 01 (row 23); column 2: 40 80 00 (rows
    // 1 and 8).
    const QByteArray band3 = Hex("1b2a210300 800000 000001 408000");
    QStringList band3Rows(24, QStringLiteral("..."));
    band3Rows[0] = QStringLiteral("#..");
    band3Rows[1] = QStringLiteral("..#");
    band3Rows[8] = QStringLiteral("..#");
    band3Rows[23] = QStringLiteral(".#.");
    // The column count is sent low byte first, so 03 00 means 3 columns and 9 bytes of image
    // follow.
    QTest::newRow("escpos one band")
        << Hex("1b40 1b3318") + band3 + Hex("0a 1b331e")
        << QStringList{"escpos 23B [ESC @,ESC 3 24,ESC * 33,LF,ESC 3 30] 3x24@0,0 " +
                       band3Rows.join(QLatin1Char('/'))}
        << QStringList{""};
    // A 30-row raster: the second band carries rows 24 to 29 only.
    QStringList tallRows(48, QStringLiteral(".."));
    // In the second band 84 is 1000 0100, rows 0 and 5 of that band, which are rows 24 and 29 of
    // the picture. The height stays 48 because bands are drawn whole.
    tallRows[0] = QStringLiteral("#.");
    tallRows[24] = QStringLiteral(".#");
    tallRows[29] = QStringLiteral(".#");
    QTest::newRow("escpos two bands, 30 rows used")
        << Hex("1b40 1b3318 1b2a210200 800000 000000 0a 1b2a210200 000000 840000 0a 1b331e")
        << QStringList{"escpos 32B [ESC @,ESC 3 24,ESC * 33,LF,ESC * 33,LF,ESC 3 30] 2x48@0,0 " +
                       tallRows.join(QLatin1Char('/'))}
        << QStringList{""};
    // The widest band sets the picture's width. The second band has one column, so the other stays
    // white over its 24 rows.
    QTest::newRow("escpos narrower second band")
        << Hex("1b40 1b3318 1b2a210200 ffffff ffffff 0a 1b2a210100 ffffff 0a")
        << QStringList{"escpos 26B [ESC @,ESC 3 24,ESC * 33,LF,ESC * 33,LF] 2x48@0,0 " +
                       Bands(QStringList(24, QStringLiteral("##")) +
                             QStringList(24, QStringLiteral("#.")))}
        << QStringList{""};
    // ESC @ starts a new job each time, so one stream gives three. LF, FF and GS FF are each
    // accepted as the feed.
    QTest::newRow("escpos feed jobs")
        << Hex("1b400a 1b400c 1b401d0c")
        << QStringList{"escpos 3B [ESC @,LF] no picture", "escpos 3B [ESC @,FF] no picture",
                       "escpos 4B [ESC @,GS FF] no picture"}
        << QStringList{"", "", ""};
    QTest::newRow("escpos empty picture")
        << Hex("1b40 1b3318 1b331e")
        << QStringList{"escpos 8B [ESC @,ESC 3 24,ESC 3 30] no picture"} << QStringList{""};
    // Only the two bytes of an unknown command are skipped, as its length is not known. The 00
    // after ESC t is therefore reported by itself, and the LF after GS V is read as a command.
    QTest::newRow("escpos unknown bytes and commands")
        << Hex("1b40") + "abc" + Hex("1b74 00 1d56 0a")
        << QStringList{"escpos 11B [ESC @,LF] no picture"}
        << QStringList{"byte 2: 3 bytes that are no command skipped: \"abc\";"
                       "byte 5: unknown command ESC t;"
                       "byte 7: 1 bytes that are no command skipped: \"\\x00\";"
                       "byte 8: unknown command GS V"};
    // Three columns need 9 bytes and 4 came. The first column is complete, and the single 80
    // prints the top dot of the second.
    QTest::newRow("escpos band cut short")
        << Hex("1b40 1b2a210300 ffffff 80")
        << QStringList{"escpos 11B [ESC @,ESC * 33] 3x24@0,0 " +
                       Bands({"##.", "#..", "#..", "#..", "#..", "#..", "#..", "#..",
                              "#..", "#..", "#..", "#..", "#..", "#..", "#..", "#..",
                              "#..", "#..", "#..", "#..", "#..", "#..", "#..", "#.."})}
        << QStringList{"byte 2: ESC * 33 announced 3 columns but the stream ended 5 bytes short;"
                       "byte 11: the last band is not ended by LF"};
    // ESC * takes five bytes before its image data and only three are here, so it is reported but
    // not listed.
    QTest::newRow("escpos command cut short")
        << Hex("1b40 1b2a21") << QStringList{"escpos 5B [ESC @] no picture"}
        << QStringList{"byte 2: the stream ends inside the command \"\\x1b*!\""};
    // 65535 columns need 196605 bytes. The 0A is taken as the first of them, not as LF, so 196604
    // are short and the band counts as not ended.
    QTest::newRow("escpos band too wide")
        << Hex("1b40 1b2a21ffff 0a") << QStringList{"escpos 8B [ESC @,ESC * 33] no picture"}
        << QStringList{"ESC * 33 of 65535 columns would make the line wider than 20000 dots;"
                       "ESC * 33 announced 65535 columns but the stream ended 196604 bytes short;"
                       "not ended by LF"};
    // No ESC 3 has set the spacing, so the decoder cannot tell that the paper moved by exactly one
    // band. It draws the bands touching and reports the second.
    QTest::newRow("escpos bands fed by default spacing")
        << Hex("1b40 1b2a210100 800000 0a 1b2a210100 800000 0a")
        << QStringList{"escpos 20B [ESC @,ESC * 33,LF,ESC * 33,LF] 1x48@0,0 " + Bands({"#"}) + "/" +
                       Bands({"#"})}
        << QStringList{"byte 11: band 2 is drawn right under band 1, but the paper moved by the "
                       "printer's default line spacing"};
    // 1E sets 30 dots, which would leave 6 white rows on paper. The picture does not show them;
    // the problem does.
    QTest::newRow("escpos bands fed 30 dots apart")
        << Hex("1b40 1b331e 1b2a210100 800000 0a 1b2a210100 800000 0a")
        << QStringList{"escpos 23B [ESC @,ESC 3 30,ESC * 33,LF,ESC * 33,LF] 1x48@0,0 " +
                       Bands({"#"}) + "/" + Bands({"#"})}
        << QStringList{
               "band 2 is drawn right under band 1, but the paper moved by 30 dots, not 24"};
    // An 8-dot image has one byte per column, not three. The two bytes are passed over by that
    // count, so the LF after them is still found.
    QTest::newRow("escpos 8-dot image skipped")
        << Hex("1b40 1b2a000200 ffff 0a") << QStringList{"escpos 10B [ESC @,ESC * 0,LF] no picture"}
        << QStringList{"ESC * 0 (8-dot image) is not drawn"};
    QTest::newRow("escpos job without ESC @")
        << Hex("1b3318 0a") << QStringList{"escpos 4B [ESC 3 24,LF] no picture"}
        << QStringList{"byte 0: the job does not start with ESC @"};

    // Several jobs and what lies between them.
    QTest::newRow("tspl then escpos in one stream")
        << QByteArray("BITMAP 0,0,1,1,0,\r\n\x7fPRINT 1\r\n") + Hex("1b400a")
        << QStringList{"tspl 29B [BITMAP,PRINT] 8x1@0,0 #.......",
                       "escpos 3B [ESC @,LF] no picture"}
        << QStringList{"", ""};
    // ESC cannot continue a TSPL job, so it closes the job and opens the next. The problem names
    // byte 5, where the ESC stands.
    QTest::newRow("tspl without PRINT ends at ESC")
        << QByteArray("CLS\r\n") + Hex("1b400c")
        << QStringList{"tspl 5B [CLS] no picture", "escpos 3B [ESC @,FF] no picture"}
        << QStringList{"byte 5: the job ends without PRINT", ""};
    // Blanks, line ends and NUL bytes between jobs are dropped silently and count towards neither
    // job's bytes.
    QTest::newRow("blank bytes between jobs are skipped")
        << B("PRINT 1\r\n\r\n \0\r\n! 0 200 200 210 1\r\nPRINT\r\n")
        << QStringList{"tspl 9B [PRINT] no picture", "cpcl 26B [!,PRINT] no picture"}
        << QStringList{"", ""};
    // The skipped bytes are reported by the job that follows them but are not part of its 14
    // bytes.
    QTest::newRow("bytes before a job")
        << QByteArray("\x01\x02 7") + "CLS\r\nPRINT 1\r\n"
        << QStringList{"tspl 14B [CLS,PRINT] no picture"}
        << QStringList{
               "byte 0: 4 bytes before the job that start no job skipped: \"\\x01\\x02 7\""};
    // With no job after them to carry the report, the stray bytes become an entry of their own
    // with the language "unknown".
    QTest::newRow("bytes after the last job")
        << QByteArray("PRINT 1\r\n\x80\x81")
        << QStringList{"tspl 9B [PRINT] no picture", "unknown 2B [] no picture"}
        << QStringList{"", "byte 9: 2 bytes that start no job: \"\\x80\\x81\""};
    // No bytes give no jobs at all, not an empty one.
    QTest::newRow("empty stream") << QByteArray() << QStringList() << QStringList();
}

// Runs one row: descriptions first, then the problems of each job, then the same stream again in
// pieces.
void TestPrinterStreamDecoder::decode() {
    QFETCH(QByteArray, stream);
    QFETCH(QStringList, jobs);
    QFETCH(QStringList, problems);

    const std::vector<TPrinterJob> decoded = TPrinterStreamDecoder::Decode(stream);
    QStringList described;
    for (const TPrinterJob& job : decoded)
        described << Describe(job);
    QCOMPARE(described, jobs);

    // The comparison above has settled the number of jobs. The problems column is indexed by job,
    // so a row needs one entry per job there, "" included.
    for (qsizetype i = 0; i < qsizetype(decoded.size()); ++i) {
        const TPrinterJob& job = decoded[size_t(i)];
        // split() on an empty string returns one empty text, not an empty list, so a job without
        // problems is handled apart. Because ';' separates the texts, none of them may contain it.
        const QStringList expected =
            problems[i].isEmpty() ? QStringList() : problems[i].split(QLatin1Char(';'));
        // Must come before the loop, which indexes by the expected count. It also makes a problem
        // that nobody expected fail the row.
        QCOMPARE(job.Problems.size(), expected.size());
        for (qsizetype p = 0; p < expected.size(); ++p)
            QVERIFY2(job.Problems[p].contains(expected[p]), qPrintable(job.Problems[p]));
        if (job.HasPicture())
            QCOMPARE(job.Raster.format(), QImage::Format_Mono);
    }

    // Where the stream is cut must not matter.
    const QString whole = Everything(decoded);
    // Two pieces, with the border at every position in turn: inside commands, numbers, rasters and
    // line ends.
    for (qsizetype cut = 1; cut < stream.size(); ++cut)
        QCOMPARE(Everything(DecodeInPieces(stream, {cut})), whole);
    // Then one byte per Feed(), so the decoder has to keep its state across every border in the
    // same run.
    QList<qsizetype> everyByte;
    for (qsizetype cut = 1; cut < stream.size(); ++cut)
        everyByte << cut;
    QCOMPARE(Everything(DecodeInPieces(stream, everyByte)), whole);
}

// ESC/POS has no closing command like PRINT, so a pause in the data may end the job, but only
// between commands.
void TestPrinterStreamDecoder::escposJobEndsOnPause() {
    TPrinterStreamDecoder decoder;
    // Half an ESC * image, then half a command: the job must not end inside either.
    decoder.Feed(Hex("1b40 1b3318 1b2a210100 80"));
    // One of the column's three bytes has come, so the image is still open.
    QVERIFY(!decoder.EndJobOnPause());
    // Completes the image and its LF, then leaves a lone ESC, which may be the start of anything.
    decoder.Feed(Hex("0000 0a 1b"));
    QVERIFY(!decoder.EndJobOnPause());
    decoder.Feed(Hex("331e"));
    QVERIFY(decoder.EndJobOnPause());
    std::vector<TPrinterJob> jobs = decoder.TakeJobs();
    QCOMPARE(jobs.size(), size_t(1));
    QCOMPARE(jobs[0].Commands, QStringList({"ESC @", "ESC 3 24", "ESC * 33", "LF", "ESC 3 30"}));
    // All three pieces count as one job: 2 + 3 + 8 + 1 + 3 = 17 bytes.
    QCOMPARE(jobs[0].Bytes, 17);
    QCOMPARE(jobs[0].Height, 24);
    QVERIFY(jobs[0].Problems.isEmpty());

    // A feed job ends on the next pause too; a TSPL job waits for its PRINT.
    decoder.Feed(Hex("1b400c"));
    QVERIFY(decoder.EndJobOnPause());
    decoder.Feed("CLS\r\n");
    // A refused pause leaves the job open; Finish() closes it below and adds the missing PRINT as
    // a problem.
    QVERIFY(!decoder.EndJobOnPause());
    decoder.Finish();
    jobs = decoder.TakeJobs();
    QCOMPARE(jobs.size(), size_t(2));
    // Offsets run on from the start of the stream, although earlier jobs were already taken: 17,
    // then 17 + 3 = 20 for the TSPL job, which ends at byte 25.
    QCOMPARE(jobs[0].Offset, 17);
    QCOMPARE(jobs[0].Commands, QStringList({"ESC @", "FF"}));
    QCOMPARE(jobs[1].Language, QStringLiteral("tspl"));
    QCOMPARE(jobs[1].Problems, QStringList{"byte 25: the job ends without PRINT"});
}

void TestPrinterStreamDecoder::hugeAnnouncedRasterCostsNothingUntilItArrives() {
    // 2500 x 20000 bytes announced, within the drawing limit; only 3 bytes come. The
    // picture holds what arrived, not the announced 50 MB.
    const std::vector<TPrinterJob> jobs =
        TPrinterStreamDecoder::Decode(B("BITMAP 0,0,2500,20000,0,\r\n\x00\x00\x00"));
    QCOMPARE(jobs.size(), size_t(1));
    // The announced width counts at once, 2500 * 8 dots, while the height grows with the rows that
    // arrive.
    QCOMPARE(jobs[0].Width, 20000);
    QCOMPARE(jobs[0].Height, 1);
    // Three zero bytes print 24 dots, x 0 to 23. The part of the row that never came is white.
    QVERIFY(jobs[0].IsPrinted(23, 0));
    QVERIFY(!jobs[0].IsPrinted(24, 0));
}

void TestPrinterStreamDecoder::manyTinyRastersMakeOnePicture_data() {
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("rasters");
    QTest::addColumn<QString>("row");

    // 25 passes over a grid of 64 x 64 one-byte rasters at 3 + 8 * column, 5 + row; the
    // first pass runs backwards, so the picture grows left and up as well as right and
    // down. About 2 MB of stream.
    constexpr int Passes = 25;
    // 4096 rasters a pass, so 25 passes make 102400.
    constexpr int Cells = 64 * 64;
    // Gives the n-th raster's place. Pass 0 starts at index 4095, which is 507,68, and ends at
    // 3,5; the later passes run the other way.
    const auto cell = [](int pass, int n) {
        const int index = pass == 0 ? Cells - 1 - n : n;
        return QPoint(3 + 8 * (index % 64), 5 + index / 64);
    };

    // TSPL, mode 0 (bit 0 = printed): each pass overwrites the last; the last one prints
    // every other dot.
    QByteArray tspl = "CLS\r\n";
    for (int pass = 0; pass < Passes; ++pass) {
        // The cast keeps the low eight bits, so the passes differ in pattern. The last is 0101
        // 0101, whose zeros print as #.#.#.#.; any dot left over from an earlier pass would spoil
        // the row.
        const char bits = pass == Passes - 1 ? char(0x55) : char(pass * 37);
        for (int n = 0; n < Cells; ++n) {
            const QPoint at = cell(pass, n);
            tspl += "BITMAP " + QByteArray::number(at.x()) + ',' + QByteArray::number(at.y()) +
                    ",1,1,0,\r\n" + bits;
        }
    }
    QTest::newRow("tspl") << tspl + "PRINT 1\r\n"
                          << Passes * Cells << QStringLiteral("#.#.#.#.").repeated(64);

    // CPCL (bit 1 = printed, graphics add up): each pass adds one of the first seven dots.
    QByteArray cpcl = CpclHead;
    for (int pass = 0; pass < Passes; ++pass) {
        // The shift runs from 80 to 02 and never reaches 01, so the eighth dot stays white:
        // #######. in each cell. One of the values is 20, a blank, which must be read as raster
        // and not skipped as a separator.
        const char bits = char(0x80 >> (pass % 7));
        for (int n = 0; n < Cells; ++n) {
            const QPoint at = cell(pass, n);
            cpcl += "CG 1 1 " + QByteArray::number(at.x()) + ' ' + QByteArray::number(at.y()) +
                    ' ' + bits;
        }
    }
    QTest::newRow("cpcl") << cpcl + "\r\nPRINT\r\n"
                          << Passes * Cells << QStringLiteral("#######.").repeated(64);
}

void TestPrinterStreamDecoder::manyTinyRastersMakeOnePicture() {
    QFETCH(QByteArray, stream);
    QFETCH(int, rasters);
    QFETCH(QString, row);

    // The stream goes in with a single call, since cutting 2 MB at every byte, as decode() does,
    // would be far too slow.
    const std::vector<TPrinterJob> jobs = TPrinterStreamDecoder::Decode(stream);
    QCOMPARE(jobs.size(), size_t(1));
    const TPrinterJob& job = jobs[0];
    QCOMPARE(job.Bytes, stream.size());
    // The first raster lies at 507,68, so this origin shows that the picture grew left and up to
    // the last raster of pass 0.
    QCOMPARE(job.Origin, QPoint(3, 5));
    // 64 cells of 8 dots; the height is 64 because each cell is one row.
    QCOMPARE(job.Width, 512);
    QCOMPARE(job.Height, 64);
    QCOMPARE(Art(job), QStringList(64, row).join(QLatin1Char('/')));
    // Only the command list is cut short: the header or CLS, the rasters and PRINT.
    QCOMPARE(job.Problems, QStringList{QStringLiteral("%1 more commands not listed")
                                           .arg(rasters + 2 - TJobRecorder::MaxCommands)});
}

QTEST_APPLESS_MAIN(TestPrinterStreamDecoder)
#include "test_printer_stream_decoder.moc"

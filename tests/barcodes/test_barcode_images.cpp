/*
 * Runs GetBarcodesOnline and its helpers against servers on the local machine and reads the
 * resulting pictures back with the ZXing and zbar readers. A batch takes a list of label lines,
 * asks a service or the in-process generator for each barcode line's picture, and reports through
 * a finish callback and a failure callback. Both callbacks write into a TOutcome, which the test
 * polls while the event loop runs. The checks placed directly after the call therefore see the
 * list before an answer has arrived. The servers are started once and shared, while labels and
 * outcomes belong to a single test.
 */
#include "barcode_readers.h"
#include "barcode_service_server.h"
#include "printing/barcode_generator.h"
#include "printing/barcode_images.h"
#include "printing/label_renderer.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QtTest>

namespace {

// Some test data depends on this width. Forty letters in Code 128 need 40 * 11 modules plus 35 for
// start, checksum and stop, which is 475 and does not fit 450 pixels even at one pixel a module.
constexpr int LabelWidth = 450;

// A label whose lines are (kind, text) pairs; None makes a text line.
std::unique_ptr<TPrintLabels>
MakeLabel(const QList<QPair<TPrintLabelBarcodeType, QString>>& lines) {
    auto labels = std::make_unique<TPrintLabels>();
    labels->SetWidth(LabelWidth);
    labels->SetHeight(400);
    for (const auto& [kind, text] : lines) {
        // The order of Add calls sets the index by which the tests later fetch a line and by which
        // a failure names it.
        TPrintLabel& line = labels->Add();
        line.Barcode = kind;
        line.Text = text;
    }
    return labels;
}

// Everything a batch reported.
struct TOutcome {
    // A count and not a flag, so that a batch finishing twice would show.
    int Finished = 0;
    // Line index and message, in the order the failures arrive, which need not be the order of the
    // lines.
    QList<QPair<int, QString>> Failures;
};

// The failure callback keeps a reference to outcome, so outcome has to outlive the batch. Context
// is left unset; contextGone sets it itself.
TBarcodeImagesOptions Options(const QString& address, TOutcome& outcome) {
    TBarcodeImagesOptions options;
    options.ServiceAddress = address;
    options.OnFailure = [&outcome](int index, const QString& message) {
        outcome.Failures.append({index, message});
    };
    return options;
}

// A port nothing listens on.
quint16 ClosedPort() {
    // Port 0 makes the system pick a free port. The server is destroyed on return, which closes
    // that port again, so a later connection to it is refused.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Looks at UTF-16 code units: 'ö' is 0xF6 and fails, and an empty text passes.
bool IsAscii(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// QRect::bottom() and right() are inclusive, hence <=: QRect(0, 5, 450, 100) covers rows 5 to 104.
// The rectangle must lie inside the image, because QImage::pixel has no defined result outside it.
// White means opaque white, alpha included.
bool IsWhite(const QImage& image, const QRect& rect) {
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.pixel(x, y) != 0xffffffffu)
                return false;
    return true;
}

} // namespace

// QtTest runs each private slot as a test, once per row of the slot with the same name and the
// ending _data. The servers are members because they must keep listening across all these runs.
class TTestBarcodeImages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this once before the tests and skips them if it fails. The servers listen on
    // port 0, so the system chooses free ports and parallel runs do not collide.
    void initTestCase() {
        FPort = FService.Listen(0);
        QVERIFY(FPort != 0);
        // Answers the real service never gives: not a picture, and a redirect to itself.
        FOddServer.route(QStringLiteral("/text/barcode.ashx"), [] {
            // The status is 200 and the header claims an image, so the problem shows only when the
            // body is decoded.
            return QHttpServerResponse("image/jpg", QByteArray("<html>Not a picture</html>"));
        });
        FOddServer.route(QStringLiteral("/loop/barcode.ashx"), [this] {
            QHttpServerResponse answer(QHttpServerResponder::StatusCode::Found);
            // The target is this same route, so the chain ends only when the client gives up
            // following it.
            answer.setHeader("Location", OddAddress("/loop").toLatin1() +
                                             "/barcode.ashx?data=again&code=QRCode");
            return answer;
        });
        FOddServer.route(
            QStringLiteral("/moved/barcode.ashx"), [this](const QHttpServerRequest& request) {
                QHttpServerResponse answer(QHttpServerResponder::StatusCode::Found);
                // The query is passed on, so the service behind the redirect gets the same text
                // and barcode kind as the first request.
                answer.setHeader("Location", ServiceAddress().toLatin1() + "/barcode.ashx?" +
                                                 request.url().query().toLatin1());
                return answer;
            });
        FOddPort = FOddServer.listen(QHostAddress::LocalHost, 0);
        QVERIFY(FOddPort != 0);
        // A TLS server whose certificate nobody vouches for.
        QProcess openssl;
        // The certificate is signed with its own key. The option -nodes leaves the key file
        // without a passphrase, so QSslKey can read it below without being given one.
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                       "/CN=127.0.0.1", "-keyout", FFolder.filePath("key.pem"), "-out",
                       FFolder.filePath("cert.pem")});
        // waitForFinished also returns false when openssl cannot be started, so a machine without
        // it fails here and not in a later test.
        QVERIFY(openssl.waitForFinished(60000) && openssl.exitCode() == 0);
        QFile keyFile(FFolder.filePath("key.pem"));
        QFile certificateFile(FFolder.filePath("cert.pem"));
        QVERIFY(keyFile.open(QIODevice::ReadOnly) && certificateFile.open(QIODevice::ReadOnly));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        tls.setLocalCertificate(QSslCertificate(certificateFile.readAll()));
        // Set before listening, so that the first connection already meets this certificate.
        FTlsServer.setSslConfiguration(tls);
        QVERIFY(FTlsServer.listen(QHostAddress::LocalHost, 0));
    }

    // The expected values are the text's UTF-8 bytes, with those that cannot stand in a query
    // value written as % and two upper-case hex digits.
    void dataValue_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");
        // A blank becomes %20 and not a plus sign, and the apostrophe is escaped although a URL
        // query may hold it.
        QTest::newRow("blank and apostrophe") << "Rose's Garden"
                                              << "Rose%27s%20Garden";
        QTest::newRow("plain") << "AB-12_x.y~z"
                               << "AB-12_x.y~z";
        QTest::newRow("allowed in a query") << "a/b:c@d,e;f=g!h$(i)*?"
                                            << "a/b:c@d,e;f=g!h$(i)*?";
        // Left as they are, & would begin the next parameter, + could be read as a blank, # would
        // end the query and % would start an escape.
        QTest::newRow("would change the query") << "a&b+c#d%e"
                                                << "a%26b%2Bc%23d%25e";
        QTest::newRow("not allowed in a URL") << "<\"|\\^`{}>"
                                              << "%3C%22%7C%5C%5E%60%7B%7D%3E";
        // Escapes stand for bytes, not characters: ö is C3 B6 and gives two of them, € is E2 82 AC
        // and gives three.
        QTest::newRow("beyond ASCII as UTF-8") << "Größe €"
                                               << "Gr%C3%B6%C3%9Fe%20%E2%82%AC";
        QTest::newRow("empty") << ""
                               << "";
    }
    void dataValue() {
        QFETCH(QString, text);
        QFETCH(QString, value);
        QCOMPARE(BarcodeDataValue(text), value);
    }

    // The addresses are compared as whole strings, so the order of the parameters counts too. Only
    // Code128 carries translate-esc and dmsize.
    void requestAddress_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("address");
        QTest::newRow("Code128")
            << int(TPrintLabelBarcodeType::Code128)
            << "https://barcodes.example/barcode.ashx?data=Rose%27s%20Garden&code=Code128"
               "&translate-esc=true&eclevel=L&dmsize=Default&download=true";
        QTest::newRow("QRCode") << int(TPrintLabelBarcodeType::QRCode)
                                << "https://barcodes.example/barcode.ashx?data=Rose%27s%20Garden"
                                   "&code=QRCode&eclevel=L&download=true";
    }
    void requestAddress() {
        QFETCH(int, kind);
        QFETCH(QString, address);
        TPrintLabel line;
        line.Text = QStringLiteral("Rose's Garden");
        line.Barcode = TPrintLabelBarcodeType(kind);
        QCOMPARE(BarcodeRequestAddress(QStringLiteral("https://barcodes.example"), line), address);
        // A line without a barcode has no address to ask for, so building one must throw instead
        // of returning something that could be sent.
        line.Barcode = TPrintLabelBarcodeType::None;
        QVERIFY_THROWS_EXCEPTION(TException, BarcodeRequestAddress(QString(), line));
    }

    // What arrives at the service is the address as built, and the picture reads back.
    void roseGardenOverService() {
        auto labels = MakeLabel({{TPrintLabelBarcodeType::Code128, "Rose's Garden"}});
        // Served carries the request target as bytes in argument 0 and the HTTP status in argument
        // 1.
        QSignalSpy served(&FService, &TBarcodeServiceServer::Served);
        TOutcome outcome;
        GetBarcodesOnline(*labels, Options(ServiceAddress(), outcome),
                          [&outcome] { ++outcome.Finished; });
        // The total is known as soon as the call returns, while the count of answers stays at zero
        // until the event loop has run.
        QCOMPARE(labels->TotalBarcodeCount(), 1);
        QCOMPARE(labels->InternalCount(), 0);
        // QTRY_COMPARE keeps processing events until the value matches or its timeout passes; a
        // plain QCOMPARE would fail here before the answer came in.
        QTRY_COMPARE(outcome.Finished, 1);
        QCOMPARE(served.size(), 1);
        QCOMPARE(served[0][0].toByteArray(),
                 QByteArray("/barcode.ashx?data=Rose%27s%20Garden&code=Code128&translate-esc=true"
                            "&eclevel=L&dmsize=Default&download=true"));
        QCOMPARE(served[0][1].toInt(), 200);
        QCOMPARE(labels->InternalCount(), 1);
        QVERIFY(outcome.Failures.isEmpty());
        const TBarcodeImage picture = labels->GetPrintLabelByIndex(0).BarcodeImage;
        QVERIFY(picture);
        QCOMPARE(ReadWithZxing(*picture, TPrintLabelBarcodeType::Code128), "Rose's Garden");
    }

    // The service and the in-process generator go through the same completion rules.
    void sources_data() {
        // Shared by the tests that run once per source. The name ends in _data, so QtTest does not
        // take it for a test; each test forwards to it from its own _data slot.
        QTest::addColumn<bool>("online");
        QTest::newRow("service") << true;
        QTest::newRow("in-process") << false;
    }

    void twoBarcodesAndText_data() { sources_data(); }
    void twoBarcodesAndText() {
        QFETCH(bool, online);
        auto labels = MakeLabel({{TPrintLabelBarcodeType::QRCode, "https://example.com/item/42"},
                                 {TPrintLabelBarcodeType::None, "Price 4.20"},
                                 {TPrintLabelBarcodeType::Code128, "ITEM-0042"}});
        TOutcome outcome;
        // Holds the answer count as seen inside the finish callback. It must be 2 there, so the
        // last answer has to be counted before finish is called; -1 means the callback never ran.
        int internalAtFinish = -1;
        // An empty service address selects the in-process generator.
        GetBarcodesOnline(*labels, Options(online ? ServiceAddress() : QString(), outcome), [&] {
            ++outcome.Finished;
            internalAtFinish = labels->InternalCount();
        });
        QCOMPARE(labels->TotalBarcodeCount(), 2);
        // Returns at once, also when the pictures are made in-process.
        QCOMPARE(labels->InternalCount(), 0);
        QVERIFY(!labels->GetPrintLabelByIndex(0).BarcodeImage);
        QTRY_COMPARE(outcome.Finished, 1);
        QCOMPARE(internalAtFinish, 2);
        QVERIFY(outcome.Failures.isEmpty());
        QVERIFY(!labels->GetPrintLabelByIndex(1).BarcodeImage);
        QCOMPARE(ReadWithZxing(*labels->GetPrintLabelByIndex(0).BarcodeImage,
                               TPrintLabelBarcodeType::QRCode),
                 "https://example.com/item/42");
        QCOMPARE(ReadWithZxing(*labels->GetPrintLabelByIndex(2).BarcodeImage,
                               TPrintLabelBarcodeType::Code128),
                 "ITEM-0042");

        // A second batch on the same list starts its counters afresh.
        GetBarcodesOnline(*labels, Options(online ? ServiceAddress() : QString(), outcome),
                          [&] { ++outcome.Finished; });
        // The first batch left this at 2, so a zero here shows that the counter was reset.
        QCOMPARE(labels->InternalCount(), 0);
        // The outcome is shared with the first batch, so its count goes on from 1 to 2.
        QTRY_COMPARE(outcome.Finished, 2);
        QCOMPARE(labels->InternalCount(), 2);
    }

    // A service that has moved is followed to its new address.
    void followsRedirect() {
        auto labels = MakeLabel({{TPrintLabelBarcodeType::QRCode, "moved"}});
        QSignalSpy served(&FService, &TBarcodeServiceServer::Served);
        TOutcome outcome;
        GetBarcodesOnline(*labels, Options(OddAddress("/moved"), outcome),
                          [&outcome] { ++outcome.Finished; });
        QTRY_COMPARE(outcome.Finished, 1);
        // The first request went to the other server, which this spy does not watch. One request
        // here is therefore the redirected one.
        QCOMPARE(served.size(), 1);
        QCOMPARE(ReadWithZxing(*labels->GetPrintLabelByIndex(0).BarcodeImage,
                               TPrintLabelBarcodeType::QRCode),
                 "moved");
    }

    // An empty answer counts as an answer: the line keeps no picture and the label is drawn
    // with a white band for it.
    void emptyAnswer_data() { sources_data(); }
    void emptyAnswer() {
        QFETCH(bool, online);
        auto labels = MakeLabel(
            {{TPrintLabelBarcodeType::Code128, QString()}, {TPrintLabelBarcodeType::QRCode, "A1"}});
        QSignalSpy served(&FService, &TBarcodeServiceServer::Served);
        TOutcome outcome;
        GetBarcodesOnline(*labels, Options(online ? ServiceAddress() : QString(), outcome),
                          [&outcome] { ++outcome.Finished; });
        QTRY_COMPARE(outcome.Finished, 1);
        QVERIFY(outcome.Failures.isEmpty());
        QCOMPARE(labels->InternalCount(), 2);
        // Only the service has statuses to look at. The two requests may be served in either
        // order, so the 204 for the empty text may be in either entry.
        if (online) {
            QCOMPARE(served.size(), 2);
            QVERIFY(served[0][1].toInt() == 204 || served[1][1].toInt() == 204);
        }
        QVERIFY(!labels->GetPrintLabelByIndex(0).BarcodeImage);
        QVERIFY(labels->GetPrintLabelByIndex(1).BarcodeImage);
        const QImage drawn = PrintLabelsToBitmap(*labels);
        // The first line's band is rows 5 to 104 over the full width. The QR code is then looked
        // for in rows 107 to 206 and columns 175 to 274, since 450 / 2 - 50 = 175.
        QVERIFY(IsWhite(drawn, QRect(0, 5, LabelWidth, 100)));
        QVERIFY(!IsWhite(drawn, QRect(LabelWidth / 2 - 50, 107, 100, 100)));
    }

    // A failed request is not counted: the batch never finishes, a line answered well still
    // gets its picture, and each failure is told with its line's index.
    void failedRequest_data() {
        // The column "where" picks the server, "failed" lists the line indexes that must fail, and
        // "message" is a part of each failure's text, compared without regard to case.
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("failed");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused by the service") << "service"
                                                << "東京" << QList<int>{1} << "Bad Request";
        QTest::newRow("no connection") << "closed"
                                       << "ABC" << QList<int>{0, 1} << "refused";
        QTest::newRow("certificate not trusted") << "tls"
                                                 << "ABC" << QList<int>{0, 1} << "self-signed";
        QTest::newRow("redirected in a loop") << "loop"
                                              << "ABC" << QList<int>{0, 1} << "redirect";
        QTest::newRow("not a picture") << "text"
                                       << "ABC" << QList<int>{0, 1} << "cannot be read";
        QTest::newRow("in-process, text Code 128 cannot hold") << ""
                                                               << "東京" << QList<int>{1} << "東京";
        // Forty letters need 475 modules, more than the 450 pixels of the label.
        QTest::newRow("in-process, too long for the label")
            << "" << QString(40, QLatin1Char('x')) << QList<int>{1} << "too long";
    }
    void failedRequest() {
        QFETCH(QString, where);
        QFETCH(QString, text);
        QFETCH(QList<int>, failed);
        QFETCH(QString, message);
        // Stays empty for the in-process rows, which is what makes GetBarcodesOnline use the
        // generator.
        QString address;
        if (where == "service")
            address = ServiceAddress();
        else if (where == "tls")
            address = QStringLiteral("https://127.0.0.1:%1").arg(FTlsServer.serverPort());
        else if (where == "closed")
            address = QStringLiteral("http://127.0.0.1:%1").arg(ClosedPort());
        else if (!where.isEmpty())
            address = OddAddress("/" + where);
        auto labels = MakeLabel(
            {{TPrintLabelBarcodeType::QRCode, "fine"}, {TPrintLabelBarcodeType::Code128, text}});
        TOutcome outcome;
        GetBarcodesOnline(*labels, Options(address, outcome), [&outcome] { ++outcome.Finished; });
        // Every request has reported one way or the other; nothing more can come.
        QTRY_COMPARE(outcome.Failures.size() + labels->InternalCount(), 2);
        QCOMPARE(outcome.Finished, 0);
        QCOMPARE(labels->TotalBarcodeCount(), 2);
        // With one failed line the answer count stops at 1, with two at 0. Either way it stays
        // below the total of 2, which is why finish is not called.
        QCOMPARE(labels->InternalCount(), 2 - failed.size());
        QList<int> indexes;
        // Inside the loop, text is the failure's message and hides the barcode text fetched above.
        for (const auto& [index, text] : outcome.Failures) {
            indexes << index;
            QVERIFY2(text.contains(message, Qt::CaseInsensitive), qPrintable(text));
        }
        // Failures arrive in no fixed order, so they are sorted before being compared with the
        // ascending list.
        std::sort(indexes.begin(), indexes.end());
        QCOMPARE(indexes, failed);
        QCOMPARE(bool(labels->GetPrintLabelByIndex(0).BarcodeImage), !failed.contains(0));
        QVERIFY(!labels->GetPrintLabelByIndex(1).BarcodeImage);
    }

    // The completion step on its own: the stream name addresses the line.
    void attachPicture_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("streamName");
        QTest::addColumn<QString>("error");
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // The pixels are never filled, since only the size of 3 x 2 is checked after decoding.
        QImage(3, 2, QImage::Format_RGB32).save(&buffer, "PNG");
        QTest::newRow("picture") << png << "1"
                                 << "";
        // Index 7 does not exist, yet no error is expected: an empty body is accepted whatever the
        // name says.
        QTest::newRow("empty body, any name") << QByteArray() << "7"
                                              << "";
        // The list has two lines, so 2 is the first index past the end.
        QTest::newRow("index past the end") << png << "2"
                                            << "Argument out of range";
        QTest::newRow("negative index") << png << "-1"
                                        << "Argument out of range";
        QTest::newRow("not a number") << png << "x"
                                      << "Argument out of range";
        // These six bytes are a GIF signature with no image after it, so the index is valid but
        // decoding fails.
        QTest::newRow("not a picture") << QByteArray("GIF89a") << "1"
                                       << "cannot be read";
    }
    void attachPicture() {
        QFETCH(QByteArray, body);
        QFETCH(QString, streamName);
        QFETCH(QString, error);
        auto labels = MakeLabel(
            {{TPrintLabelBarcodeType::None, "a"}, {TPrintLabelBarcodeType::Code128, "b"}});
        try {
            AttachBarcodePicture(*labels, body, streamName);
            QVERIFY2(error.isEmpty(), "no exception");
        } catch (const TException& e) {
            // Every message contains the empty string, so the second condition is needed to catch
            // an exception in a row that expects none.
            QVERIFY2(e.Message().contains(error) && !error.isEmpty(), qPrintable(e.Message()));
        }
        const TBarcodeImage picture = labels->GetPrintLabelByIndex(1).BarcodeImage;
        // Only the row with a valid body and index leaves a picture; after an error the line must
        // still be without one.
        QCOMPARE(bool(picture), error.isEmpty() && !body.isEmpty());
        if (picture)
            QCOMPARE(picture->size(), QSize(3, 2));
    }

    // A list tied to a context that goes away early hears nothing more.
    void contextGone() {
        auto labels = MakeLabel({{TPrintLabelBarcodeType::QRCode, "A"}});
        auto context = std::make_unique<QObject>();
        QSignalSpy served(&FService, &TBarcodeServiceServer::Served);
        TOutcome outcome;
        TBarcodeImagesOptions options = Options(ServiceAddress(), outcome);
        options.Context = context.get();
        GetBarcodesOnline(*labels, options, [&outcome] { ++outcome.Finished; });
        // No events have been processed since the call, so the batch is still unanswered. The
        // context goes before the list, so that no answer is delivered to a list already deleted.
        context.reset();
        labels.reset();
        // A later batch on the same service finishing shows the event loop has moved on.
        auto other = MakeLabel({{TPrintLabelBarcodeType::QRCode, "B"}});
        TOutcome otherOutcome;
        GetBarcodesOnline(*other, Options(ServiceAddress(), otherOutcome),
                          [&otherOutcome] { ++otherOutcome.Finished; });
        QTRY_COMPARE(otherOutcome.Finished, 1);
        // The outcome is still alive here, so a late callback from the first batch would be seen
        // as a count or a failure.
        QCOMPARE(outcome.Finished, 0);
        QVERIFY(outcome.Failures.isEmpty());
    }

    // No barcode line, no request and no finish.
    void noBarcodeLine() {
        auto labels = MakeLabel({{TPrintLabelBarcodeType::None, "text"}});
        // Leaves a count behind before the batch starts, so the zero below shows that the counter
        // is reset even when there is nothing to request.
        for (int answer = 0; answer < 5; ++answer)
            labels->CountBarcodeAnswer();
        TOutcome outcome;
        GetBarcodesOnline(*labels, Options(ServiceAddress(), outcome),
                          [&outcome] { ++outcome.Finished; });
        QCOMPARE(labels->TotalBarcodeCount(), 0);
        QCOMPARE(labels->InternalCount(), 0);
        auto other = MakeLabel({{TPrintLabelBarcodeType::QRCode, "B"}});
        GetBarcodesOnline(*other, Options(QString(), outcome), [&outcome] { ++outcome.Finished; });
        // Both batches write to the same outcome, so exactly 1 means that only the one with a
        // barcode finished.
        QTRY_COMPARE(outcome.Finished, 1);
        QCOMPARE(labels->InternalCount(), 0);
    }

    // Offline pictures are made at exactly their box with nothing but black and white in the
    // symbol, so the label drawing copies them unchanged.
    void generatedPicture_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("labelWidth");
        QTest::addColumn<QSize>("size");
        QTest::newRow("Code 128, one character")
            << int(TPrintLabelBarcodeType::Code128) << "7" << 300 << QSize(300, 100);
        // Forty digits fit because Code 128 can pack two into one symbol: 20 * 11 + 35 = 255
        // modules. One symbol per digit would take 475 and not fit a label of 300.
        QTest::newRow("Code 128, digits")
            << int(TPrintLabelBarcodeType::Code128) << "0123456789012345678901234567890123456789"
            << 300 << QSize(300, 100);
        QTest::newRow("Code 128, Latin-1")
            << int(TPrintLabelBarcodeType::Code128) << "Größe 42 ½" << 450 << QSize(450, 100);
        // A QR code's box is 100 x 100 whatever the label width, while a Code 128 picture is as
        // wide as the label.
        QTest::newRow("QR, short")
            << int(TPrintLabelBarcodeType::QRCode) << "A" << 450 << QSize(100, 100);
        QTest::newRow("QR, beyond Latin-1") << int(TPrintLabelBarcodeType::QRCode)
                                            << "Größe 42 € — 東京 — שלום" << 300 << QSize(100, 100);
    }
    void generatedPicture() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(int, labelWidth);
        QFETCH(QSize, size);
        const auto type = TPrintLabelBarcodeType(kind);
        const TBarcodeBox box = BarcodeBoxFor(type, labelWidth);
        const QImage picture = GenerateBarcode(type, text, box);
        QCOMPARE(picture.size(), size);
        QCOMPARE(ReadWithZxing(picture, type), text);
        // zbar drops the high bit of Code 128's extended (FNC4) characters; QR carries ECI.
        if (type == TPrintLabelBarcodeType::QRCode || IsAscii(text))
            QCOMPARE(ReadWithZbar(picture), text);
        // Code 128 keeps its text in the lowest rows, drawn with smooth edges.
        const int symbolRows = type == TPrintLabelBarcodeType::QRCode ? size.height() : 60;
        // Covers rows 0 to 59 of a Code 128 picture and all 100 rows of a QR code. A grey pixel
        // would mean that a module edge does not fall on a pixel edge.
        for (int y = 0; y < symbolRows; ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb pixel = picture.pixel(x, y);
                QVERIFY2(pixel == 0xff000000u || pixel == 0xffffffffu,
                         qPrintable(QStringLiteral("grey at %1,%2").arg(x).arg(y)));
            }
        // The quiet zones: the first and last columns the canvas shows are white.
        QVERIFY(IsWhite(picture, QRect(0, 0, 1, symbolRows)));
        // Uses the box's ShownWidth and not the picture's width, because the right margin has to
        // be white where the label still shows it.
        QVERIFY(IsWhite(picture, QRect(box.ShownWidth - 1, 0, 1, symbolRows)));
    }

    void generatorRefuses_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("labelWidth");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty text")
            << int(TPrintLabelBarcodeType::Code128) << "" << 450 << "A barcode needs a text";
        QTest::newRow("Code 128 beyond Latin-1") << int(TPrintLabelBarcodeType::Code128) << "€"
                                                 << 450 << "Cannot make a Code128 barcode";
        // Thirty letters need 30 * 11 + 35 = 365 modules, more than the 295 pixels named in the
        // message.
        QTest::newRow("Code 128 wider than the label")
            << int(TPrintLabelBarcodeType::Code128) << QString(30, QLatin1Char('x')) << 300
            << "is too long for a Code 128 barcode 295 pixels wide";
        // Even at the lowest error correction 1500 bytes take a QR code of 129 modules a side,
        // which cannot be drawn in 100 pixels.
        QTest::newRow("QR beyond 100 pixels")
            << int(TPrintLabelBarcodeType::QRCode) << QString(1500, QLatin1Char('x')) << 450
            << "too long for a QR code of 100 x 100 pixels";
        QTest::newRow("label without width")
            << int(TPrintLabelBarcodeType::Code128) << "A" << 0 << "has no room for a barcode";
        QTest::newRow("no barcode kind")
            << int(TPrintLabelBarcodeType::None) << "A" << 450 << "Not a barcode kind";
    }
    void generatorRefuses() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(int, labelWidth);
        QFETCH(QString, message);
        const auto type = TPrintLabelBarcodeType(kind);
        try {
            // The box is worked out inside the try as well, so a refusal may come from either
            // function. Another exception type is not caught and fails the test.
            GenerateBarcode(type, text, BarcodeBoxFor(type, labelWidth));
            QFAIL("no exception");
        } catch (const TBarcodeException& e) {
            QVERIFY2(e.Message().contains(message), qPrintable(e.Message()));
        }
    }

private:
    // Has no slash at the end, because BarcodeRequestAddress appends "/barcode.ashx" to it. Valid
    // only once initTestCase has set the port.
    QString ServiceAddress() const { return QStringLiteral("http://127.0.0.1:%1").arg(FPort); }
    // The path must start with a slash. "/loop" gives an address to which the client adds
    // "/barcode.ashx", and that matches the route of the same name.
    QString OddAddress(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(FOddPort).arg(path);
    }

    TBarcodeServiceServer FService;
    quint16 FPort = 0;
    QHttpServer FOddServer;
    quint16 FOddPort = 0;
    // Holds the key and certificate files and removes them when the test object is destroyed.
    QTemporaryDir FFolder;
    QSslServer FTlsServer;
};

// The .moc file is included below because a Q_OBJECT class defined in a .cpp file needs its
// generated code in the same translation unit.
QTEST_MAIN(TTestBarcodeImages)
#include "test_barcode_images.moc"

// stikora-barcode-service as a program: its command line, its listening line and a picture
// fetched from it.

#include "barcode_readers.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

// Each test starts its own process from the path in STIKORA_BARCODE_SERVICE, a macro the build has
// to define.
class TTestBarcodeServiceProgram : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void servesPictures() {
        QProcess service;
        // With port 0 the system picks a free port, so the number has to be read from the line the
        // program prints.
        service.start(QStringLiteral(STIKORA_BARCODE_SERVICE), {"--port", "0"});
        QVERIFY(service.waitForStarted());
        // canReadLine is true only once a whole line has arrived, so readLine below cannot return
        // half an address.
        QTRY_VERIFY_WITH_TIMEOUT(service.canReadLine(), 30000);
        const QString line = QString::fromUtf8(service.readLine()).trimmed();
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("^listening on 127\\.0\\.0\\.1:(\\d+)$")).match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(match.captured(1));

        QNetworkAccessManager manager;
        // Returns the reply once it is finished, or unfinished after 30 seconds. The manager is
        // declared first and so outlives the replies.
        const auto get = [&](const QString& target) {
            std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(base + target))));
            QSignalSpy finished(reply.get(), &QNetworkReply::finished);
            // Waiting for a signal that has already been sent would use up the whole timeout.
            if (!reply->isFinished())
                finished.wait(30000);
            return reply;
        };
        const auto qr = get("/barcode.ashx?data=Rose%27s%20Garden&code=QRCode&eclevel=L"
                            "&download=true");
        QCOMPARE(qr->error(), QNetworkReply::NoError);
        QCOMPARE(qr->header(QNetworkRequest::ContentTypeHeader).toString(), "image/png");
        const QImage picture = QImage::fromData(qr->readAll());
        QCOMPARE(picture.size(), QSize(100, 100));
        QCOMPARE(ReadWithZxing(picture, TPrintLabelBarcodeType::QRCode), "Rose's Garden");

        // %2B must come back as a plus sign, and the given width and height replace the default
        // size.
        const auto sized = get("/barcode.ashx?data=A%2B1&code=Code128&width=333&height=80");
        const QImage code128 = QImage::fromData(sized->readAll());
        QCOMPARE(code128.size(), QSize(333, 80));
        QCOMPARE(ReadWithZbar(code128), "A+1");

        const auto unknown = get("/barcode.ashx?data=A&code=EAN13");
        QCOMPARE(unknown->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 400);
        const auto elsewhere = get("/other");
        QCOMPARE(elsewhere->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);

        // One line per request: its status and target.
        QByteArray log;
        // Each read empties the pipe, so the pieces are collected until four lines are there, one
        // per request. The listening line was already taken by readLine above.
        QTRY_VERIFY((log += service.readAllStandardOutput()).count('\n') >= 4);
        QVERIFY(log.contains("200 /barcode.ashx?data=Rose%27s%20Garden&code=QRCode"));
        QVERIFY(log.contains("404 /other"));
        service.terminate();
        QVERIFY(service.waitForFinished(30000));
    }

    void refusesBadArguments_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("port not a number") << QStringList{"--port", "x"} << "Not a port number";
        // A port has 16 bits, so 65535 is the highest.
        QTest::newRow("port too large") << QStringList{"--port", "70000"} << "Not a port number";
        QTest::newRow("stray argument") << QStringList{"extra"} << "Unexpected argument";
    }
    void refusesBadArguments() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QProcess service;
        service.start(QStringLiteral(STIKORA_BARCODE_SERVICE), arguments);
        // The program has to end by itself: one that went on to listen would run into this
        // timeout.
        QVERIFY(service.waitForFinished(30000));
        QCOMPARE(service.exitCode(), 1);
        QVERIFY(QString::fromUtf8(service.readAllStandardError()).contains(message));
    }
};

QTEST_MAIN(TTestBarcodeServiceProgram)
#include "test_barcode_service_program.moc"

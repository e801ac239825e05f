// stikora-barcode-service: Code 128 and QR pictures at /barcode.ashx over HTTP on 127.0.0.1,
// the same pictures the application makes in-process, for tests and for sites that want
// their own service.

#include "barcode_service_server.h"
#include "data/exception.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    // The pictures carry text, which needs fonts, not a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("stikora-barcode-service"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Barcode pictures over HTTP on 127.0.0.1: GET "
        "/barcode.ashx?data=TEXT&code=Code128|QRCode[&width=N][&height=N] answers a PNG."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this text."));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("TCP port on 127.0.0.1; 0 picks a free one "
                                                 "(default 8090)."),
                                  QStringLiteral("N"), QStringLiteral("8090"));
    const QCommandLineOption quiet(QStringLiteral("quiet"),
                                   QStringLiteral("Do not print a line per request."));
    parser.addOptions({help, port, quiet});
    if (!parser.parse(app.arguments())) {
        err << parser.errorText() << "\n" << parser.helpText();
        return 1;
    }
    if (parser.isSet(help)) {
        out << parser.helpText();
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        err << "Unexpected argument: " << parser.positionalArguments().first() << "\n";
        return 1;
    }
    bool portOk = false;
    const uint portNumber = parser.value(port).toUInt(&portOk);
    if (!portOk || portNumber > 65535) {
        err << "Not a port number: " << parser.value(port) << "\n";
        return 1;
    }
    try {
        TBarcodeServiceServer server;
        if (!parser.isSet(quiet))
            QObject::connect(&server, &TBarcodeServiceServer::Served, &app,
                             [&out](const QByteArray& target, int status) {
                                 out << status << ' ' << QString::fromLatin1(target) << Qt::endl;
                             });
        out << "listening on 127.0.0.1:" << server.Listen(quint16(portNumber)) << Qt::endl;
        return app.exec();
    } catch (const TException& e) {
        err << e.Message() << "\n";
        return 1;
    }
}

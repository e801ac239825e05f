// stikora-barcode-service: Code 128 and QR pictures at /barcode.ashx over HTTP on 127.0.0.1,
// the same pictures the application makes in-process, for tests and for sites that want
// their own service.

#include "barcode_service_server.h"
#include "headless_gui.h"
#include "option_values.h"
#include "tool_command_line.h"

#include "base/exception.h"

#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    // The pictures carry text, which needs fonts, not a display.
    UseOffscreenUnlessChosen();
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("stikora-barcode-service"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    TToolCommandLine commandLine(QStringLiteral(
        "Barcode pictures over HTTP on 127.0.0.1: GET "
        "/barcode.ashx?data=TEXT&code=Code128|QRCode[&width=N][&height=N] answers a PNG."));
    const QCommandLineOption port = PortOption(8090);
    const QCommandLineOption quiet(QStringLiteral("quiet"),
                                   QStringLiteral("Do not print a line per request."));
    commandLine.AddOption(port);
    commandLine.AddOption(quiet);
    if (const std::optional<int> end = commandLine.Parse(QCoreApplication::arguments()))
        return *end;
    const QCommandLineParser& parser = commandLine.Parser();
    try {
        const quint16 portNumber = PortNumber(parser.value(port));
        TBarcodeServiceServer server;
        if (!parser.isSet(quiet))
            QObject::connect(&server, &TBarcodeServiceServer::Served, &app,
                             [&out](const QByteArray& target, int status) {
                                 out << status << ' ' << QString::fromLatin1(target) << Qt::endl;
                             });
        out << "listening on 127.0.0.1:" << server.Listen(portNumber) << Qt::endl;
        return QGuiApplication::exec();
    } catch (const TException& e) {
        err << e.Message() << "\n";
        return 1;
    }
}

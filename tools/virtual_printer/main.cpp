// stikora-virtual-printer: a printer that people and tests can print to. It reads
// ESC/POS, TSPL and CPCL from TCP (or from a captured file) and writes each printed label
// as a PNG plus one line of JSON per job.

#include "job_log.h"
#include "printer_stream_decoder.h"
#include "virtual_printer_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <optional>

namespace {

int DecodeFile(const QString& path, int dotsPerMm, TJobLog& log, QTextStream& out) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TJobLogException(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    TPrinterStreamDecoder decoder;
    decoder.SetDotsPerMm(dotsPerMm);
    decoder.Feed(file.readAll());
    decoder.Finish();
    for (const TPrinterJob& job : decoder.TakeJobs()) {
        const int number = log.Write(job);
        out << TJobLog::Summary(job, number,
                                job.HasPicture() ? TJobLog::PictureFileName(number) : QString())
            << Qt::endl;
    }
    return 0;
}

// A time of 0 ms or more; nothing, with a message on Err, for anything else.
std::optional<int> Milliseconds(const QString& text, QTextStream& err) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0) {
        err << "Not a time in milliseconds: " << text << "\n";
        return std::nullopt;
    }
    return value;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("stikora-virtual-printer"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A printer to print to: reads ESC/POS, TSPL and CPCL from TCP (or from a "
                       "captured file) and writes each label as label-NNNN.png plus one line of "
                       "JSON per job in jobs.jsonl."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this text."));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("TCP port to listen on; 0 picks a free one "
                                                 "(default 9100)."),
                                  QStringLiteral("N"), QStringLiteral("9100"));
    const QCommandLineOption host(QStringLiteral("host"),
                                  QStringLiteral("Address to listen on (default 127.0.0.1)."),
                                  QStringLiteral("HOST"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption outDir(QStringLiteral("out"),
                                    QStringLiteral("Folder for the pictures and jobs.jsonl "
                                                   "(default: the current folder)."),
                                    QStringLiteral("DIR"), QStringLiteral("."));
    const QCommandLineOption statusByte(QStringLiteral("status-byte"),
                                        QStringLiteral("Answer one byte (0x00) after each job."));
    const QCommandLineOption pause(QStringLiteral("pause-ms"),
                                   QStringLiteral("Quiet time that ends an open ESC/POS job, which "
                                                  "has no closing command; 0 waits for the next "
                                                  "ESC @ or the end of the connection (default "
                                                  "300)."),
                                   QStringLiteral("MS"), QStringLiteral("300"));
    const QCommandLineOption idle(
        QStringLiteral("idle-ms"),
        QStringLiteral("Quiet time after which a connection is closed, so that a stuck sender "
                       "does not keep the printer from the next one; 0 never closes it (default "
                       "30000)."),
        QStringLiteral("MS"), QStringLiteral("30000"));
    const QCommandLineOption decode(QStringLiteral("decode"),
                                    QStringLiteral("Decode a captured stream from FILE instead of "
                                                   "listening, then exit."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption dotsPerMm(
        QStringLiteral("dots-per-mm"),
        QStringLiteral("Dots per mm of the labels, for TSPL's SIZE on the label canvas: 8 at 203 "
                       "dpi, 12 at 300 dpi (default 8)."),
        QStringLiteral("N"), QStringLiteral("8"));
    const QCommandLineOption state(
        QStringLiteral("state"),
        QStringLiteral("What the printer answers to status queries (ESC/POS DLE EOT 1-4, TSPL "
                       "ESC ! ?) sent between jobs: ready, paper-out, cover-open or paper-jam "
                       "(default ready)."),
        QStringLiteral("STATE"), QStringLiteral("ready"));
    parser.addOptions(
        {help, port, host, outDir, statusByte, pause, idle, decode, dotsPerMm, state});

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

    try {
        bool dotsOk = false;
        const int dots = parser.value(dotsPerMm).toInt(&dotsOk);
        if (!dotsOk || dots < 1 || dots > 48) {
            err << "Not a number of dots per mm from 1 to 48: " << parser.value(dotsPerMm) << "\n";
            return 1;
        }
        TJobLog log(parser.value(outDir));
        if (parser.isSet(decode))
            return DecodeFile(parser.value(decode), dots, log, out);

        bool portOk = false;
        const uint portNumber = parser.value(port).toUInt(&portOk);
        if (!portOk || portNumber > 65535) {
            err << "Not a port number: " << parser.value(port) << "\n";
            return 1;
        }
        const QHostAddress address(parser.value(host));
        if (address.isNull()) {
            err << "Not an IP address: " << parser.value(host) << "\n";
            return 1;
        }
        const std::optional<int> pauseMs = Milliseconds(parser.value(pause), err);
        const std::optional<int> idleMs = Milliseconds(parser.value(idle), err);
        if (!pauseMs || !idleMs)
            return 1;
        const std::optional<TVirtualState> printerState = VirtualStateNamed(parser.value(state));
        if (!printerState) {
            err << "Not a printer state (ready, paper-out, cover-open, paper-jam): "
                << parser.value(state) << "\n";
            return 1;
        }

        TVirtualPrinterServer server(
            log, out, err, {parser.isSet(statusByte), *pauseMs, *idleMs, dots, *printerState});
        QString error;
        if (!server.Listen(address, quint16(portNumber), &error)) {
            err << "Cannot listen on " << address.toString() << ":" << portNumber << ": " << error
                << "\n";
            return 1;
        }
        out << "listening on " << address.toString() << ":" << server.Port() << Qt::endl;
        return app.exec();
    } catch (const TException& e) {
        err << e.Message() << "\n";
        return 1;
    }
}

// stikora-virtual-printer: a printer that people and tests can print to. It reads
// ESC/POS, TSPL and CPCL from TCP (or from a captured file) and writes each printed label
// as a PNG plus one line of JSON per job.

#include "job_log.h"
#include "printer_stream_decoder.h"
#include "virtual_printer_server.h"

#include "option_values.h"
#include "tool_command_line.h"

#include "base/file_contents.h"

#include <QCoreApplication>
#include <QTextStream>
#include <optional>

namespace {

// These bounds serve both the option texts and the checks further down, so the help and the
// accepted range cannot drift apart.
constexpr int MinBaud = 1200;
constexpr int MaxBaud = 10000000;
constexpr int MaxSpeed = 1000;

// Runs a whole capture through one decoder, with no server and no event loop. Questions found in
// the capture get no answer, because TakeQuestions is not called. The exit code is 0 even when
// jobs carry problems: those are told per job, not by the exit code.
int DecodeFile(const QString& path, int dotsPerMm, TJobLog& log, QTextStream& out) {
    TPrinterStreamDecoder decoder;
    // Has to come before Feed: a TSPL decoder is given the density at the moment its job begins.
    decoder.SetDotsPerMm(dotsPerMm);
    decoder.Feed(FileContents(path));
    // Ends the job still open. An ESC/POS job has no closing command, so without this call the
    // last one would be missing from TakeJobs.
    decoder.Finish();
    for (const TPrinterJob& job : decoder.TakeJobs()) {
        // Write comes first because the number it returns names the picture file that the summary
        // line mentions.
        const int number = log.Write(job);
        out << TJobLog::Summary(job, number,
                                job.HasPicture() ? TJobLog::PictureFileName(number) : QString())
            << Qt::endl;
    }
    return 0;
}

} // namespace

// Parses the options, checks them, then either decodes a file or listens. The exit code is the one
// Parse gives, 0 after a decoded file, 1 after a refused value or a failed listen, and otherwise
// what the event loop returns.
int main(int argc, char* argv[]) {
    // Has to exist before arguments() is read and before the event loop starts.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("stikora-virtual-printer"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    TToolCommandLine commandLine(
        QStringLiteral("A printer to print to: reads ESC/POS, TSPL and CPCL from TCP (or from a "
                       "captured file) and writes each label as label-NNNN.png plus one line of "
                       "JSON per job in jobs.jsonl."));
    const QCommandLineOption port = PortOption(9100);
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
                                                  "has no closing command, 0 or more; 0 waits for "
                                                  "the next ESC @ or the end of the connection "
                                                  "(default 300)."),
                                   QStringLiteral("MS"), QStringLiteral("300"));
    const QCommandLineOption idle(
        QStringLiteral("idle-ms"),
        QStringLiteral("Quiet time after which a connection is closed, so that a stuck sender "
                       "does not keep the printer from the next one, 0 or more; 0 never closes "
                       "it (default 30000)."),
        QStringLiteral("MS"), QStringLiteral("30000"));
    const QCommandLineOption decode(QStringLiteral("decode"),
                                    QStringLiteral("Decode a captured stream from FILE instead of "
                                                   "listening, then exit."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption dotsPerMm(
        QStringLiteral("dots-per-mm"),
        QStringLiteral("Dots per mm of the labels, 1 to 48, for TSPL's SIZE on the label canvas: "
                       "8 at 203 dpi, 12 at 300 dpi (default 8)."),
        QStringLiteral("N"), QStringLiteral("8"));
    const QCommandLineOption state(
        QStringLiteral("state"),
        QStringLiteral("What the printer answers to status queries (ESC/POS DLE EOT 1-4, TSPL "
                       "ESC ! ?) sent between jobs: ready, paper-out, cover-open or paper-jam "
                       "(default ready)."),
        QStringLiteral("STATE"), QStringLiteral("ready"));
    const QCommandLineOption baud(
        QStringLiteral("baud"),
        QStringLiteral("Read no faster than N bits per second, %1, 10 bits a byte, as over a "
                       "serial link (Bluetooth: about 115200); the sender's writes then take "
                       "that time (default: no limit).")
            .arg(WholeNumberRange(MinBaud, MaxBaud)),
        QStringLiteral("N"));
    // This option and the three after it have no default value: isSet is what tells "not given"
    // from a number.
    const QCommandLineOption speed(
        QStringLiteral("speed"),
        QStringLiteral("Print MM_PER_S mm of label a second, %1: a label takes its length "
                       "(printed dots / --dots-per-mm) divided by the speed to leave the head, "
                       "one after another; completion questions wait for it (default: no "
                       "limit).")
            .arg(WholeNumberRange(1, MaxSpeed)),
        QStringLiteral("MM_PER_S"));
    const QCommandLineOption dropAfter(
        QStringLiteral("drop-after-bytes"),
        QStringLiteral("Break the connection once K bytes (%1) have been received since the "
                       "start, as a link that fails in the middle of a job; the job cut short "
                       "is not printed. Once only: later connections work.")
            .arg(WholeNumberRange(1)),
        QStringLiteral("K"));
    const QCommandLineOption paperOutAfter(
        QStringLiteral("paper-out-after"),
        QStringLiteral("Run out of paper after N labels (%1): status queries then answer paper "
                       "out, later jobs are not printed and the completion questions after "
                       "them are not answered.")
            .arg(WholeNumberRange(0)),
        QStringLiteral("N"));
    const QCommandLineOption answerNone(
        QStringLiteral("answer-none"),
        QStringLiteral("Never answer anything: no status or completion answers, no "
                       "--status-byte (a printer that does not talk back)."));
    // The parser knows only the options in this list, so a new option has to be added here as well
    // as declared. The list holds copies; the locals still work as keys for isSet and value
    // because options are looked up by name.
    for (const QCommandLineOption& option :
         {port, host, outDir, statusByte, pause, idle, decode, dotsPerMm, state, baud, speed,
          dropAfter, paperOutAfter, answerNone})
        commandLine.AddOption(option);
    // The test is whether there is a value at all, not whether it is 0, so an exit code of 0 ends
    // the run here too.
    if (const std::optional<int> end = commandLine.Parse(QCoreApplication::arguments()))
        return *end;
    // A reference into commandLine, which has to stay alive as long as the parser is used.
    const QCommandLineParser& parser = commandLine.Parser();

    try {
        // Checked ahead of the --decode branch because both ways of running need it: 1 and 48
        // pass, 0 and 49 are refused.
        const std::optional<qint64> dots = WholeNumberIn(parser.value(dotsPerMm), 1, 48);
        if (!dots)
            throw TException(QStringLiteral("Not a number of dots per mm from 1 to 48: %1")
                                 .arg(parser.value(dotsPerMm)));
        // Shared by both ways of running. It is declared before the server, so it is destroyed
        // after it.
        TJobLog log(parser.value(outDir));
        // Returns before the port, host, timing and state options are read, so their values are
        // neither used nor checked when decoding a file.
        if (parser.isSet(decode))
            return DecodeFile(parser.value(decode), int(*dots), log, out);

        const quint16 portNumber = PortNumber(parser.value(port));
        // QHostAddress only parses numeric addresses and looks up no names: "localhost" leaves it
        // null and is refused below.
        const QHostAddress address(parser.value(host));
        if (address.isNull())
            throw TException(QStringLiteral("Not an IP address: %1").arg(parser.value(host)));
        const int pauseMs = Milliseconds(parser.value(pause));
        const int idleMs = Milliseconds(parser.value(idle));
        const std::optional<TVirtualState> printerState = VirtualStateNamed(parser.value(state));
        if (!printerState)
            throw TException(
                QStringLiteral("Not a printer state (ready, paper-out, cover-open, paper-jam): %1")
                    .arg(parser.value(state)));

        // The values go in by position. pauseMs and idleMs are both int, so swapping them would
        // still compile.
        TVirtualPrinterServer::TOptions options{parser.isSet(statusByte), pauseMs, idleMs,
                                                int(*dots), *printerState};
        // The limits are filled in only when given; an option left out keeps the default that
        // TOptions has for it. Passing names().first() saves writing the option's name a second
        // time.
        if (parser.isSet(baud))
            options.Baud = WholeNumberOption(parser, baud.names().first(), MinBaud, MaxBaud);
        if (parser.isSet(speed))
            options.SpeedMmPerSecond =
                WholeNumberOption(parser, speed.names().first(), 1, MaxSpeed);
        if (parser.isSet(dropAfter))
            options.DropAfterBytes = WholeNumberOption(parser, dropAfter.names().first(), 1);
        // The lowest value is 0 here, not 1 as for --drop-after-bytes: a printer may be out of
        // paper from its first label.
        if (parser.isSet(paperOutAfter))
            options.PaperOutAfter = WholeNumberOption(parser, paperOutAfter.names().first(), 0);
        options.AnswerNone = parser.isSet(answerNone);
        // Made only after all the options are set. It lives in this block, so it stays alive while
        // exec() runs below.
        TVirtualPrinterServer server(log, out, err, options);
        QString error;
        if (!server.Listen(address, portNumber, &error)) {
            err << "Cannot listen on " << address.toString() << ":" << portNumber << ": " << error
                << "\n";
            return 1;
        }
        // Shows the port the server reports, not the number asked for. Qt::endl flushes, so a
        // program reading this output through a pipe sees the line while the event loop is still
        // running.
        out << "listening on " << address.toString() << ":" << server.Port() << Qt::endl;
        return QCoreApplication::exec();
    } catch (const TException& e) {
        // No flush is needed: err writes out its buffer when it is destroyed on return.
        err << e.Message() << "\n";
        return 1;
    }
}

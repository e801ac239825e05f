// stikora-backoffice: the reference back-office web service for the demo and the tests.
// Items and templates live in a SQLite file that is created with demo data on first start.

#include "backoffice_exception.h"
#include "backoffice_server.h"

#include "option_values.h"
#include "tool_command_line.h"

#include <QCoreApplication>
#include <QTextStream>
#include <limits>

// Declares the options, checks their values, and only then constructs the server and enters the
// event loop. A TException thrown on the way ends the program with its message on stderr and exit
// code 1.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("stikora-backoffice"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    TToolCommandLine commandLine(QStringLiteral(
        "The reference back-office: item search (GET /GetData), template download "
        "(GET /GetTemplates) and publishing (POST /PutTemplates) over a SQLite file, on "
        "127.0.0.1 only."));
    const QCommandLineOption port = PortOption(8080);
    const QCommandLineOption db(QStringLiteral("db"),
                                QStringLiteral("SQLite file of items and templates, created with "
                                               "demo data when new (default "
                                               "stikora-backoffice.db in the current folder)."),
                                QStringLiteral("FILE"), QStringLiteral("stikora-backoffice.db"));
    const QCommandLineOption user(QStringLiteral("user"),
                                  QStringLiteral("Ask every request for HTTP Basic credentials "
                                                 "with this user name (needs --password)."),
                                  QStringLiteral("USER"));
    const QCommandLineOption password(QStringLiteral("password"),
                                      QStringLiteral("The password that goes with --user."),
                                      QStringLiteral("PASSWORD"));
    // A default-constructed TOptions supplies both the numbers in the help texts and the values
    // used when an option is left out, so the two cannot drift apart.
    const TBackOfficeServer::TOptions defaults;
    const QCommandLineOption idle(
        QStringLiteral("idle-ms"),
        QStringLiteral("Quiet time after which a connection is closed, 0 or more; 0 never "
                       "closes it (default %1).")
            .arg(defaults.IdleMs),
        QStringLiteral("MS"), QString::number(defaults.IdleMs));
    const QCommandLineOption request(
        QStringLiteral("request-ms"),
        QStringLiteral("Time a request may take to arrive whole, headers and body, from its "
                       "first byte, 0 or more; a later one is answered 408 and its connection "
                       "closed; 0 waits for ever (default %1).")
            .arg(defaults.RequestMs),
        QStringLiteral("MS"), QString::number(defaults.RequestMs));
    const QCommandLineOption maxConnections(
        QStringLiteral("max-connections"),
        QStringLiteral("Connections served at once, 1 or more; further clients wait until one "
                       "closes (default %1).")
            .arg(defaults.MaxConnections),
        QStringLiteral("N"), QString::number(defaults.MaxConnections));
    // An option must be in this list to be recognised; one that is only declared above would be
    // refused on the command line.
    for (const QCommandLineOption& option :
         {port, db, user, password, idle, request, maxConnections})
        commandLine.AddOption(option);
    // A value here means the run is already over, and it is the exit code. Returning now keeps
    // such a run from creating a database file or opening a port.
    if (const std::optional<int> end = commandLine.Parse(QCoreApplication::arguments()))
        return *end;
    const QCommandLineParser& parser = commandLine.Parser();

    try {
        const quint16 portNumber = PortNumber(parser.value(port));
        TBackOfficeServer::TOptions options;
        options.IdleMs = Milliseconds(parser.value(idle));
        options.RequestMs = Milliseconds(parser.value(request));
        // The upper bound makes the cast to int below lossless, and the lower one refuses "0",
        // which would leave no connection to serve anyone.
        if (const std::optional<qint64> most =
                WholeNumberIn(parser.value(maxConnections), 1, std::numeric_limits<int>::max()))
            options.MaxConnections = int(*most);
        else
            throw TException(QStringLiteral("Not a number of connections: %1")
                                 .arg(parser.value(maxConnections)));
        // Giving just one of the two stops the start, so a forgotten --password cannot end in a
        // server that runs without asking for credentials.
        if (parser.isSet(user) != parser.isSet(password))
            throw TException(QStringLiteral("--user and --password go together"));
        // isSet tells an option given with an empty value from one not given at all: the first is
        // refused below, the second leaves User and Password at their defaults.
        if (parser.isSet(user)) {
            options.User = parser.value(user);
            options.Password = parser.value(password);
            if (options.User.isEmpty() || options.Password.isEmpty())
                throw TException(QStringLiteral("--user and --password must not be empty"));
        }

        // The server is local to this block, and exec() runs inside the same block, so it lives
        // exactly as long as the event loop needs it.
        TBackOfficeServer server(parser.value(db), options);
        // Must stay after the constructor, which takes the password from these options. From here
        // on main no longer needs its own copy.
        options.Password.clear();
        const quint16 listening = server.Listen(portNumber);
        // Printed only once Listen has returned, with the port it reports. Qt::endl flushes, so a
        // program reading this output through a pipe sees the line at once.
        out << "listening on 127.0.0.1:" << listening << Qt::endl;
        if (server.DatabaseWasCreated())
            out << "created " << parser.value(db) << " with the demo items and templates"
                << Qt::endl;
        return QCoreApplication::exec();
    } catch (const TException& e) {
        // No flush is needed here: the stream writes out its buffer when it is destroyed on
        // leaving main.
        err << e.Message() << "\n";
        return 1;
    }
}

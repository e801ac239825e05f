// stikora-backoffice: the reference back-office web service for the demo and the tests.
// Items and templates live in a SQLite file that is created with demo data on first start.

#include "backoffice_exception.h"
#include "backoffice_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("stikora-backoffice"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The reference back-office: item search (GET /GetData), template download "
        "(GET /GetTemplates) and publishing (POST /PutTemplates) over a SQLite file, on "
        "127.0.0.1 only."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this text."));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("TCP port on 127.0.0.1; 0 picks a free one "
                                                 "(default 8080)."),
                                  QStringLiteral("N"), QStringLiteral("8080"));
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
    const TBackOfficeServer::TOptions defaults;
    const QCommandLineOption idle(
        QStringLiteral("idle-ms"),
        QStringLiteral("Quiet time after which a connection is closed; 0 never closes it "
                       "(default %1).")
            .arg(defaults.IdleMs),
        QStringLiteral("MS"), QString::number(defaults.IdleMs));
    const QCommandLineOption maxConnections(
        QStringLiteral("max-connections"),
        QStringLiteral("Connections served at once; further clients wait until one closes "
                       "(default %1).")
            .arg(defaults.MaxConnections),
        QStringLiteral("N"), QString::number(defaults.MaxConnections));
    parser.addOptions({help, port, db, user, password, idle, maxConnections});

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
    TBackOfficeServer::TOptions options;
    bool idleOk = false;
    options.IdleMs = parser.value(idle).toInt(&idleOk);
    if (!idleOk || options.IdleMs < 0) {
        err << "Not a time in milliseconds: " << parser.value(idle) << "\n";
        return 1;
    }
    bool maxOk = false;
    options.MaxConnections = parser.value(maxConnections).toInt(&maxOk);
    if (!maxOk || options.MaxConnections < 1) {
        err << "Not a number of connections: " << parser.value(maxConnections) << "\n";
        return 1;
    }
    if (parser.isSet(user) != parser.isSet(password)) {
        err << "--user and --password go together\n";
        return 1;
    }
    if (parser.isSet(user)) {
        options.User = parser.value(user);
        options.Password = parser.value(password);
        if (options.User.isEmpty() || options.Password.isEmpty()) {
            err << "--user and --password must not be empty\n";
            return 1;
        }
    }

    try {
        TBackOfficeServer server(parser.value(db), options);
        options.Password.clear();
        const quint16 listening = server.Listen(quint16(portNumber));
        out << "listening on 127.0.0.1:" << listening << Qt::endl;
        if (server.DatabaseWasCreated())
            out << "created " << parser.value(db) << " with the demo items and templates"
                << Qt::endl;
        return app.exec();
    } catch (const TException& e) {
        err << e.Message() << "\n";
        return 1;
    }
}

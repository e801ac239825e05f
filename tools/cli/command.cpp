#include "command.h"

#include "data/exception.h"
#include "service/rest_module.h"

#include <QFile>
#include <QTextStream>
#include <cstdio>

TCommand::TCommand(const QString& name, const QString& description) : FName(name) {
    FParser.setApplicationDescription(description);
    FParser.addHelpOption();
}

bool TCommand::Parse(const QStringList& arguments, int& exitCode) {
    if (!FParser.parse(QStringList{QStringLiteral("stikora-cli ") + FName} + arguments)) {
        QTextStream(stderr) << FParser.errorText() << "\n";
        exitCode = 1;
        return false;
    }
    if (FParser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << FParser.helpText();
        exitCode = 0;
        return false;
    }
    return true;
}

QString Required(QCommandLineParser& parser, const QString& option) {
    const QString value = parser.value(option);
    if (value.isEmpty())
        throw TException(QStringLiteral("--%1 is required").arg(option));
    return value;
}

int ToInt(const QString& text, const QString& option) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        throw TException(QStringLiteral("--%1: '%2' is not a whole number").arg(option, text));
    return value;
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TException(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

void WriteStandardOutput(const QByteArray& bytes) {
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush())
        throw TException(QStringLiteral("Cannot write to standard output"));
}

static const char* const PasswordVariable = "STIKORA_PASSWORD";

void AddServiceOptions(QCommandLineParser& p) {
    p.addOption({QStringLiteral("url"),
                 QStringLiteral("The back-office address: host[:port][/path], or https://..."),
                 QStringLiteral("address")});
    p.addOption({QStringLiteral("user"),
                 QStringLiteral("User name, when the back-office asks for one; the password is "
                                "read from the environment variable STIKORA_PASSWORD."),
                 QStringLiteral("name")});
}

TServiceSettings ServiceSettings(QCommandLineParser& p) {
    TServiceSettings settings;
    settings.URL = Required(p, QStringLiteral("url"));
    settings.StoredProcedureName = QStringLiteral("GetItems");
    settings.StoredProcedureParamName = QStringLiteral("Search");
    settings.Username = p.value(QStringLiteral("user"));
    settings.Password = qEnvironmentVariable(PasswordVariable);
    return settings;
}

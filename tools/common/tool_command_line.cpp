/*
 * Wraps Qt's command line parser so that a bad command line comes back as an exit status instead
 * of ending the process. Options and positionals are declared first, then Parse judges the
 * arguments.
 */
#include "tool_command_line.h"

#include <QTextStream>
#include <cstdio>

TToolCommandLine::TToolCommandLine(const QString& description)
    : FHelp(QStringList{QStringLiteral("h"), QStringLiteral("help")},
            QStringLiteral("Show this text.")) {
    FParser.setApplicationDescription(description);
    FParser.addOption(FHelp);
}

void TToolCommandLine::AddOption(const QCommandLineOption& option) {
    FParser.addOption(option);
}

void TToolCommandLine::AddPositional(const QString& name, const QString& description,
                                     const QString& syntax) {
    FParser.addPositionalArgument(name, description, syntax);
    // Parse lets positional arguments through once this is set.
    FTakesPositional = true;
}

std::optional<int> TToolCommandLine::Parse(const QStringList& arguments) {
    QTextStream err(stderr);
    // Errors are judged before help, so an unknown option beside --help still gives 1.
    if (!FParser.parse(arguments)) {
        err << FParser.errorText() << "\n";
        return 1;
    }
    if (FParser.isSet(FHelp)) {
        QTextStream(stdout) << FParser.helpText();
        return 0;
    }
    // Qt's parser accepts stray positionals, so they are refused here.
    if (!FTakesPositional && !FParser.positionalArguments().isEmpty()) {
        err << "Unexpected argument: " << FParser.positionalArguments().first() << "\n";
        return 1;
    }
    return std::nullopt;
}

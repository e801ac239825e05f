#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <optional>

// The command line of a tool (or of one command of stikora-cli): --help prints the text
// and ends with 0; an unknown option, a missing value or a stray argument is reported in
// one line on standard error and ends with 1, the same way in every program.
class TToolCommandLine {
public:
    explicit TToolCommandLine(const QString& description);

    QCommandLineParser& Parser() { return FParser; }
    void AddOption(const QCommandLineOption& option);
    // Arguments after the options; a program that declares none refuses any.
    void AddPositional(const QString& name, const QString& description,
                       const QString& syntax = QString());

    // `arguments` starts with the program. Nothing when the program goes on; else the
    // status to end with.
    std::optional<int> Parse(const QStringList& arguments);

private:
    QCommandLineParser FParser;
    QCommandLineOption FHelp;
    bool FTakesPositional = false;
};

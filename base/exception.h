#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// Base of every failure Stikora raises. The message is what the user is shown.
class TException : public std::exception {
public:
    explicit TException(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}

    const QString& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// The text a user is shown for a failure: a TException's message, else what() as UTF-8.
QString ExceptionMessage(const std::exception& error);

// Inside a catch handler: the error being handled, as a TException. Anything that is
// not a std::exception becomes "Unknown error".
TException CaughtException();

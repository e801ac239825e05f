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

// Raised by record sets: closed set, wrong state, unknown field, bad value.
class TDataSetException : public TException {
public:
    using TException::TException;
};

// Raised when a filter text does not parse or names an unknown field.
class TFilterException : public TDataSetException {
public:
    using TDataSetException::TDataSetException;
};

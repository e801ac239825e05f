/*
 * Turns a caught error into text for the user or into a TException.
 */
#include "exception.h"

QString ExceptionMessage(const std::exception& error) {
    if (const auto* own = dynamic_cast<const TException*>(&error))
        return own->Message();
    return QString::fromUtf8(error.what());
}

TException CaughtException() {
    try {
        // Rethrows the error being handled to sort it by type; with none in flight this ends in
        // std::terminate.
        throw;
    } catch (const TException& error) {
        return error;
    } catch (const std::exception& error) {
        return TException(ExceptionMessage(error));
    } catch (...) {
        return TException(QStringLiteral("Unknown error"));
    }
}

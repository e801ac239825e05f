/*
 * Reads a file into memory in one go, turning a failed open into a TException.
 */
#include "file_contents.h"

#include "base/exception.h"

#include <QFile>

QByteArray FileContents(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TException(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

#pragma once

#include <QByteArray>
#include <QString>

// The whole file. Throws TException "Cannot read <path>: <reason>" when it cannot be opened.
QByteArray FileContents(const QString& path);

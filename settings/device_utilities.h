#pragma once

#include "base/trimmed_text.h"

#include <QByteArray>
#include <QImage>
#include <QRgb>
#include <QString>
#include <QStringList>

// Small routines shared by the theme, the template dialogs and the settings.

// The platform's dark-mode query: true when the desktop shows dark windows. False
// without a GUI application (the command-line tools, tests without a platform).
bool IsDarkTheme();

// 0xFF000000 for a light colour (red + green + blue above 384), else 0xFF303030.
QRgb GetContrastColor(QRgb color);

// The picture as PNG. Throws TException for a null picture.
QByteArray BitmapToBytes(const QImage& bitmap);

// The texts joined with ",".
QString JoinCommaSeparated(const QStringList& values);

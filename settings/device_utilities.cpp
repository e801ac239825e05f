/*
 * Helpers without shared state: a dark-theme test, a contrast colour, PNG encoding into memory and
 * a comma join. Each stands alone and can be called in any order.
 */
#include "device_utilities.h"

#include "base/exception.h"
#include "base/light_color.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPalette>
#include <QStyleHints>

bool IsDarkTheme() {
    // Style hints and palette belong to QGuiApplication, so a plain QCoreApplication, or none, is
    // answered before either is asked.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    const Qt::ColorScheme scheme = QGuiApplication::styleHints()->colorScheme();
    if (scheme != Qt::ColorScheme::Unknown)
        return scheme == Qt::ColorScheme::Dark;
#endif
    // Before the colour scheme query, the platform palette tells: dark windows, dark mode.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

QRgb GetContrastColor(QRgb color) {
    return IsLightColor(color) ? 0xFF000000 : 0xFF303030;
}

QByteArray BitmapToBytes(const QImage& bitmap) {
    if (bitmap.isNull())
        throw TException(QStringLiteral("There is no picture to convert"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer, unlike a file, has no suffix from which QImage could
    // tell it.
    if (!bitmap.save(&buffer, "PNG"))
        throw TException(QStringLiteral("The picture cannot be converted to PNG"));
    return bytes;
}

QString JoinCommaSeparated(const QStringList& values) {
    return values.join(QLatin1Char(','));
}

#pragma once

#include <QByteArray>
#include <QImage>

// A picture as the bytes of a PNG file (for the journal, a print server, a reprint). Throws
// TException when it cannot be written (a null picture).
QByteArray PngBytes(const QImage& picture);

#pragma once

// Documents for the shared printers, made without the code under test: a page of a paper
// size at a resolution as libcups lays it out, a Code 128 symbol drawn by zint on it, and
// the page written as PNG, PWG raster or Apple raster.

#include <QImage>
#include <QSize>
#include <QString>

// The pixels of a page of PWG media `media` at `dpi`, as raster headers give it.
QSize PageSize(const QString& media, int dpi);

// A white page of `size` with `text` as a Code 128 symbol (2 pixels a module) in its middle
// and a frame 6 pixels in from the edges, grey where the threshold must print nothing.
QImage BarcodePage(QSize size, const QByteArray& text);

// A white page of `size` with `text` as a Code 128 symbol (2 pixels a module) centred
// across its top, 30 pixels down, and nothing below it: a receipt.
QImage ReceiptPage(QSize size, const QByteArray& text);

// Writes `pages` (greyscale, sgray_8) as a raster document of `media` at `dpi`: PWG
// raster, or Apple raster when `apple`. False when it cannot be written.
bool WriteRaster(const QList<QImage>& pages, const QString& media, int dpi, bool apple,
                 const QString& path);

// The page as the printer prints it: black where the grey level is below 127.
QImage Thresholded(const QImage& page);

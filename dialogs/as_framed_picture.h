#pragma once

#include <QImage>
#include <QRgb>

// Row pictures of the lists: `picture` stretched into a 150 by 150 frame with a 5-pixel
// outline in `strokeColor` (the dialog's theme colour), rendered once into a new picture.
// A rounded square with corner radii 20 ...
QImage MakeRoundedImage(const QImage& picture, QRgb strokeColor);
// ... or a circle.
QImage MakeCircularImage(const QImage& picture, QRgb strokeColor);
// The same frame drawn directly at `side` pixels, as a row shows it: rendering it at 150 and
// scaling it down costs a list of a thousand pictures several times more.
QImage MakeFramedImage(const QImage& picture, QRgb strokeColor, bool circular, int side);

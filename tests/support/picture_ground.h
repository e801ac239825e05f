#pragma once

// What a drawn picture shows most, for tests that check what texts are drawn on.

#include <QHash>
#include <QImage>
#include <QRect>

// The colour most of `area` of `picture` shows (the whole picture when `area` is null):
// what a text there is drawn on.
inline QRgb Ground(const QImage& picture, const QRect& area = {}) {
    QHash<QRgb, int> counts;
    const QRect inside = area.isNull() ? picture.rect() : area & picture.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[picture.pixel(x, y)];
    QRgb most = 0;
    int mostCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > mostCount) {
            most = it.key();
            mostCount = it.value();
        }
    return most;
}

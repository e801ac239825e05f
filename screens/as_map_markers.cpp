/*
 * Splits marker texts and keeps each marker in its own allocation, so a reference from Add stays
 * valid while the list grows.
 */
#include "screens/as_map_markers.h"

std::pair<QString, QString> TAsMapMarker::TitleAndNote(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    // Integer division leaves the odd part to the note: "A|B|C" gives "A " and "B C ".
    const qsizetype titleParts = parts.size() / 2;
    QString title;
    QString note;
    for (qsizetype i = 0; i < parts.size(); ++i)
        (i < titleParts ? title : note) += parts[i] + QLatin1Char(' ');
    return {title, note};
}

TAsMapMarker& TAsMapMarkers::Add() {
    FItems.push_back(std::make_unique<TAsMapMarker>());
    return *FItems.back();
}

void TAsMapMarkers::Assign(const TAsMapMarkers& aMarkers) {
    if (&aMarkers == this)
        return;
    // Filled aside first, so the old list survives if a copy throws.
    std::vector<std::unique_ptr<TAsMapMarker>> items;
    // Copies by value: a QImage copy is the copy's own (its pixels are copied on change).
    for (const std::unique_ptr<TAsMapMarker>& source : aMarkers.FItems)
        items.push_back(std::make_unique<TAsMapMarker>(*source));
    FItems = std::move(items);
}

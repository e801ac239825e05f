#pragma once

#include <QImage>
#include <QString>

#include <memory>
#include <vector>

// One marker of the map window.
struct TAsMapMarker {
    double Latitude = 0;  // degrees
    double Longitude = 0; // degrees
    // None: the map's own marker.
    QImage Icon;
    // Words separated by "|": the first half of them is the marker's title, the rest its note.
    QString Title;

    // The marker's title and note out of `text`: split at every "|" (empty parts kept) into
    // n parts, the first n / 2 form the title and the others the note, each part followed
    // by one blank. "Shop|Main Street 5" gives "Shop " and "Main Street 5 "; a text
    // without "|" gives no title and the whole text plus a blank as the note.
    static std::pair<QString, QString> TitleAndNote(const QString& text);
};

// The map window's markers, in order. Each marker is owned by the list.
class TAsMapMarkers {
public:
    TAsMapMarkers() = default;
    TAsMapMarkers(const TAsMapMarkers& other) { Assign(other); }
    TAsMapMarkers& operator=(const TAsMapMarkers& other) {
        Assign(other);
        return *this;
    }

    // Appends a new marker and returns it; it lives as long as the list holds it.
    TAsMapMarker& Add();
    // Empties the list and appends a copy of each marker of `aMarkers`, in order, each with
    // an icon of its own.
    void Assign(const TAsMapMarkers& aMarkers);
    void Clear() { FItems.clear(); }

    qsizetype Count() const { return qsizetype(FItems.size()); }
    const TAsMapMarker& operator[](qsizetype index) const { return *FItems.at(size_t(index)); }
    TAsMapMarker& operator[](qsizetype index) { return *FItems.at(size_t(index)); }

private:
    std::vector<std::unique_ptr<TAsMapMarker>> FItems;
};

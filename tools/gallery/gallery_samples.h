#pragma once

#include <QList>
#include <QString>

#include <functional>

// One dialog of the gallery: its file-name-friendly name and how to open it.
struct TGallerySample {
    QString Name;
    std::function<void()> Open;
};

// Every dialog kind the toolkit has, with sample content, in showing order.
QList<TGallerySample> GallerySamples();

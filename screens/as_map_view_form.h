#pragma once

#include "screens/as_map_markers.h"
#include "screens/web_window.h"

#include <QStringList>

#include <functional>
#include <memory>

class QComboBox;

// A map centred on a coordinate at zoom level 16 with the caller's markers, drawn with
// Leaflet (bundled in the program) on tiles from the addresses in the settings. The map
// type list switches between no tiles and the normal, satellite, hybrid and terrain tiles.
// A double-clicked marker shows its title in a message. Closed, the window calls OnClose
// and destroys itself 500 ms later.
class TAsMapViewForm : public TAsWebWindow {
    Q_OBJECT
public:
    // The map types, in the order of the type list.
    enum TMapType { mtNone, mtNormal, mtSatellite, mtHybrid, mtTerrain };

    explicit TAsMapViewForm(QWidget* parent = nullptr);
    ~TAsMapViewForm() override;

    double Latitude() const { return FLatitude; }
    void SetLatitude(double value);
    double Longitude() const { return FLongitude; }
    void SetLongitude(double value);
    // Stored; the window's title stays "Map".
    const QString& Title() const { return FTitle; }
    void SetTitle(const QString& value) { FTitle = value; }
    // The window's own list: setting it replaces the list's contents with copies.
    const TAsMapMarkers& Markers() const { return *FMarkers; }
    TAsMapMarkers& Markers() { return *FMarkers; }
    void SetMarkers(const TAsMapMarkers& value);
    const std::function<void()>& OnClose() const { return FOnClose; }
    void SetOnClose(std::function<void()> value) { FOnClose = std::move(value); }

    int MapType() const { return FMapType; }
    // The tile addresses per map type (index 0, no tiles, is empty); empty list: the
    // addresses in the settings.
    QStringList TileAddresses() const;
    void SetTileAddresses(const QStringList& value) { FTileAddresses = value; }

    // True once the page has loaded and shows the window's state.
    bool PageReady() const { return FPageReady; }

    // The window's controls, owned by it as their Qt parent; its owner and the tests reach
    // them by these names. NOLINTBEGIN(misc-non-private-member-variables-in-classes)
    QComboBox* cmbMapType = nullptr;
    // The map itself; made on the first show.
    TWebView* MapView1 = nullptr;
    // NOLINTEND(misc-non-private-member-variables-in-classes)

Q_SIGNALS:
    // The page has loaded and shows the markers.
    void PageLoaded(bool ok);

protected:
    void PlaceWebView(TWebView* view) override;
    void showEvent(QShowEvent* event) override;
    void BeforeDestroy() override;

private:
    void MapTypeChosen(int index);
    void SendView();
    void SendMarkers();
    void SendTiles();
    void RunScript(const QString& script);
    void ConsoleMessage(const QString& message, const QString& source);

    double FLatitude = 0;
    double FLongitude = 0;
    QString FTitle;
    std::unique_ptr<TAsMapMarkers> FMarkers;
    std::function<void()> FOnClose;
    int FMapType = mtNormal;
    QStringList FTileAddresses;
    bool FPageReady = false;
};

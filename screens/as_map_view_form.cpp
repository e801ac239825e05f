/*
 * Drives a map page by composing calls to its StikoraMap object. The fields here hold the state;
 * the setters for centre and markers store a value and push it, and RunScript drops the push while
 * the page is not ready. Once the page has loaded, tiles, type, view and markers are sent in full,
 * so values set early still arrive. In the other direction the page reports a marker through a
 * console message carrying its index.
 */
#include "screens/as_map_view_form.h"

#include "dialogs/as_dialog.h"
#include "dialogs/as_rectangle.h"
#include "screens/web_view.h"
#include "settings/app_settings.h"

#include <QBuffer>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>

namespace {

constexpr int Zoom = 16;
constexpr int TypeListHeight = 22;
// Prefix of the page's marker messages; the index in the marker list follows it in decimal, as in
// "stikora-marker:2".
const QString MarkerMessage = QStringLiteral("stikora-marker:");

// Packs the icon as PNG into a data address, so the picture travels inside the script itself.
QString IconAddress(const QImage& icon) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    icon.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

} // namespace

TAsMapViewForm::TAsMapViewForm(QWidget* parent)
    : TAsWebWindow(QStringLiteral("AsMapViewForm"), QStringLiteral("Map"), parent),
      FMarkers(std::make_unique<TAsMapMarkers>()) {
    QLayout* layout = Content()->layout();
    cmbMapType = new QComboBox(Content());
    cmbMapType->setObjectName(QStringLiteral("cmbMapType"));
    cmbMapType->setFixedHeight(TypeListHeight);
    cmbMapType->addItems({QStringLiteral("None "), QStringLiteral("Normal"),
                          QStringLiteral("Satellite"), QStringLiteral("Hybrid"),
                          QStringLiteral("Terrain")});
    for (int i = 0; i < cmbMapType->count(); ++i)
        cmbMapType->setItemData(i, int(Qt::AlignCenter), Qt::TextAlignmentRole);
    // The list index doubles as the TMapType value, so the items above must keep that order.
    // Selecting before connecting keeps this first choice from running MapTypeChosen.
    cmbMapType->setCurrentIndex(mtNormal);
    connect(cmbMapType, &QComboBox::currentIndexChanged, this, &TAsMapViewForm::MapTypeChosen);
    layout->addWidget(cmbMapType);
}

TAsMapViewForm::~TAsMapViewForm() = default;

// Each coordinate setter pushes the view by itself, so on a loaded page setting both passes
// briefly through the new latitude with the old longitude.
void TAsMapViewForm::SetLatitude(double value) {
    FLatitude = value;
    SendView();
}

void TAsMapViewForm::SetLongitude(double value) {
    FLongitude = value;
    SendView();
}

void TAsMapViewForm::SetMarkers(const TAsMapMarkers& value) {
    FMarkers->Assign(value);
    SendMarkers();
}

QStringList TAsMapViewForm::TileAddresses() const {
    if (!FTileAddresses.isEmpty())
        return FTileAddresses;
    const TAppSettings& settings = AppSettings();
    // The empty first entry stands for mtNone and keeps every other address at the index of its
    // type, mtNormal being 1.
    return {QString(), settings.MapTilesNormal(), settings.MapTilesSatellite(),
            settings.MapTilesHybrid(), settings.MapTilesTerrain()};
}

void TAsMapViewForm::showEvent(QShowEvent* event) {
    lblTitle->setText(QStringLiteral("Map"));
    TAsWebWindow::showEvent(event);
    // Shown again with the view made: centre and markers as they are now.
    if (FPageReady) {
        SendView();
        // Markers edited in place through Markers() are not pushed at that moment; this call
        // brings them to the page.
        SendMarkers();
    }
}

void TAsMapViewForm::PlaceWebView(TWebView* view) {
    MapView1 = view;
    view->Widget()->setObjectName(QStringLiteral("MapView1"));
    Content()->layout()->addWidget(view->Widget());
    // Both handlers are in place before Load, so no message or load result is missed.
    view->OnConsoleMessage = [this](const QString& message, const QString& source) {
        ConsoleMessage(message, source);
    };
    view->OnLoadFinished = [this](bool ok) {
        // Set before the sends, because RunScript discards scripts while it is false. PageLoaded
        // follows them, and is emitted for a failed load as well.
        FPageReady = ok;
        if (ok) {
            SendTiles();
            SendView();
            SendMarkers();
        }
        Q_EMIT PageLoaded(ok);
    };
    view->Load(QUrl(QStringLiteral("qrc:/map/map.html")));
}

void TAsMapViewForm::RunScript(const QString& script) {
    if (MapView1 && FPageReady)
        MapView1->RunJavaScript(script);
}

// The type goes along with the tiles because a choice made before loading was only stored.
// Addresses set later wait for the next load.
void TAsMapViewForm::SendTiles() {
    RunScript(QStringLiteral("StikoraMap.setTiles(%1); StikoraMap.setType(%2);")
                  .arg(QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(TileAddresses()))
                                             .toJson(QJsonDocument::Compact)))
                  .arg(FMapType));
}

void TAsMapViewForm::SendView() {
    // Seventeen significant digits carry a double without loss, and arg writes a decimal point in
    // every locale, as JavaScript needs.
    RunScript(QStringLiteral("StikoraMap.setView(%1, %2, %3);")
                  .arg(FLatitude, 0, 'g', 17)
                  .arg(FLongitude, 0, 'g', 17)
                  .arg(Zoom));
}

// Sends the whole list each time. A marker's position in the array is its index in FMarkers, which
// ConsoleMessage relies on when an index comes back.
void TAsMapViewForm::SendMarkers() {
    QJsonArray list;
    for (qsizetype i = 0; i < FMarkers->Count(); ++i) {
        const TAsMapMarker& marker = (*FMarkers)[i];
        // Each marker's title and note come from its own text only.
        const auto [title, note] = TAsMapMarker::TitleAndNote(marker.Title);
        QJsonObject item{{QStringLiteral("latitude"), marker.Latitude},
                         {QStringLiteral("longitude"), marker.Longitude},
                         {QStringLiteral("title"), title},
                         {QStringLiteral("note"), note}};
        // Without an icon the three keys are left out altogether; the size is in the picture's own
        // pixels.
        if (!marker.Icon.isNull()) {
            item[QStringLiteral("icon")] = IconAddress(marker.Icon);
            item[QStringLiteral("width")] = marker.Icon.width();
            item[QStringLiteral("height")] = marker.Icon.height();
        }
        list.append(item);
    }
    RunScript(QStringLiteral("StikoraMap.setMarkers(%1);")
                  .arg(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact))));
}

void TAsMapViewForm::MapTypeChosen(int index) {
    // QComboBox reports -1 when nothing is selected; the stored type then stays.
    if (index < mtNone || index > mtTerrain)
        return;
    FMapType = index;
    RunScript(QStringLiteral("StikoraMap.setType(%1);").arg(index));
    // Takes the focus off the list, so later key presses no longer change the type.
    if (MapView1)
        MapView1->Widget()->setFocus();
}

void TAsMapViewForm::ConsoleMessage(const QString& message, const QString& source) {
    // Only the page's own script speaks for the markers.
    if (source != QLatin1String("qrc:/map/map.js") || !message.startsWith(MarkerMessage))
        return;
    // The index is checked against the list as it is now, which may have changed since it was
    // sent. With three markers, "stikora-marker:3" and "stikora-marker:x" are both ignored.
    bool ok = false;
    const int index = message.mid(MarkerMessage.size()).toInt(&ok);
    if (!ok || index < 0 || index >= FMarkers->Count())
        return;
    TAsDialog::ShowMessage(TAsMapMarker::TitleAndNote((*FMarkers)[index].Title).first,
                           QStringLiteral("OK"));
}

void TAsMapViewForm::BeforeDestroy() {
    // Calling an empty std::function would throw, so an unset OnClose is skipped.
    if (FOnClose)
        CallShowingErrors([this] { FOnClose(); });
}

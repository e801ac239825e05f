/*
 * Opens sample list dialogs over plain rows, a record set, one record of it and an object's
 * properties. The record samples share the sets behind Flowers and Regions, which are filled on
 * first use and kept for the run. Both record lists go through ShowDataList, which makes the
 * dialog form itself, while the others call TAsDialog directly. Parameter objects are either
 * created with auto-dispose on, since nothing here deletes them, or static, so that the dialog's
 * pointer stays good.
 */
#include "gallery_list_samples.h"

#include "data/mem_data_set.h"
#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"

#include <QBuffer>
#include <QDateTime>
#include <QPainter>
#include <QPointer>

namespace {
// A small photo-like picture, different for every seed.
QImage Photo(int seed) {
    QImage image(96, 96, QImage::Format_RGB32);
    // The hue is seed * 47 modulo 360: seed 1 gives 47, seed 8 gives 376 - 360 = 16. As 47 and 360
    // share no factor, a hue comes back only after 360 seeds. Back and circle use the same hue,
    // the back much paler.
    image.fill(QColor::fromHsv(seed * 47 % 360, 60, 240));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv(seed * 47 % 360, 190, 200));
    painter.drawEllipse(QPoint(48, 40), 24, 24);
    painter.setBrush(QColor(0x2E, 0x8B, 0x57));
    painter.drawRect(44, 60, 8, 36);
    return image;
}

QByteArray PngBytes(const QImage& image) {
    QByteArray bytes;
    // The buffer writes straight into bytes and has to be open before the save. It has no file
    // name to take a format from, so the save names PNG itself.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TMemDataSet& Regions() {
    static TMemDataSet regions;
    // Fields and rows are added only while the set is closed; once it is open, later calls return
    // the same records.
    if (!regions.Active()) {
        regions.AddField(QStringLiteral("Code"), TFieldType::ftString);
        regions.AddField(QStringLiteral("RegionName"), TFieldType::ftString);
        regions.Open();
        regions.AppendRecord({"AE", "Aegean"});
        regions.AppendRecord({"MA", "Marmara"});
        regions.AppendRecord({"BS", "Black Sea"});
    }
    return regions;
}

TMemDataSet& Flowers() {
    static TMemDataSet flowers;
    // The same guard as in Regions: the first caller fills the set and the other samples find it
    // ready.
    if (!flowers.Active()) {
        flowers.SetName(QStringLiteral("Flowers"));
        flowers.AddField(QStringLiteral("ID"), TFieldType::ftInteger);
        flowers.AddField(QStringLiteral("Name"), TFieldType::ftString);
        flowers.AddField(QStringLiteral("Price"), TFieldType::ftFloat);
        // The record keeps only the code; the lookup matches it against Code in Regions, so AE
        // stands for Aegean.
        flowers.AddField(QStringLiteral("Region"), TFieldType::ftString)
            .SetLookup(&Regions(), QStringLiteral("Code"), QStringLiteral("RegionName"));
        flowers.AddField(QStringLiteral("InStock"), TFieldType::ftBoolean);
        flowers.AddField(QStringLiteral("Harvested"), TFieldType::ftDate);
        flowers.AddField(QStringLiteral("ProductPhoto"), TFieldType::ftBlob);
        flowers.Open();
        const QStringList names{"Red roses",  "Tulips",       "Lilies",     "Orchids",
                                "Sunflowers", "Roses, white", "Carnations", "Daisies",
                                "Irises",     "Peonies",      "Lavender",   "Freesias"};
        const QStringList regions{"AE", "MA", "BS"};
        // Values follow the order of the AddField calls. Counting i from 0, prices run from 1.25
        // to 9.5, the regions go round in threes, rows 2, 6 and 10 are out of stock, and rows 3
        // and 8 get a null photo so that the list also shows records without one.
        for (int i = 0; i < names.size(); ++i)
            flowers.AppendRecord({i + 1, names[i], 1.25 + i * 0.75, regions[i % 3], i % 4 != 2,
                                  QDate(2026, 12, 1 + i),
                                  i % 5 == 3 ? QVariant() : QVariant(PngBytes(Photo(i)))});
    }
    return flowers;
}

// The data list has no facade entry: a host made the way the facade makes them.
void ShowDataList(TAsListViewDataParam* param, const QString& title) {
    // The form is a child of the application window. It takes the current look from TAsDialog's
    // shared settings before it is shown, so the samples follow whatever the gallery has set
    // there.
    auto* host = new TInternalAsDialogForm(TAsDialog::ApplicationWindow);
    host->SetColor(TAsDialog::Color);
    host->SetDialogStyle(TAsDialog::DialogStyle);
    host->SetPressEffect(TAsDialog::PressEffect);
    host->SetFontSize(TAsDialog::FontSize);
    host->SetShadows(TAsDialog::Shadows);
    host->SetDarkTheme(TAsDialog::DarkTheme);
    host->SetDarkThemeColor(TAsDialog::DarkThemeColor);
    // The callback may run after the form is gone. A QPointer turns null when its object is
    // deleted, so the callback then does nothing instead of touching freed memory.
    QPointer<TInternalAsDialogForm> self(host);
    host->ShowListViewData(
        title, param, {},
        [self] {
            if (self)
                self->StartSelfDestruction(TAsDialog::SelfDestructMilliseconds);
        },
        QStringLiteral("OK"), QStringLiteral("Cancel"), 0);
}

void OpenPlainList() {
    auto* rows = new TAsListViewParams;
    rows->AutoDispose = true;
    rows->ShowSearch = true;
    rows->ShowImage = true;
    const QStringList texts{"Shelf 58x40", "Price tag 40x30", "Barcode only", "Shipping 100x150",
                            "Jewellery 50x10"};
    for (int i = 0; i < texts.size(); ++i) {
        // Add returns a reference to the row it made; the row is filled through it before the next
        // Add.
        TAsListViewParam& row = rows->Add();
        row.Text = texts[i];
        row.Detail = QStringLiteral("%1 fields, TSPL").arg(3 + i);
        // Rows 0, 2 and 4 get a picture, with seeds 3, 5 and 7, so rows with and without one stand
        // side by side.
        if (i % 2 == 0)
            row.Image = QPixmap::fromImage(Photo(i + 3));
    }
    TAsDialog::ShowListView(QStringLiteral("Templates"), rows, {});
}

void OpenDataList() {
    auto* param = new TAsListViewDataParam;
    param->SetAutoDispose(true);
    // The list gets a pointer to the shared set, which outlives the dialog because it is static.
    param->SetDataSet(&Flowers());
    param->SetTextFields({QStringLiteral("Name"), QStringLiteral("Price")});
    param->SetDetailFields({QStringLiteral("ID"), QStringLiteral("Region")});
    param->SetShowImage(true);
    param->SetImageField(QStringLiteral("ProductPhoto"));
    param->SetAlternateRowColor(true);
    param->SetAllowInsert(true);
    param->SetAllowShare(true);
    // A long tap edits the record here; the list with buttons shows its details instead.
    param->SetLongTapAction(TAsListViewRowAction::lvaEditDetails);
    ShowDataList(param, QStringLiteral("Flowers"));
}

void OpenDataListWithButtons() {
    auto* param = new TAsListViewDataParam;
    param->SetAutoDispose(true);
    param->SetDataSet(&Flowers());
    param->SetShowImage(true);
    param->SetImageCircular(true);
    param->SetImageField(QStringLiteral("Photo"));
    // Unlike the list above, this one asks for the advanced search and a button on the rows.
    param->SetSearchType(TAsListViewSearchType::lvsAdvancedSearch);
    param->SetShowListViewButton(true);
    param->SetButtonText(QStringLiteral("Print"));
    param->SetTextFields({QStringLiteral("Name")});
    param->SetLongTapAction(TAsListViewRowAction::lvaShowDetails);
    ShowDataList(param, QStringLiteral("Flowers"));
}

void OpenRowDetail() {
    // The dialog is given the address of this object and not a copy, so it is static and stays
    // valid after the function returns. Each opening sets the same fields again.
    static TAsListViewRowParam details;
    details.DataSet = &Flowers();
    // Records count from 1 here: the third name appended to Flowers is Lilies, which the title
    // repeats. A change in the order of the names has to be followed in both places.
    details.RecordNo = 3;
    details.ShowImage = true;
    details.AllowEdit = true;
    details.Title = QStringLiteral("Lilies");
    TAsDialog::ShowListViewRowDetail(QString(), &details, {});
}

// What the object list shows: a few plain values, a decimal, a date and a held object.
class TGalleryValue : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant value MEMBER FValue)
public:
    // Reached by name through the meta-object as the property value. A QVariant lets one class
    // hold both the decimal and the date.
    QVariant FValue;
};

// The properties are bound straight to the fields with MEMBER, so no getters are needed. Q_OBJECT
// in a source file is why the moc output is included at the end; without that include the
// meta-object code would be missing at link time.
class TGalleryItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Description MEMBER FDescription)
    Q_PROPERTY(int Stock MEMBER FStock)
    Q_PROPERTY(bool Organic MEMBER FOrganic)
    Q_PROPERTY(QObject* Price MEMBER FPrice)
    Q_PROPERTY(QObject* BestBefore MEMBER FBestBefore)
    Q_PROPERTY(QObject* Supplier MEMBER FSupplier)
public:
    QString FDescription = QStringLiteral("Red roses, 12");
    int FStock = 120;
    bool FOrganic = true;
    // The three held objects are plain pointers: the item does not own them, and they stay null
    // until OpenObjectList sets them.
    QObject* FPrice = nullptr;
    QObject* FBestBefore = nullptr;
    QObject* FSupplier = nullptr;
};

void OpenObjectList() {
    // The item and what it points to are all static, since the dialog works on the live object
    // after this function has returned.
    static TGalleryValue price;
    price.FValue = 12.5;
    static TGalleryValue bestBefore;
    bestBefore.FValue = QDateTime(QDate(2027, 3, 1), QTime(9, 0));
    static QObject supplier;
    // A bare QObject has no value property; its object name is the only text it carries.
    supplier.setObjectName(QStringLiteral("Flora Ltd"));
    static TGalleryItem item;
    item.setObjectName(QStringLiteral("item1001"));
    item.FPrice = &price;
    item.FBestBefore = &bestBefore;
    item.FSupplier = &supplier;
    auto* param = new TAsListViewObjectParam;
    param->AutoDispose = true;
    param->aObject = &item;
    param->LongTapAction = TAsListViewRowAction::lvaShowDetails;
    TAsDialog::ShowListView(QStringLiteral("Item"), param, {});
}
} // namespace

QList<TGallerySample> ListSamples() {
    // The names are the samples' keys and the order here is the order in which they join the
    // gallery.
    return {TGallerySample{QStringLiteral("list"), OpenPlainList},
            TGallerySample{QStringLiteral("list-data"), OpenDataList},
            TGallerySample{QStringLiteral("list-data-buttons"), OpenDataListWithButtons},
            TGallerySample{QStringLiteral("list-row-detail"), OpenRowDetail},
            TGallerySample{QStringLiteral("list-object"), OpenObjectList}};
}

#include "gallery_list_samples.moc"

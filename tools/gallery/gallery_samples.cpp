/*
 * Builds the gallery's list of samples, each a name and a callback that opens one dialog with
 * fixed content. Nothing is shown while the list is built; the work happens when a callback runs.
 * This code has its own message, input, record, menu and settings samples and takes the rest from
 * the pickers, list, search and files functions. Parameter lists are allocated on each opening
 * with AutoDispose on, while data that dialogs only point to, such as the item records and the
 * banner, is kept for the whole run.
 */
#include "gallery_samples.h"
#include "gallery_pickers_samples.h"
#include "gallery_list_samples.h"
#include "gallery_search_samples.h"
#include "gallery_files_samples.h"

#include "base/exception.h"
#include "data/mem_data_set.h"
#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"
#include "platform/fixed_folders.h"
#include "settings/app_settings.h"
#include "settings/device_utilities.h"

#include <QApplication>
#include <QDateTime>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

namespace {
// A small picture for picture inputs and menu banners.
QImage SamplePicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0xE8, 0xF0, 0xF8));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x46, 0x82, 0xB4));
    painter.setPen(Qt::NoPen);
    // Shapes are placed by fractions of the size, so one drawing serves several formats: at 320 x
    // 180 the circle is centred at 106, 90 with radius 60, and the block starts at 160, 45.
    painter.drawEllipse(QPoint(width / 3, height / 2), height / 3, height / 3);
    painter.setBrush(QColor(0xFA, 0x80, 0x72));
    painter.drawRect(width / 2, height / 4, width / 3, height / 2);
    return image;
}

QPixmap Glyph(QRgb color) {
    QPixmap pixmap(28, 28);
    // A new pixmap has undefined content, so it is cleared first; the corners outside the rounded
    // square stay transparent.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // fromRgba keeps the alpha byte, so colours have to be given with it: 0xFF4682B4 is opaque,
    // while 0x004682B4 would draw nothing visible.
    painter.setBrush(QColor::fromRgba(color));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(3, 3, 22, 22), 5, 5);
    return pixmap;
}

// Presses OK of the shown form a little later, so that its required inputs glow.
void PressOkSoon() {
    // The timer fires from the event loop, so the caller returns first. With qApp as context the
    // call is dropped if the application object goes before the 250 ms are over.
    QTimer::singleShot(250, qApp, [] {
        // The window may have gone in the meantime, so it is looked at when the timer fires and
        // not when it is set.
        if (!TAsDialog::ApplicationWindow)
            return;
        // Every visible form with an OK button is pressed, not just the newest, so another open
        // dialog would get the click too. The signal is emitted directly, without a mouse event.
        for (auto* host : TAsDialog::ApplicationWindow->findChildren<TInternalAsDialogForm*>())
            if (host->isVisible() && host->btnOK)
                Q_EMIT host->btnOK->Clicked();
    });
}

void OpenEveryInputKind() {
    // Nothing here deletes the list, which is why AutoDispose is set before it is passed on. The
    // other input samples do the same.
    auto* params = new TAsInputParams;
    params->AutoDispose = true;
    using T = TAsInputParamType;
    params->Add(QStringLiteral("Label"), T::ipLabel, QStringLiteral("Read-only text"));
    params->Add(QStringLiteral("ItemDescription"), T::ipText, QStringLiteral("Red roses, 12"));
    params->Add(QStringLiteral("Search"), T::ipSearchBox, QStringLiteral("8690000000017")).Tag = 1;
    params->Add(QStringLiteral("Password"), T::ipPassword, QStringLiteral("secret"));
    params->Add(QStringLiteral("Print Count"), T::ipInteger, 2);
    params->Add(QStringLiteral("Price"), T::ipFloat, 12.5);
    // The time is left invalid; QDateTime then takes midnight for a valid date.
    params->Add(QStringLiteral("Expiry Date"), T::ipDateTime, QDateTime(QDate(2027, 3, 1), {}));
    params->Add(QStringLiteral("Print double label"), T::ipCheckBox, true);
    // Add returns a reference to the new input, used for what its arguments don't cover. Each such
    // reference in this function is finished with before the next Add, so none has to survive the
    // list's growth. Keep that order when adding inputs.
    TAsInputParam& combo =
        params->Add(QStringLiteral("Command Type"), T::ipComboBox, QStringLiteral("TSPL"));
    combo.Items = {QStringLiteral("ESC/POS"), QStringLiteral("TSPL"), QStringLiteral("CPCL")};
    params->Add(QStringLiteral("Small label"), T::ipRadioButton, true);
    params->Add(QStringLiteral("Large label"), T::ipRadioButton, false);
    // The picture goes in as encoded bytes through ValueBytes, not as the value argument of Add.
    params->Add(QStringLiteral("Template Picture"), T::ipPicture).ValueBytes =
        BitmapToBytes(SamplePicture(320, 180));
    params->Add(QStringLiteral("Font File"), T::ipFile);
    // The colour is passed as an unsigned number with its alpha byte first, since 0xFFFA8072 does
    // not fit a signed 32-bit int.
    params->Add(QStringLiteral("Theme Color"), T::ipColor, 0xFFFA8072u);
    TAsInputParam& list = params->Add(QStringLiteral("Recent"), T::ipListView);
    list.Items = {QStringLiteral("Roses"), QStringLiteral("Tulips"), QStringLiteral("Lilies")};
    list.Height = 150;
    params->Add(QString(), T::ipSeperatorLine);
    // A double input holds two values under one entry: the first comes from Add, the second from
    // Name2 and Value2. Here that is width 58 and height 40, both as floating-point numbers.
    TAsInputParam& size = params->Add(QStringLiteral("Width"), T::ipDoubleFloat, 58.0);
    size.Name2 = QStringLiteral("Height");
    size.Value2 = 40.0;
    TAsInputParam& copies = params->Add(QStringLiteral("From"), T::ipDoubleInteger, 1);
    copies.Name2 = QStringLiteral("To");
    copies.Value2 = 10;
    TAsInputParam& codes = params->Add(QStringLiteral("Code"), T::ipDoubleText, "A-1");
    codes.Name2 = QStringLiteral("Lot");
    codes.Value2 = QStringLiteral("L7");
    params->Add(QStringLiteral("Button"), T::ipButton, QStringLiteral("Test print"));
    // The two halves may differ in type: a price first, then a date with its time.
    TAsInputParam& priced = params->Add(QStringLiteral("Price"), T::ipFloatAndDate, 9.99);
    priced.Name2 = QStringLiteral("Valid From");
    priced.Value2 = QDateTime(QDate(2026, 12, 15), QTime(9, 0));
    // The answer is ignored, as the sample only has to show the dialog; the input samples below do
    // likewise.
    TAsDialog::InputQuery(QStringLiteral("Every input"), params, [](bool) {});
}

void OpenNewTemplate() {
    auto* params = new TAsInputParams;
    params->AutoDispose = true;
    using T = TAsInputParamType;
    // Validate marks the input as required. The name and the width carry it while the height does
    // not, so the form shows both sorts.
    params->Add(QStringLiteral("Template Name"), T::ipSearchBox, QStringLiteral("Shelf 58x40"))
        .Validate = true;
    params->Add(QStringLiteral("Label Width"), T::ipInteger, 58).Validate = true;
    params->Add(QStringLiteral("Label Height"), T::ipInteger, 40);
    TAsInputParam& type =
        params->Add(QStringLiteral("Barcode"), T::ipComboBox, QStringLiteral("Code 128"));
    // Each entry has a number before the bar, unlike the plain entries in OpenEveryInputKind,
    // while the start value above is only the text after it.
    type.Items = {QStringLiteral("1|Code 128"), QStringLiteral("2|QR code")};
    type.Tag = 1;
    type.Min = 0;
    params->Add(QStringLiteral("Print double label"), T::ipCheckBox, false);
    TAsDialog::InputQuery(
        QStringLiteral("New template"), params, [](bool) {}, QStringLiteral("Save"),
        QStringLiteral("Cancel"));
}

void OpenRequiredMissing() {
    auto* params = new TAsInputParams;
    params->AutoDispose = true;
    using T = TAsInputParamType;
    // Three spaces rather than nothing: the sample covers a required text that is filled but
    // blank. Copies below covers the other case, a required input with no value at all.
    params->Add(QStringLiteral("Item Number"), T::ipSearchBox, QStringLiteral("   ")).Validate =
        true;
    params->Add(QStringLiteral("Copies"), T::ipInteger).Validate = true;
    params->Add(QStringLiteral("Note"), T::ipText, QStringLiteral("optional"));
    TAsDialog::InputQuery(
        QStringLiteral("Required inputs"), params, [](bool) {}, QStringLiteral("Print"),
        QStringLiteral("Cancel"));
    // Has to follow the query, as the timer looks for a form that is already visible. The note is
    // optional, so it is not among the inputs that should glow.
    PressOkSoon();
}

void OpenSingleText() {
    auto* params = new TAsInputParams;
    params->AutoDispose = true;
    // A lone text input whose value has three lines, parted by \n.
    params->Add(QStringLiteral("Field Lines"), TAsInputParamType::ipText,
                QStringLiteral("Name=[Description]\nPrice=[Price] EUR\nBarcode=[No]"));
    TAsDialog::InputQuery(QStringLiteral("Edit field lines"), params, [](bool) {});
}

// Items with a lookup into units; lives as long as the gallery.
TMemDataSet* Items() {
    // The function runs once, on the first call; later calls return the same set with whatever
    // state the last dialog left it in. That is why the record samples cancel their edits.
    static TMemDataSet* items = [] {
        // The application object owns both sets. The units need an owner of their own, because the
        // items keep only a pointer to them for the lookup.
        auto* units = new TMemDataSet(qApp);
        units->SetName(QStringLiteral("Units"));
        units->AddField(QStringLiteral("Code"), TFieldType::ftString, 10);
        units->AddField(QStringLiteral("Unit"), TFieldType::ftString, 20);
        units->Open();
        units->AppendRecord({QStringLiteral("PCS"), QStringLiteral("Pieces")});
        units->AppendRecord({QStringLiteral("KG"), QStringLiteral("Kilograms")});
        auto* set = new TMemDataSet(qApp);
        set->SetName(QStringLiteral("Items"));
        set->AddField(QStringLiteral("No"), TFieldType::ftString, 20);
        set->AddField(QStringLiteral("Description"), TFieldType::ftString, 60);
        set->AddField(QStringLiteral("Price"), TFieldType::ftFloat);
        set->AddField(QStringLiteral("Stock"), TFieldType::ftInteger);
        set->AddField(QStringLiteral("Organic"), TFieldType::ftBoolean);
        set->AddField(QStringLiteral("Best Before"), TFieldType::ftDate);
        // The record stores the code and the lookup gives the text: PCS is found in Code and shown
        // as Pieces.
        set->AddField(QStringLiteral("Unit"), TFieldType::ftString, 10)
            .SetLookup(units, QStringLiteral("Code"), QStringLiteral("Unit"));
        set->AddField(QStringLiteral("Photo"), TFieldType::ftBlob);
        set->Open();
        // Values go in the order of the AddField calls above; a new field needs its value at the
        // same place in both records.
        set->AppendRecord({QStringLiteral("1001"), QStringLiteral("Red roses"), 12.5, 40, true,
                           QDate(2027, 1, 10), QStringLiteral("PCS"),
                           BitmapToBytes(SamplePicture(160, 90))});
        // The empty byte array gives a record without a photo, next to one that has it.
        set->AppendRecord({QStringLiteral("1002"), QStringLiteral("Potting soil"), 4.2, 120, false,
                           QDate(2028, 6, 1), QStringLiteral("KG"), QByteArray()});
        return set;
    }();
    return items;
}

QList<TGallerySample> MenuSamples() {
    QList<TGallerySample> samples;
    samples << TGallerySample{QStringLiteral("menu"), [] {
                                  auto* menu = new TAsMenuParams;
                                  menu->AutoDispose = true;
                                  // No style or colour is set, so this entry shows the menu's
                                  // defaults; each entry below changes one or two things against
                                  // it.
                                  menu->Add().Name = QStringLiteral("Print");
                                  TAsMenuParam& edit = menu->Add();
                                  edit.Name = QStringLiteral("Edit template");
                                  edit.Glyph = Glyph(0xFF4682B4);
                                  TAsMenuParam& copy = menu->Add();
                                  copy.Name = QStringLiteral("Copy");
                                  copy.Style = TAsButtonStyle::bsStroke;
                                  TAsMenuParam& remove = menu->Add();
                                  remove.Name = QStringLiteral("Delete");
                                  // An opaque tint, here with the solid style. As with the other
                                  // entries, the reference is used up before the next Add.
                                  remove.TintColor = 0xFFFA8072;
                                  remove.Style = TAsButtonStyle::bsSolid;
                                  TAsMenuParam& line = menu->Add();
                                  line.Name = QStringLiteral("Share");
                                  line.Style = TAsButtonStyle::bsLine;
                                  TAsDialog::ShowMenu(QStringLiteral("Shelf 58x40"), menu, {});
                              }};
    samples << TGallerySample{QStringLiteral("menu-banner"), [] {
                                  // The menu stores only the address of the pixmap, so it must
                                  // outlive this callback. Being static, it is also drawn just
                                  // once, however often the sample is opened.
                                  static const QPixmap banner =
                                      QPixmap::fromImage(SamplePicture(320, 160));
                                  auto* menu = new TAsMenuParams;
                                  menu->AutoDispose = true;
                                  menu->BannerText = QStringLiteral("Red roses, 12");
                                  menu->BannerTextColor = 0xFF4682B4;
                                  menu->ViewStyle = TAsMenuViewStyle::vsBanner;
                                  menu->Banner = &banner;
                                  menu->Add().Name = QStringLiteral("Print label");
                                  menu->Add().Name = QStringLiteral("Show details");
                                  TAsDialog::ShowMenu(QStringLiteral("Item"), menu, {});
                              }};
    samples << TGallerySample{QStringLiteral("menu-chart"), [] {
                                  auto* menu = new TAsMenuParams;
                                  menu->AutoDispose = true;
                                  menu->ViewStyle = TAsMenuViewStyle::vsChart;
                                  // Name and colour of each bar; the heights are worked out in the
                                  // loop.
                                  const QList<std::pair<QString, QRgb>> bars{
                                      {QStringLiteral("Mon"), 0xFF4682B4},
                                      {QStringLiteral("Tue"), 0xFFFA8072},
                                      {QStringLiteral("Wed"), 0xFF2E8B57}};
                                  double value = 120;
                                  for (const auto& [text, color] : bars) {
                                      TAsChartValue& bar = menu->ChartValues().Add();
                                      bar.Text = text;
                                      bar.Color = color;
                                      bar.Value = value;
                                      // Each bar is 0.7 of the one before it: 120, 84 and 58.8.
                                      value *= 0.7;
                                  }
                                  menu->Add().Name = QStringLiteral("Labels printed");
                                  TAsDialog::ShowMenu(QStringLiteral("This week"), menu, {});
                              }};
    return samples;
}
} // namespace

QList<TGallerySample> GallerySamples() {
    QList<TGallerySample> samples;
    samples << TGallerySample{QStringLiteral("message"), [] {
                                  TAsDialog::ShowMessage(
                                      QStringLiteral("  3 labels sent to the printer.  "));
                              }};
    samples << TGallerySample{QStringLiteral("question"), [] {
                                  // The question takes a result callback, but the sample does
                                  // nothing with the result, so no template is deleted.
                                  TAsDialog::ShowDialog(
                                      QStringLiteral("Delete the template \"Shelf 58x40\"?"),
                                      [](TModalResult) {});
                              }};
    samples << TGallerySample{
        QStringLiteral("error"), [] {
            const TException error(QStringLiteral(
                "Connection Error: Error sending data to printer\r\nThe printer did not answer."));
            TAsDialog::ShowError(&error, QStringLiteral("Print"));
        }};
    samples << TGallerySample{QStringLiteral("input-every-kind"), OpenEveryInputKind};
    samples << TGallerySample{QStringLiteral("input-new-template"), OpenNewTemplate};
    samples << TGallerySample{QStringLiteral("input-required"), OpenRequiredMissing};
    samples << TGallerySample{QStringLiteral("input-single-text"), OpenSingleText};
    // Opens one field of the first record for editing. The set is moved to that record and put
    // into edit mode before the field is handed over, because the dialog gets just the field.
    samples << TGallerySample{QStringLiteral("record-field"), [] {
                                  TDataSet* items = Items();
                                  items->First();
                                  items->Edit();
                                  // The callback cancels whatever the answer was, so the change is
                                  // not kept and the sample starts from the same record next time.
                                  TAsDialog::InputQueryField(
                                      &items->FieldByName(QStringLiteral("Description")),
                                      [items](bool) { items->Cancel(); });
                              }};
    samples << TGallerySample{QStringLiteral("record-data"), [] {
                                  TDataSet* items = Items();
                                  // Takes the whole set and a record number instead of one
                                  // prepared field, so there is no First or Edit here. The closing
                                  // Cancel is the same.
                                  TAsDialog::InputQueryData(items, 1,
                                                            [items](bool) { items->Cancel(); });
                              }};
    // Each of these calls returns a whole list, and its samples are appended one by one. The order
    // of the lines is the order of the gallery.
    samples << MenuSamples();
    samples << PickersSamples();
    samples << ListSamples();
    samples << SearchSamples();
    samples << FilesSamples();
    samples << TGallerySample{QStringLiteral("settings"), [] {
                                  // Keeps the settings' folders inside a temporary directory.
                                  // Static, since QTemporaryDir removes the directory when
                                  // destroyed and the installed settings go on using its path.
                                  static QTemporaryDir folder;
                                  // A static reference is bound once, so the settings are
                                  // installed on the first opening only; the lines below run on
                                  // each one.
                                  static TAppSettings& settings =
                                      InstallAppSettings(std::make_unique<TAppSettings>(
                                          std::make_shared<TFixedFolders>(folder.path()), nullptr));
                                  // Loading comes first, so that the values set next stand over
                                  // whatever was read and the form opens with the same content
                                  // every time.
                                  settings.Load();
                                  settings.SetURL(QStringLiteral("backoffice.example:8080/api"));
                                  settings.SetPrintDirection(3);
                                  settings.Show();
                              }};
    return samples;
}

#include "label_dialog.h"

#include "main_form.h"
#include "print_queue_bar.h"

#include "background/visual_process_helper.h"
#include "base/exception.h"
#include "base/guarded_call.h"
#include "data/mem_data_set.h"
#include "dialogs/as_dialog.h"
#include "dialogs/as_input_params.h"
#include "dialogs/controls/as_picture_view.h"
#include "platform/sound_player.h"
#include "printing/barcode_images.h"
#include "printing/label_renderer.h"
#include "printing/printer_languages.h"
#include "printing/printer_link.h"
#include "service/rest_module.h"
#include "settings/app_settings.h"
#include "settings/device_utilities.h"
#include "spool/print_queue.h"
#include "templates/database_module.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

using enum TAsInputParamType;

namespace {
const QString kItemParam = QStringLiteral("Item");
const QString kFeedTypeParam = QStringLiteral("Feed Type");
const QString kPrintCountParam = QStringLiteral("Print Count");
const QString kPreviewParam = QStringLiteral("Label Preview");
const QString kPrintQueueParam = QStringLiteral("Print Queue");
const QString kNotFoundSound = QStringLiteral("notification.mp3");

} // namespace

QStringList TLabelDialog::FeedTypeNames() {
    return {QStringLiteral("None"), QStringLiteral("LineFeed"), QStringLiteral("FormFeed"),
            QStringLiteral("GapFeed")};
}

QStringList TLabelDialog::SearchBoxNames(const QString& setting) {
    if (setting.isEmpty())
        return {};
    QStringList names = setting.split(QLatin1Char(','));
    if (names.last().isEmpty())
        names.removeLast();
    return names;
}

TLabelDialog::TLabelDialog(TMainForm& form, qint64 templateId, TItemCaption caption)
    : FForm(&form), FTemplateId(templateId), FCaption(std::move(caption)) {
    if (!FCaption) {
        const QStringList fields =
            AppSettings().SearchItemDisplayField().split(QLatin1Char(','), Qt::KeepEmptyParts);
        FCaption = [fields](const TDataSet& items) {
            return TDatabaseModule::GetDataValuesConcatted(items, fields);
        };
    }
}

void TLabelDialog::Open(TMainForm& form, qint64 templateId, const QString& title,
                        TItemCaption caption) {
    const auto dialog = std::make_shared<TLabelDialog>(form, templateId, std::move(caption));
    dialog->Build(title);
}

void TLabelDialog::Build(const QString& title) {
    FTemplateName = title;
    const TAppSettings& settings = AppSettings();
    FEscPos = TPrinterLanguage(settings.PrintCommandType()) == TPrinterLanguage::plEscPos;
    auto* params = new TAsInputParams;
    params->AutoDispose = true;
    FParams = params;
    const auto self = shared_from_this();

    const QStringList boxNames = SearchBoxNames(settings.StoredProcedureParamName());
    for (int i = 0; i < boxNames.size(); ++i) {
        TAsInputParam& box = params->Add(boxNames.at(i), ipSearchBox, QString());
        box.Tag = 1; // with the barcode-scan button
        box.IsFocused = i == 0;
        box.OnTextChange = [self](const QString& text) {
            CallShowingErrors([&] { self->Search(text); });
        };
        // A scanner types its code and Enter: searched at once, and the next scan replaces
        // this one in the box. Typed by hand, the search waits for a pause.
        box.ReportAfterPause = true;
        box.OnEnterKey = [self, i](const QString& text) {
            CallShowingErrors([&] { self->Scanned(i, text); });
        };
    }
    TAsInputParam& item = params->Add(kItemParam, ipComboBox);
    item.Validate = true;
    item.OnTextChange = [self](const QString& text) {
        CallShowingErrors([&] { self->Preview(text); });
    };
    if (FEscPos) {
        const QStringList feedTypes = FeedTypeNames();
        const int feedLines = settings.FeedLines();
        // A stored value that names no feed type opens on "None".
        TAsInputParam& feed = params->Add(
            kFeedTypeParam, ipComboBox,
            feedTypes.value(feedLines >= 0 && feedLines < feedTypes.size() ? feedLines : 0));
        feed.Items = feedTypes;
    }
    TAsInputParam& count = params->Add(kPrintCountParam, ipInteger, 1);
    count.Min = 1;
    // Room for the queue's line and its buttons, which the bar fills.
    params->Add(kPrintQueueParam, ipLabel, QStringLiteral("\n"));
    TAsInputParam& preview = params->Add(kPreviewParam, ipPicture);
    preview.Tag = -1;          // without its picture tool bar
    preview.FillHeight = true; // as large as the window leaves room for
    // Print is refused until the chosen item's label is drawn: no other label may go out.
    preview.Validate = true;

    // Print queues the label and leaves the dialog open for the next scan.
    params->OnApply = [self] {
        self->Enqueue();
    };

    TAsDialog::InputQuery(
        title, params, [](bool) {}, QStringLiteral("Print"), QStringLiteral("Cancel"), 0);

    // The form is built by now.
    for (int i = 0; i < boxNames.size(); ++i)
        FSearchBoxes << qobject_cast<QLineEdit*>(params->Items(i).Control.data());
    FItems = qobject_cast<QComboBox*>(params->ItemByName(kItemParam)->Control.data());
    FPreview = qobject_cast<TAsPictureView*>(params->ItemByName(kPreviewParam)->Control.data());
    for (QObject* parent = FItems ? FItems->parent() : nullptr; parent; parent = parent->parent())
        if (parent->inherits("TInternalAsDialogForm")) {
            FHost = static_cast<QWidget*>(parent);
            break;
        }
    if (QWidget* room = params->ItemByName(kPrintQueueParam)->Control.data(); room && FForm) {
        auto* label = qobject_cast<QLabel*>(room);
        if (label)
            label->clear();
        auto* layout = new QVBoxLayout(room);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* bar = new TPrintQueueBar(FForm->PrintQueue(), room);
        // In the form's own letters and colours, as the toolkit gives them to its controls.
        QList<QWidget*> parts = bar->findChildren<QWidget*>();
        parts << bar;
        for (QWidget* part : parts) {
            part->setFont(room->font());
            part->setPalette(room->palette());
        }
        layout->addWidget(bar);
    }
}

bool TLabelDialog::Shown() const {
    return FHost && FHost->isVisible() && FItems && FPreview;
}

TAsInputParam* TLabelDialog::Param(const QString& name) const {
    // The parameters go with the host.
    return FHost && FParams ? FParams->ItemByName(name) : nullptr;
}

QStringList TLabelDialog::BoxTexts() const {
    QStringList texts;
    for (const QPointer<QLineEdit>& box : FSearchBoxes)
        texts << (box ? box->text() : QString());
    return texts;
}

void TLabelDialog::Scanned(int box, const QString& text) {
    // Selected, so that the next scan replaces this one instead of being added to it.
    if (box < FSearchBoxes.size() && FSearchBoxes.at(box))
        FSearchBoxes.at(box)->selectAll();
    QStringList texts = BoxTexts();
    if (box < texts.size())
        texts[box] = text;
    if (!AppSettings().Autoprint()) {
        SearchFor(texts);
        return;
    }
    // Printing on its own, every scan is a label of its own: scans that come while one is
    // searched, drawn and queued wait their turn, in order, instead of replacing it.
    FScans.append(texts);
    if (!FScanning)
        NextScan();
}

void TLabelDialog::NextScan() {
    FScanning = !FScans.isEmpty();
    if (FScanning)
        SearchFor(FScans.takeFirst());
}

void TLabelDialog::ScanDone() {
    if (!FScanning)
        return;
    FScanning = false;
    if (FScans.isEmpty() || !FHost)
        return;
    // After the current event: the search that ended may still be on the stack.
    const auto self = shared_from_this();
    QMetaObject::invokeMethod(
        FHost.data(), [self] { CallShowingErrors([&] { self->NextScan(); }); },
        Qt::QueuedConnection);
}

void TLabelDialog::Search(const QString& text) {
    Q_UNUSED(text);
    // Scans waiting their turn go first; their Enter searches each.
    if (FScanning)
        return;
    SearchFor(BoxTexts());
}

void TLabelDialog::SearchFor(const QStringList& texts) {
    if (!Shown() || !FForm)
        return;
    const int searchNo = ++FLatestSearch;
    FAutoprintPending = false;
    FItems->clear();
    FItems->setPlaceholderText(QString());
    ClearPreview();
    const QString searchValue = JoinCommaSeparated(texts);
    if (TrimmedOfBlanksAndControls(texts.join(QString())).isEmpty()) {
        ScanDone();
        return;
    }
    QPointer<TRestModule> service = FForm->RestModule();
    // Filled on the worker, read here once the work is over.
    auto found = std::make_shared<std::shared_ptr<TMemDataSet>>();
    const auto self = shared_from_this();
    TVisualProcessHelper::Run(
        [self, service, found, searchValue, searchNo] {
            if (!service)
                throw TException(QStringLiteral("No back-office connection is set up"));
            // The client keeps its answer until its next call: copied within the same turn.
            service->InTurn([&](TRestModule& client) {
                if (searchNo != self->FLatestSearch.load())
                    return; // a later search has replaced this one
                *found = TMemDataSet::CopyOf(client.GetData(searchValue));
            });
        },
        [self, found, searchNo, searchValue] {
            if (*found)
                self->SearchFinished(*found, searchNo, searchValue);
        },
        [self, searchNo, searchValue](const TException& error) {
            // Said in the dialog, which stays ready for the next scan.
            self->SearchFailed(
                searchNo,
                QStringLiteral("Search for %1 failed: %2").arg(searchValue, error.Message()));
        });
}

void TLabelDialog::SearchFailed(int searchNo, const QString& message) {
    if (searchNo != FLatestSearch.load() || !Shown())
        return;
    FItems->setPlaceholderText(message);
    for (const QPointer<QLineEdit>& box : FSearchBoxes)
        if (box && box->hasFocus())
            box->selectAll();
    if (FForm)
        FForm->SoundPlayer().Play(kNotFoundSound);
    ScanDone();
}

QString TLabelDialog::KeyField() {
    return AppSettings().SearchItemDisplayField().section(QLatin1Char(','), 0, 0).trimmed();
}

int TLabelDialog::ExactMatch(TDataSet& items, const QString& searched) const {
    const QString wanted = TrimmedOfBlanksAndControls(searched);
    QList<TField*> fields;
    for (const QString& name : {KeyField(), QStringLiteral("Barcode")})
        if (TField* field = name.isEmpty() ? nullptr : items.FindField(name))
            fields << field;
    int match = -1;
    for (int i = 0; i < FItems->count(); ++i) {
        items.SetRecNo(FItems->itemData(i).toInt());
        for (TField* field : fields)
            if (TrimmedOfBlanksAndControls(field->AsString()) == wanted) {
                if (match >= 0)
                    return -1; // two items answer to it: not exact
                match = i;
                break;
            }
    }
    return match;
}

void TLabelDialog::SearchFinished(const std::shared_ptr<TMemDataSet>& found, int searchNo,
                                  const QString& searched) {
    if (searchNo != FLatestSearch.load() || !Shown())
        return;
    FRestData = found;
    TMemDataSet& data = *found;
    {
        // Filling selects nothing: the first entry is chosen once the list is complete.
        const QSignalBlocker blocker(FItems.data());
        if (data.Active())
            for (data.First(); !data.Eof();) {
                // An item whose caption cannot be built is left out.
                CallDroppingErrors([&] { FItems->addItem(FCaption(data), data.RecNo()); });
                data.Next();
                if (data.RecNo() > MaxItems)
                    break;
            }
        FItems->setCurrentIndex(-1);
    }
    if (FItems->count() > 0) {
        // Printed on its own only when the scan names one item: its key or barcode, or a
        // search that finds that item alone. Anything else waits for the operator's choice.
        const int exact = FItems->count() == 1 ? 0 : ExactMatch(data, searched);
        FAutoprintPending = AppSettings().Autoprint() && exact >= 0;
        FItems->setCurrentIndex(std::max(exact, 0));
        // The list waits for the operator's choice; the next scan may go on.
        if (exact < 0)
            ScanDone();
        return;
    }
    SearchFailed(searchNo, QStringLiteral("No item found for %1").arg(searched));
}

void TLabelDialog::Preview(const QString& text) {
    const bool autoprint = std::exchange(FAutoprintPending, false);
    if (!Shown() || !FForm)
        return;
    try {
        DrawFor(text, autoprint);
    } catch (...) {
        // A scan whose label cannot be drawn lets the next one go.
        if (autoprint)
            ScanDone();
        throw;
    }
}

void TLabelDialog::DrawFor(const QString& text, bool autoprint) {
    // The label of the item chosen before goes at once, not when the new one is drawn: a
    // Print pressed in between must not print it.
    ClearPreview();
    if (TrimmedOfBlanksAndControls(text).isEmpty() || FItems->currentIndex() < 0 || !FRestData) {
        if (autoprint)
            ScanDone();
        return;
    }
    const int previewNo = FLatestPreview;
    const int recNo = FItems->currentData().toInt();
    std::shared_ptr<TPrintLabels> labels =
        FForm->Store().GetTemplateAsPrintLabels(FTemplateId, *FRestData, recNo);
    if (!labels) {
        // Templates replaced by the back-office's may come back under new IDs: the same
        // name is the same template to the operator.
        const std::optional<qint64> renumbered = FForm->Store().TemplateIdByName(FTemplateName);
        if (renumbered)
            labels = FForm->Store().GetTemplateAsPrintLabels(*renumbered, *FRestData, recNo);
        if (!labels)
            throw TException(
                QStringLiteral("The template %1 is no longer there").arg(FTemplateName));
        FTemplateId = *renumbered;
    }
    // What the journal says the label is of.
    FRestData->SetRecNo(recNo);
    const QString keyField = KeyField();
    TField* key = keyField.isEmpty() ? nullptr : FRestData->FindField(keyField);
    TPreviewItem item{key ? key->AsString() : QString(), text};
    const auto self = shared_from_this();
    const auto draw = [self, labels, previewNo, autoprint, item] {
        CallShowingErrors([&] { self->DrawPreview(*labels, previewNo, autoprint, item); });
    };
    if (!labels->HasBarcode()) {
        draw();
        return;
    }
    TBarcodeImagesOptions options;
    options.ServiceAddress = AppSettings().BarcodeService();
    options.Context = FHost.data();
    GetBarcodesOnline(*labels, options, draw);
}

void TLabelDialog::DrawPreview(const TPrintLabels& labels, int previewNo, bool autoprint,
                               const TPreviewItem& item) {
    if (previewNo != FLatestPreview || !Shown()) {
        // Another item was chosen meanwhile: this label is not printed on its own.
        if (autoprint)
            ScanDone();
        return;
    }
    FPreviewItem = item;
    const QImage bitmap = PrintLabelsToPrintBitmap(labels, AppSettings().PrintDoubleLabel());
    FPreviewPng = BitmapToBytes(bitmap);
    FPreviewWidth = bitmap.width();
    if (TAsInputParam* param = Param(kPreviewParam))
        param->ValueBytes = FPreviewPng;
    FPreview->SetPicture(bitmap);
    // Automatic printing waits for the drawn label, barcode pictures included.
    if (autoprint) {
        FParams->Apply();
        ScanDone();
    }
}

void TLabelDialog::ClearPreview() {
    ++FLatestPreview;
    FPreviewPng.clear();
    FPreviewWidth = 0;
    FPreviewItem = {};
    if (TAsInputParam* param = Param(kPreviewParam))
        param->ValueBytes.clear();
    if (FPreview)
        FPreview->Clear();
}

void TLabelDialog::Enqueue() {
    if (!FHost || !FForm)
        return;
    // Refused until the chosen item's label is drawn; autoprint comes only once it is.
    if (FPreviewPng.isEmpty())
        throw TException(QStringLiteral("There is no label picture to print"));
    TAppSettings& settings = AppSettings();
    int feedType = 0;
    if (FEscPos)
        feedType =
            std::max(0, int(FeedTypeNames().indexOf(Param(kFeedTypeParam)->Value.toString())));
    if (feedType != settings.FeedLines()) {
        settings.SetFeedLines(feedType);
        settings.Save();
    }
    const TPrinterChoice printer = FForm->ChosenPrinter();
    if (printer.Address.isEmpty())
        throw TException(QStringLiteral("No printer selected"));
    TQueuedJob job = FForm->LabelJob(
        FPreviewPng, std::max(1, Param(kPrintCountParam)->Value.toInt()), feedType, printer);
    job.Entry.Template = FTemplateName;
    job.Entry.ItemKey = FPreviewItem.Key;
    job.Entry.ItemCaption = FPreviewItem.Caption.simplified();
    FForm->PrintQueue().Add(std::move(job));
    // Ready for the next scan: the search box has the focus with its text selected, so that
    // the next code replaces it.
    for (const QPointer<QLineEdit>& box : FSearchBoxes)
        if (box) {
            box->setFocus(Qt::OtherFocusReason);
            box->selectAll();
            break;
        }
}

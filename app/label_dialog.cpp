#include "label_dialog.h"

#include "main_form.h"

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
#include "templates/database_module.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QThread>

using enum TAsInputParamType;

namespace {
const QString kItemParam = QStringLiteral("Item");
const QString kFeedTypeParam = QStringLiteral("Feed Type");
const QString kPrintCountParam = QStringLiteral("Print Count");
const QString kPreviewParam = QStringLiteral("Label Preview");
const QString kNotFoundSound = QStringLiteral("notification.mp3");

// The parts of a print that leave the dialog for the worker.
struct TLabelPrint {
    QByteArray Png;
    int Copies = 1;
    int FeedType = 0;
    TPrinterChoice Printer;
    TPrinterLanguage Language = TPrinterLanguage::plEscPos;
    int Direction = 0;
    bool DoubleLabel = false;
    qint32 PrintWidth = 0;
    QString Profile; // the setting "Printer profile"
};

void PrintOnWorker(const TLabelPrint& job, TPrinterLink& link) {
    QImage bitmap;
    if (job.Png.isEmpty() || !bitmap.loadFromData(job.Png, "PNG"))
        throw TException(QStringLiteral("There is no label picture to print"));
    link.PrintBitmap(job.Printer, bitmap, job.Copies,
                     TPrinterStreamOptions::ForProfile(TPrinterProfile::Parse(job.Profile),
                                                       job.Language, quint8(job.Direction),
                                                       job.DoubleLabel, job.PrintWidth));
    const QByteArray feed = EscFeedBytes(job.FeedType);
    // The feed follows the copies on a connection of its own.
    if (job.Language == TPrinterLanguage::plEscPos && !feed.isEmpty())
        link.SendToPrinter(job.Printer, feed);
    // The printer finishes the paper movement before the next label may be sent.
    QThread::msleep(TLabelDialog::PrintPauseMs);
}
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
    TAsInputParam& preview = params->Add(kPreviewParam, ipPicture);
    preview.Tag = -1; // without its picture tool bar
    preview.FillHeight = true; // as large as the window leaves room for
    // Print is refused until the chosen item's label is drawn: no other label may go out.
    preview.Validate = true;

    TAsDialog::InputQuery(
        title, params, [self](bool accepted) { self->Accept(accepted); }, QStringLiteral("Print"),
        QStringLiteral("Cancel"), 0);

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
}

bool TLabelDialog::Shown() const {
    return FHost && FHost->isVisible() && FItems && FPreview;
}

TAsInputParam* TLabelDialog::Param(const QString& name) const {
    // The parameters go with the host.
    return FHost && FParams ? FParams->ItemByName(name) : nullptr;
}

void TLabelDialog::Scanned(int box, const QString& text) {
    Search(text);
    // Selected, so that the next scan replaces this one instead of being added to it.
    if (box < FSearchBoxes.size() && FSearchBoxes.at(box))
        FSearchBoxes.at(box)->selectAll();
}

void TLabelDialog::Search(const QString& text) {
    if (!Shown() || !FForm)
        return;
    const int searchNo = ++FLatestSearch;
    FAutoprintPending = false;
    FItems->clear();
    FItems->setPlaceholderText(QString());
    ClearPreview();
    QStringList texts;
    for (const QPointer<QLineEdit>& box : FSearchBoxes)
        texts << (box ? box->text() : QString());
    const QString searchValue = JoinCommaSeparated(texts);
    if (TrimmedOfBlanksAndControls(text).isEmpty()) {
        ClearPreview();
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
            self->SearchFailed(searchNo, QStringLiteral("Search for %1 failed: %2")
                                             .arg(searchValue, error.Message()));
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
}

int TLabelDialog::ExactMatch(TDataSet& items, const QString& searched) const {
    const QString wanted = TrimmedOfBlanksAndControls(searched);
    const QString keyField = AppSettings().SearchItemDisplayField().section(QLatin1Char(','), 0, 0);
    QList<TField*> fields;
    for (const QString& name : {keyField.trimmed(), QStringLiteral("Barcode")})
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
        return;
    }
    SearchFailed(searchNo, QStringLiteral("No item found for %1").arg(searched));
}

void TLabelDialog::Preview(const QString& text) {
    const bool autoprint = std::exchange(FAutoprintPending, false);
    if (!Shown() || !FForm)
        return;
    // The label of the item chosen before goes at once, not when the new one is drawn: a
    // Print pressed in between must not print it.
    ClearPreview();
    if (TrimmedOfBlanksAndControls(text).isEmpty() || FItems->currentIndex() < 0 || !FRestData)
        return;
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
    const auto self = shared_from_this();
    const auto draw = [self, labels, previewNo, autoprint] {
        CallShowingErrors([&] { self->DrawPreview(*labels, previewNo, autoprint); });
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

void TLabelDialog::DrawPreview(const TPrintLabels& labels, int previewNo, bool autoprint) {
    if (previewNo != FLatestPreview || !Shown())
        return;
    const QImage bitmap = PrintLabelsToPrintBitmap(labels, AppSettings().PrintDoubleLabel());
    FPreviewPng = BitmapToBytes(bitmap);
    FPreviewWidth = bitmap.width();
    if (TAsInputParam* param = Param(kPreviewParam))
        param->ValueBytes = FPreviewPng;
    FPreview->SetPicture(bitmap);
    // Automatic printing waits for the drawn label, barcode pictures included.
    if (autoprint)
        FParams->AcceptAndClose();
}

void TLabelDialog::ClearPreview() {
    ++FLatestPreview;
    FPreviewPng.clear();
    FPreviewWidth = 0;
    if (TAsInputParam* param = Param(kPreviewParam))
        param->ValueBytes.clear();
    if (FPreview)
        FPreview->Clear();
}

void TLabelDialog::Accept(bool accepted) {
    if (!accepted || !FHost || !FForm)
        return;
    CallShowingErrors([&] {
        TAppSettings& settings = AppSettings();
        TLabelPrint job;
        // The label as drawn, not the dialog's lossy copy of the shown picture.
        job.Png = FPreviewPng;
        job.Copies = Param(kPrintCountParam)->Value.toInt();
        if (FEscPos)
            job.FeedType =
                std::max(0, int(FeedTypeNames().indexOf(Param(kFeedTypeParam)->Value.toString())));
        settings.SetFeedLines(job.FeedType);
        settings.Save();
        job.Printer = FForm->ChosenPrinter();
        job.Language = TPrinterLanguage(settings.PrintCommandType());
        job.Direction = settings.PrintDirection();
        job.DoubleLabel = settings.PrintDoubleLabel();
        job.PrintWidth = settings.PrintWidthFor(FPreviewWidth);
        job.Profile = settings.PrinterProfile();
        std::shared_ptr<TPrinterLink> link = FForm->CreatePrinterLink();
        std::shared_ptr<TBluetoothManager> bluetooth = FForm->Bluetooth();
        QPointer<TMainForm> form = FForm;
        TVisualProcessHelper::Run(
            [job, link, bluetooth] { PrintOnWorker(job, *link); }, QStringLiteral("Print Label"),
            [form] {
                if (form)
                    form->GenerateLabelDialog();
            },
            [](const TException& error) {
                TAsDialog::ShowError(&error, QString(), QStringLiteral("OK"), 0);
            });
    });
}

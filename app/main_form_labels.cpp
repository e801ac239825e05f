// Printing from the main window: the label dialog of the selected template, the printer
// test, and what they take from the window (printer, Bluetooth, sounds).
#include "main_form.h"

#include "label_dialog.h"

#include "background/visual_process_helper.h"
#include "dialogs/as_dialog.h"
#include "dialogs/as_input_params.h"
#include "platform/bluetooth_manager.h"
#include "platform/folders.h"
#include "platform/media_sound_player.h"
#include "printing/label_renderer.h"
#include "printing/printer_link.h"
#include "service/rest_module.h"
#include "settings/app_settings.h"
#include "settings/device_utilities.h"
#include "templates/database_module.h"

#include <QComboBox>
#include <QListWidget>

namespace {
// About 300 characters of running text: how a long paragraph wraps and prints.
const QString kFeedTestParagraph = QStringLiteral(
    "This is a printer test. The lines of a label are laid out from the top of the paper, "
    "each one wrapped at the width of the label and aligned to its side. A long paragraph "
    "like this one shows whether the text is sharp, whether the width is right and whether "
    "the paper moves on far enough after the print.");
} // namespace

// Opens the label dialog by template ID, not by list row. A list can have a current item that is
// not selected, so both are checked.
void TMainForm::GenerateLabelDialog() {
    QListWidgetItem* item = lvTemplates->currentItem();
    if (!item || !item->isSelected())
        return;
    TSqlTableDataSet& table = FStore->TemplatesTable();
    // Fields are read from the table's current record, so the move must come before ID is read.
    table.SetRecNo(item->data(TemplateRecNoRole).toInt());
    const qint64 templateId = table.FieldByName(QStringLiteral("ID")).AsLargeInt();
    TLabelDialog::Open(*this, templateId, item->text());
}

// Can be null, as NewTemplateDialog allows for, so callers have to check it.
TRestModule* TMainForm::RestModule() const {
    return FRestModule;
}

// Reads the choice that LoadPrinters stored with the item, without building a link. With nothing
// chosen the index is -1 and a default TPrinterChoice comes back.
TPrinterChoice TMainForm::ChosenPrinter() const {
    const int index = cmbPrinter->currentIndex();
    if (index < 0)
        return {};
    return cmbPrinter->itemData(index, PrinterChoiceRole).value<TPrinterChoice>();
}

// Every call builds a new link from the network printers and timeouts as they are now; QueueLink
// is the one that keeps a link for reuse.
std::unique_ptr<TPrinterLink> TMainForm::CreatePrinterLink() const {
    return std::make_unique<TPrinterLink>(*FBluetooth, AppSettings().NetworkPrinters(),
                                          FPrinterReceiveTimeoutMs, FPrinterDrainPauseMs);
}

void TMainForm::SetPrinterTimeouts(int receiveTimeoutMs, int drainPauseMs) {
    FPrinterReceiveTimeoutMs = receiveTimeoutMs;
    FPrinterDrainPauseMs = drainPauseMs;
    // QueueLink compares only the printer setting, so without this reset it would go on handing
    // out a link with the old timeouts.
    FQueueLink.reset();
}

TSoundPlayer& TMainForm::SoundPlayer() {
    // Sounds an operator puts in the documents folder replace the built-in ones.
    if (!FSoundPlayer)
        FSoundPlayer = std::make_unique<TMediaSoundPlayer>(
            QStringList{AppSettings().Folders().DocumentsPath()});
    return *FSoundPlayer;
}

// Replaces the player outright, so a reference obtained earlier from SoundPlayer must not be used
// afterwards. After a null player, the next SoundPlayer call builds the default one.
void TMainForm::SetSoundPlayer(std::unique_ptr<TSoundPlayer> player) {
    FSoundPlayer = std::move(player);
}

// Renders a fixed label once, shows it, and prints that same bitmap if the operator accepts.
void TMainForm::FeedTest() {
    TPrintLabels labels;
    labels.SetWidth(450);
    labels.SetHeight(350);
    TPrintLabel& number = labels.Add();
    number.Text = QStringLiteral("31299");
    number.FontSize = 30;
    number.Align = TTextAlign::Trailing;
    TPrintLabel& paragraph = labels.Add();
    paragraph.Text = kFeedTestParagraph;
    paragraph.FontSize = 15;
    paragraph.Align = TTextAlign::Trailing;
    const QImage bitmap = PrintLabelsToBitmap(labels);

    auto* params = new TAsInputParams;
    params->AutoDispose = true;
    params->Add(QStringLiteral("Label"), TAsInputParamType::ipPicture).ValueBytes =
        BitmapToBytes(bitmap);
    QPointer<TMainForm> self(this);
    TAsDialog::InputQuery(
        QStringLiteral("test"), params,
        [self, bitmap](bool accepted) {
            if (!accepted || !self)
                return;
            // Read after the operator accepts and before the worker starts, because the printer
            // comes from a combo box, which belongs to the GUI thread.
            const TPrinterChoice printer = self->ChosenPrinter();
            std::shared_ptr<TPrinterLink> link = self->CreatePrinterLink();
            // The link was given the manager by dereference, without a share in it. This copy
            // keeps the manager alive for the print task even if the window goes first.
            std::shared_ptr<TBluetoothManager> bluetooth = self->FBluetooth;
            TVisualProcessHelper::Run(
                [printer, bitmap, link, bluetooth] {
                    // The profile and the command language are fixed here, unlike in LabelJob, so
                    // the test print does not follow those settings.
                    link->PrintBitmap(printer, bitmap, 1,
                                      TPrinterStreamOptions::ForProfile(TPrinterProfile::Designed(),
                                                                        TPrinterLanguage::plEscPos,
                                                                        0, false, 1000));
                },
                QStringLiteral("Print"));
        },
        QStringLiteral("OK"), QStringLiteral("Cancel"), 0);
}

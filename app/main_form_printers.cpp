// The printer choice: the printers a printer index addresses, and the saved selection.
#include "main_form.h"

#include "dialogs/as_dialog.h"
#include "printing/printer_link.h"
#include "settings/app_settings.h"

#include <QComboBox>
#include <QSignalBlocker>

void TMainForm::LoadPrinters() {
    // Filling is not a choice of the user: nothing is saved on the way.
    const QSignalBlocker blocker(cmbPrinter);
    cmbPrinter->clear();
    // The link's own list, so that the item index is the index printing goes to.
    TPrinterLink link(*FBluetooth, AppSettings().NetworkPrinters());
    QFont font = cmbPrinter->font();
    font.setBold(true);
    font.setPointSize(AppSettings().FontSize());
    for (const TPrinterChoice& printer : link.Printers()) {
        cmbPrinter->addItem(PrinterCaption(printer), printer.Address);
        const int index = cmbPrinter->count() - 1;
        cmbPrinter->setItemData(index, QVariant::fromValue(printer), PrinterChoiceRole);
        cmbPrinter->setItemData(index, font, Qt::FontRole);
        cmbPrinter->setItemData(index, int(Qt::AlignCenter), Qt::TextAlignmentRole);
        if (!printer.Available)
            cmbPrinter->setItemData(index, QColor(Qt::gray), Qt::ForegroundRole);
    }
    // An empty list says how to get a printer into it.
    cmbPrinter->setPlaceholderText(
        cmbPrinter->count() == 0
            ? QStringLiteral("No printer: pair one over Bluetooth, or add a network printer in "
                             "Settings")
            : QStringLiteral("Choose a printer"));
    const int selected = AppSettings().SelectedPrinter();
    cmbPrinter->setCurrentIndex(selected >= 0 && selected < cmbPrinter->count() ? selected : -1);
}

void TMainForm::PrinterChosen(int index) {
    AppSettings().SetSelectedPrinter(index);
    CallShowingErrors([] { AppSettings().Save(); });
}

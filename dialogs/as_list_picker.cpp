/*
 * Copies a combo box's entries into a searchable list dialog and carries the choice back by
 * position, so the entries must keep their order while the picker is open.
 */
#include "dialogs/as_list_picker.h"

#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"
#include "dialogs/as_input_controls.h"
#include "dialogs/as_list_view_params.h"

#include <QComboBox>
#include <QPointer>

void OpenListPicker(TInternalAsDialogForm& dialog, QComboBox* list, const QString& title) {
    auto* rows = new TAsListViewParams;
    // Hands the rows over to the page that shows them; nothing here deletes them.
    rows->AutoDispose = true;
    rows->ShowSearch = true;
    for (int i = 0; i < list->count(); ++i) {
        TAsListViewParam& row = rows->Add();
        row.Text = list->itemText(i);
        row.Detail =
            list->itemData(i, kInputKeyRole).toString() + QLatin1Char(' ') + list->itemText(i);
    }
    QPointer<TInternalAsDialogForm> host(&dialog);
    QPointer<QComboBox> chosen(list);
    dialog.hide();
    TAsDialog::ShowListView(
        title, rows,
        [host, chosen](bool accepted, int index) {
            // Index -1 means no row was selected.
            if (accepted && chosen && index >= 0 && index < chosen->count())
                chosen->setCurrentIndex(index);
            if (host)
                host->ShowHost();
        },
        QStringLiteral("OK"), QStringLiteral("Cancel"));
}

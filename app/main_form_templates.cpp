// The template list: filling it from the template table and what its entries do.
#include "main_form.h"

#include "main_form_images.h"

#include "dialogs/as_dialog.h"
#include "dialogs/as_menu_params.h"
#include "settings/list_view_utilities.h"
#include "templates/database_module.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <algorithm>

namespace {
constexpr int kEntryHeight = 60;
constexpr QRgb kDeleteTint = 0xFFFA8072;

// Draws an entry's name short of its size and "..." button, which sit over the entry's right
// end: a long name ends in an ellipsis instead of running under them.
class TTemplateEntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The name is cut on a copy of the option, so the model and the tooltip keep it whole. An
    // entry with no widget, or a widget with no layout, is drawn uncut.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem entry(option);
        initStyleOption(&entry, index);
        const auto* list = qobject_cast<const QListWidget*>(option.widget);
        const QWidget* accessory = list ? list->indexWidget(index) : nullptr;
        if (accessory && accessory->layout()) {
            const QStyle* style = list->style();
            const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &entry, list);
            // The smaller of the two right ends wins. With the entry's right edge at 299, an
            // accessory 80 wide and text from 64 to 290, free is 219 and the room is 219 - 64 =
            // 155. The clamp to 0 covers an accessory wider than what is left of the entry.
            const int free = option.rect.right() - accessory->layout()->minimumSize().width();
            const int room = std::max(0, std::min(text.right(), free) - text.left());
            entry.text = entry.fontMetrics.elidedText(entry.text, Qt::ElideRight, room);
        }
        // The style is called directly because the base class's paint would run initStyleOption
        // again and put the full name back.
        const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &entry, painter, option.widget);
    }
};

// Runs `action` on `form` if it still exists, showing whatever it throws.
template <typename F> TAsProc Guarded(TMainForm* form, F action) {
    // The menu can outlive the form, so the closure holds a QPointer and its own copy of the
    // action. A form that is gone makes the call do nothing.
    return [self = QPointer<TMainForm>(form), action] {
        if (self)
            CallShowingErrors([&] { action(*self); });
    };
}
} // namespace

QString TemplateSizeText(double width, double height) {
    // The default locale picks the decimal sign and the group separator is dropped, so 1000 by
    // 62.5 reads "1000x62.5", or "1000x62,5" where the comma is used. The shortest form leaves no
    // trailing zeros.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const auto text = [&](double value) {
        return locale.toString(value, 'f', QLocale::FloatingPointShortest);
    };
    return text(width) + QLatin1Char('x') + text(height);
}

// A case-sensitive search for either word anywhere in the field text. It only chooses the entry's
// icon.
bool TemplateHasBarcode(const QString& dataFields) {
    return dataFields.contains(QLatin1String("QR")) ||
           dataFields.contains(QLatin1String("Code128"));
}

void TMainForm::LoadTemplates() {
    // The delegate is set once, on the first load. The list does not take ownership in
    // setItemDelegate, so it is also passed as the parent that will delete it.
    if (!dynamic_cast<TTemplateEntryDelegate*>(lvTemplates->itemDelegate()))
        lvTemplates->setItemDelegate(new TTemplateEntryDelegate(lvTemplates));
    lvTemplates->clear();
    TSqlTableDataSet& table = FStore->TemplatesTable();
    table.Close();
    // Called for its effect after the Close, with the result dropped: the loop below reads through
    // the reference taken earlier and needs the table open again.
    FStore->TemplatesTable();
    // Entries are numbered from 1 in table order, and this number is what SetRecNo later gets. It
    // holds only while the table keeps its order and rows, so whatever adds or removes records
    // must load the list again.
    int recNo = 0;
    for (table.First(); !table.Eof(); table.Next())
        AppendTemplateEntry(
            ++recNo, table.FieldByName(QStringLiteral("Name")).AsString(),
            TemplateSizeText(table.FieldByName(QStringLiteral("Width")).AsFloat(),
                             table.FieldByName(QStringLiteral("Height")).AsFloat()),
            TemplateHasBarcode(table.FieldByName(QStringLiteral("DataFields")).AsString()));
}

void TMainForm::AppendTemplateEntry(int recNo, const QString& name, const QString& detail,
                                    bool barcode) {
    // Passing the list to the constructor appends the item and gives the list ownership.
    // setItemWidget below needs the item to be in the list already.
    auto* item = new QListWidgetItem(name, lvTemplates);
    item->setToolTip(name);
    item->setData(ListItemDetailRole, detail);
    item->setData(TemplateRecNoRole, recNo);
    item->setIcon(QIcon(OtherImages().at(barcode ? miBarcode : miLabelItem)));
    item->setSizeHint(QSize(0, kEntryHeight));

    // The detail and the entry's button sit at the right, over the entry's own drawing.
    auto* accessory = new QWidget;
    accessory->setObjectName(QStringLiteral("lytEntry"));
    accessory->setProperty("tag", recNo);
    auto* row = new QHBoxLayout(accessory);
    row->setContentsMargins(0, 0, 6, 0);
    // The stretch pushes the label and button to the right but adds nothing to the layout's
    // minimum width, which the delegate takes as the space to keep free.
    row->addStretch(1);
    auto* size = new QLabel(detail, accessory);
    size->setObjectName(QStringLiteral("lblDetail"));
    QPalette palette = size->palette();
    // Made after the theme ran: the entry's colours follow the list's.
    palette.setColor(QPalette::WindowText, lvTemplates->palette().color(QPalette::Text));
    // One palette serves both widgets: the label draws with WindowText, the button with
    // ButtonText.
    palette.setColor(QPalette::ButtonText, lvTemplates->palette().color(QPalette::Text));
    size->setPalette(palette);
    row->addWidget(size);
    auto* more = new QToolButton(accessory);
    more->setObjectName(QStringLiteral("btnEntry"));
    more->setText(QStringLiteral("..."));
    more->setAutoRaise(true);
    more->setPalette(palette);
    more->setProperty("tag", recNo);
    row->addWidget(more);
    // The number is captured by value, so the button edits its own record whichever entry is
    // current.
    connect(more, &QToolButton::clicked, this,
            [this, recNo] { CallShowingErrors([&] { EditRecord(recNo); }); });
    lvTemplates->setItemWidget(item, accessory);
}

// Entries carry record numbers, not IDs, so the ID is first turned into a number by counting
// through the table. An ID found in the third record selects the entry that holds 3. The result is
// false when no record has the ID or no entry has its number. The search moves the table's current
// record.
bool TMainForm::SelectTemplate(qint64 id) {
    TSqlTableDataSet& table = FStore->TemplatesTable();
    int recNo = 0;
    for (table.First(); !table.Eof(); table.Next()) {
        ++recNo;
        if (table.FieldByName(QStringLiteral("ID")).AsLargeInt() != id)
            continue;
        for (int row = 0; row < lvTemplates->count(); ++row) {
            QListWidgetItem* item = lvTemplates->item(row);
            if (item->data(TemplateRecNoRole).toInt() != recNo)
                continue;
            lvTemplates->setCurrentItem(item);
            item->setSelected(true);
            return true;
        }
    }
    return false;
}

void TMainForm::RefreshAll() {
    // Taps that reach the window while the templates are on their way refresh nothing.
    if (FTransfers.count(TTransfer::trGetTemplates) > 0)
        return;
    // The list is filled from the table as it stands before the templates are asked for, so the
    // present entries show meanwhile.
    LoadPrinters();
    LoadTemplates();
    GetTemplates();
}

void TMainForm::ShowItemMenu() {
    QListWidgetItem* item = lvTemplates->currentItem();
    // The current item can be unselected in Qt, so both are checked before a menu opens.
    if (!item || !item->isSelected())
        return;
    const int recNo = item->data(TemplateRecNoRole).toInt();
    auto* menu = new TAsMenuParams;
    menu->AutoDispose = true;
    menu->Images = &OtherImages();
    // Returns the new entry so that a caller can adjust it further, as Delete does with its tint.
    const auto add = [menu](const QString& name, int image, TAsProc action) {
        TAsMenuParam& entry = menu->Add();
        entry.Name = name;
        entry.ImageIndex = image;
        entry.Style = TAsButtonStyle::bsLine;
        entry.OnClick = std::move(action);
        return &entry;
    };
    add(QStringLiteral("Generate Label"), miStikora,
        Guarded(this, [](TMainForm& form) { form.GenerateLabelDialog(); }));
    add(QStringLiteral("Edit"), miChangeSize,
        Guarded(this, [](TMainForm& form) { form.EditTemplateDialog(); }));
    // Delete carries the record number read when the menu opened, so a later change of the current
    // entry does not change which record is asked about.
    add(QStringLiteral("Delete"), miCancel,
        Guarded(this, [recNo](TMainForm& form) { form.ConfirmDelete(recNo); }))
        ->TintColor = kDeleteTint;
    TAsDialog::ShowMenu(item->text(), menu, {});
}

// The question is answered later, through a callback, and the table is shared with the form's
// other methods. The record is therefore set twice: here to read the name, and again just before
// the delete.
void TMainForm::ConfirmDelete(int recNo) {
    TSqlTableDataSet& templates = FStore->TemplatesTable();
    templates.SetRecNo(recNo);
    // The template is named: the question must say which one goes.
    const QString name = templates.FieldByName(QStringLiteral("Name")).AsString();
    TAsDialog::ShowDialog(QStringLiteral("Delete selected template\n\n") + name,
                          [self = QPointer<TMainForm>(this), recNo](TModalResult result) {
                              if (!self || result != mrOk)
                                  return;
                              TSqlTableDataSet& table = self->FStore->TemplatesTable();
                              table.SetRecNo(recNo);
                              table.Delete();
                              // Deleting shifts the numbers behind it: with records 1, 2 and 3,
                              // removing 2 makes the old 3 the new 2. Reloading gives the entries
                              // matching numbers again.
                              self->LoadTemplates();
                          });
}

void TMainForm::EditRecord(int recNo) {
    TSqlTableDataSet& table = FStore->TemplatesTable();
    QPointer<TSqlTableDataSet> edited(&table);
    TAsDialog::InputQueryData(&table, recNo, [edited](bool accepted) {
        // The table can be destroyed or closed while the dialog is open, as LoadTemplates closes
        // it; there is then nothing to post or cancel.
        if (!edited || !edited->Active())
            return;
        if (accepted)
            edited->Post();
        else if (edited->State() != TDataSetState::dsBrowse)
            edited->Cancel();
    });
}

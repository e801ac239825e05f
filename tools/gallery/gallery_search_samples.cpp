/*
 * Opens the advanced search, with and without preset conditions, and an input form whose search
 * box fills a combo box. All three samples work on the one set behind Items, which is why the last
 * one clears its filter when it ends. The dialogs are opened first and their controls filled in
 * afterwards, found by object name among the application's widgets.
 */
#include "gallery_search_samples.h"

#include "data/mem_data_set.h"
#include "dialogs/as_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDoubleSpinBox>
#include <QLineEdit>

namespace {

TMemDataSet& Units() {
    static TMemDataSet units;
    // Filled on the first call only; while the set stays open, later calls return it as it is.
    if (!units.Active()) {
        units.AddField(QStringLiteral("Key"), TFieldType::ftString);
        units.AddField(QStringLiteral("Title"), TFieldType::ftString);
        units.Open();
        units.AppendRecord({"pc", "Piece"});
        units.AppendRecord({"bx", "Box"});
        units.AppendRecord({"kg", "Kilogram"});
    }
    return units;
}

TMemDataSet& Items() {
    static TMemDataSet items;
    if (!items.Active()) {
        items.AddField(QStringLiteral("Name"), TFieldType::ftWideString);
        items.AddField(QStringLiteral("Price"), TFieldType::ftFloat);
        items.AddField(QStringLiteral("Qty"), TFieldType::ftInteger);
        items.AddField(QStringLiteral("Added"), TFieldType::ftDate).SetDisplayLabel("Added on");
        items.AddField(QStringLiteral("Active"), TFieldType::ftBoolean);
        // Items hold only the key. The lookup matches it against Key in Units, so bx reads as Box.
        items.AddField(QStringLiteral("Unit"), TFieldType::ftString)
            .SetLookup(&Units(), QStringLiteral("Key"), QStringLiteral("Title"));
        items.Open();
        const QDate day(2024, 5, 1);
        const QStringList names{"Red roses", "Rosemary", "Tulips", "Lilies", "Roses, white"};
        // Prices rise from 2.5 to 12.5 and quantities from 0 to 40, with one day between dates.
        // Rows 0, 2 and 4 are active and sold by piece, the others inactive and sold by box, so
        // conditions on these fields split the rows.
        for (int i = 0; i < names.size(); ++i)
            items.AppendRecord({names.at(i), 2.5 * (i + 1), 10 * i, day.addDays(i), i % 2 == 0,
                                i % 2 ? "bx" : "pc"});
    }
    return items;
}

// A control of the newest dialog, by name.
template <typename T> T* Find(const QString& name) {
    // Both the name and the type must fit: a widget of the right name but another class is passed
    // over and the search goes on. Null when nothing fits, so callers test the result before using
    // it.
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->objectName() == name)
            if (auto* found = qobject_cast<T*>(widget))
                return found;
    return nullptr;
}

} // namespace

QList<TGallerySample> SearchSamples() {
    QList<TGallerySample> samples;
    samples << TGallerySample{QStringLiteral("advanced-search"), [] {
                                  auto* preset = new TAsSearchParams;
                                  preset->Autodispose = true;
                                  // Each row is operator, field name and comparison, in that
                                  // order. The field names must match those added in Items.
                                  const QList<QStringList> rows{{"AND", "Name", "%A%"},
                                                                {"AND", "Price", ">"},
                                                                {"OR", "Added", "="},
                                                                {"AND", "Unit", "="},
                                                                {"AND", "Active", "="}};
                                  for (const QStringList& row : rows) {
                                      // The preset carries no values; those for name, price and
                                      // unit are typed into the controls once the dialog is open.
                                      TAsSearchParam& param = preset->Add();
                                      param.aOperator = row.at(0);
                                      param.FieldName = row.at(1);
                                      param.aEquals = row.at(2);
                                  }
                                  TAsDialog::ShowAdvancedSearch(QStringLiteral("Advanced Search"),
                                                                &Items(), preset, {});
                                  // The control can be found only after the dialog has made it, so
                                  // this follows ShowAdvancedSearch. If the name is not found, the
                                  // step is skipped and the dialog just stays emptier.
                                  if (auto* name = Find<QLineEdit>("edtSearchRowName"))
                                      name->setText(QStringLiteral("rose"));
                                  if (auto* price = Find<QDoubleSpinBox>("edtSearchRowPrice"))
                                      price->setValue(2.5);
                                  if (auto* unit = Find<QComboBox>("edtSearchRowUnit"))
                                      unit->setCurrentIndex(0);
                              }};
    samples << TGallerySample{QStringLiteral("advanced-search-empty"), [] {
                                  // A null preset stands for no conditions to begin with, against
                                  // the five rows above.
                                  TAsDialog::ShowAdvancedSearch(QStringLiteral("Advanced Search"),
                                                                &Items(), nullptr, {});
                              }};
    samples << TGallerySample{
        QStringLiteral("fill-control"), [] {
            auto* params = new TAsInputParams;
            params->AutoDispose = true;
            TAsInputParam& search =
                params->Add(QStringLiteral("Search"), TAsInputParamType::ipSearchBox);
            // Describes how the search box feeds another input. ParamName has to equal the name of
            // the combo box added below, and the field names those in Items. The reference is
            // finished with before the next Add.
            TAsControlFillParam& fill = *search.FillControl;
            fill.ParamName = QStringLiteral("Item");
            fill.Source = &Items();
            fill.KeyField = QStringLiteral("Name");
            fill.DisplayField = QStringLiteral("Name");
            fill.FilterField = {QStringLiteral("Name")};
            params->Add(QStringLiteral("Item"), TAsInputParamType::ipComboBox).Min = 0;
            TAsDialog::InputQuery(QStringLiteral("Find an item"), params, [](bool) {
                // The fill works on the shared set, so a filter left behind would hide rows from
                // the next sample. It is switched off and emptied whichever way the form is
                // closed.
                Items().SetFiltered(false);
                Items().SetFilter({});
            });
            // Typing starts the fill without a user. Ignoring case, three of the five names
            // contain this text: Red roses, Rosemary and Roses, white.
            if (auto* box = Find<QLineEdit>("ctlQLineEdit0"))
                box->setText(QStringLiteral("ros"));
        }};
    return samples;
}

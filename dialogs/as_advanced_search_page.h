#pragma once

#include "dialogs/as_dialog_page.h"
#include "dialogs/as_dialog_types.h"
#include "dialogs/as_search_filter.h"

#include <QPointer>

#include <vector>

class QComboBox;
class QLabel;
class TAsButton;
class TAsRectangle;
class TAsSearchParams;
class TDataSet;
class TField;
class TInternalAsDialogForm;

// The advanced search: a top bar (pnlAdvancedSearch) to choose a conjunction, a field
// and a comparison and add a row for them, and the stacked rows (on sbAdvancedSearch),
// each a field, a comparison and a value control by the field's kind. When it closes,
// the rows become one filter text for the caller, accepted or not.
class TAsAdvancedSearchPage : public TAsDialogPage {
    Q_OBJECT
public:
    // The record set and the preset stay the caller's, unless the preset says
    // Autodispose. `onAccept` may be empty.
    TAsAdvancedSearchPage(TInternalAsDialogForm& host, TDataSet* dataSet, TAsSearchParams* preset,
                          TAsAcceptTextProc onAccept);
    ~TAsAdvancedSearchPage() override;

    // Builds the top bar, adds the preset rows and sizes the box.
    void Build();
    // Drops the caller's accept step (a search that could not be built).
    void DropAccept() { FOnAccept = nullptr; }

    // Adds a row for the field: nothing when the conjunction, the field or the
    // comparison is not offered (letter case aside), or the field has a row already.
    // With `advance` the field list moves on to the next field. True when added.
    bool AddRow(const QString& conjunction, const QString& fieldName, bool advance,
                const QString& comparison);
    // Removes the row at `index`; the rows below move up and the box shrinks.
    void RemoveRow(int index);
    int RowCount() const { return int(FRows.size()); }
    // The rows as one filter text.
    QString FilterText() const;

    QScrollArea* KeyboardPage() const override;
    void Finish(bool accepted) override;

private:
    struct TSearchRow {
        QPointer<TAsRectangle> Box;
        QLabel* Caption = nullptr;
        QWidget* Value = nullptr;
        QString Conjunction;
        QString FieldName;
        QString Label;
        QString Comparison;
        TAsSearchValueKind Kind = TAsSearchValueKind::svText;
    };

    QWidget* Content() const;
    void BuildTopBar();
    void AddClicked();
    // The selected field's comparisons, with its preselection.
    void FieldChanged();
    // `comparison` is a text box's prompt.
    QWidget* NewValueControl(const TField& field, TAsSearchValueKind kind,
                             const QString& comparison, QWidget* row);
    void FillLookupEntries(const TField& field, QComboBox* list) const;
    void CaptionRow(TSearchRow& row, bool first) const;
    // Stacks the rows from the top, 2 apart; gives the bottom of the last one.
    int StackRows();
    int TopBarHeight() const;
    int IndexOfRow(const QWidget* box) const;
    TAsSearchRowValue ValueOf(const TSearchRow& row) const;

    TInternalAsDialogForm& FHost;
    QPointer<TDataSet> FDataSet;
    TAsSearchParams* FPreset = nullptr;
    TAsAcceptTextProc FOnAccept;
    QComboBox* cmbAsOperator = nullptr;
    QComboBox* cmbAsSearchFields = nullptr;
    QComboBox* cmbAsEquals = nullptr;
    TAsButton* btnAsAdd = nullptr;
    std::vector<TSearchRow> FRows;
};

/*
 * Lets the user put together a filter from rows of field, comparison and value, inside widgets
 * that belong to the host dialog. Build fills the top bar and adds the preset's rows; after that
 * the "+" button adds rows through the same AddRow. FRows holds the rows in display order, and
 * each row's Kind ties the control made by NewValueControl to the way ValueOf reads it. FilterText
 * collects the values and has BuildSearchFilter write the text, which Finish hands to the
 * callback.
 */
#include "dialogs/as_advanced_search_page.h"

#include "base/guarded_call.h"
#include "data/data_set.h"
#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"
#include "dialogs/as_dialog_form_metrics.h"
#include "dialogs/as_input_controls.h"
#include "dialogs/as_list_picker.h"
#include "dialogs/as_rectangle.h"
#include "dialogs/as_search_params.h"
#include "dialogs/controls/as_button.h"
#include "dialogs/controls/as_wheel_guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QTimeEdit>
#include <QToolButton>

#include <limits>
#include <memory>

using namespace AsDialogMetrics;
using enum TAsSearchValueKind;

namespace {

constexpr QRgb kAddColor = 0xFF008000;
constexpr QRgb kRemoveColor = 0xFFFA8072;
constexpr int kRemoveWidth = 48;
constexpr int kValueHeight = 36;
constexpr int kRowGap = 2;
// A box this close to the window's height keeps its height; its rows scroll instead.
constexpr int kScreenReserve = 80;

// AND stands first because BuildTopBar preselects index 0.
const QStringList kConjunctions{QStringLiteral("AND"), QStringLiteral("OR")};

int FindIgnoringCase(const QComboBox* list, const QString& text) {
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Searches the entries' data, not their text: the list shows display labels, while the data holds
// the field names.
int FindFieldIgnoringCase(const QComboBox* list, const QString& name) {
    for (int i = 0; i < list->count(); ++i)
        if (list->itemData(i).toString().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void AddCentredEntry(QComboBox* list, const QString& text, const QVariant& data,
                     const QFont& font) {
    list->addItem(text, data);
    const int i = list->count() - 1;
    list->setItemData(i, int(Qt::AlignCenter), Qt::TextAlignmentRole);
    list->setItemData(i, font, Qt::FontRole);
}

TAsButton* NewOutlineButton(QWidget* owner, const QString& text, QRgb color, const QFont& font) {
    // Without a focus policy a click on the button leaves the keyboard focus in the value being
    // typed.
    auto* button = new TAsButton(owner);
    button->setFocusPolicy(Qt::NoFocus);
    button->SetThemeStyle(TAsButtonStyle::bsStroke);
    button->SetColor(color);
    button->SetPressEffect(TAsPressEffect::peInnerGlow);
    button->SetText(text);
    button->SetTextFont(font);
    return button;
}

} // namespace

TAsAdvancedSearchPage::TAsAdvancedSearchPage(TInternalAsDialogForm& host, TDataSet* dataSet,
                                             TAsSearchParams* preset, TAsAcceptTextProc onAccept)
    : TAsDialogPage(&host), FHost(host), FDataSet(dataSet), FPreset(preset),
      FOnAccept(std::move(onAccept)) {
    setObjectName(QStringLiteral("AdvancedSearchPage"));
}

TAsAdvancedSearchPage::~TAsAdvancedSearchPage() {
    // The scroll area and the top bar are the host's, so the page clears its own controls out of
    // them.
    DeleteControls(Content());
    DeleteControls(FHost.pnlAdvancedSearch);
    // A widget accepts no second layout, so this one must go before another page can build its bar
    // here.
    delete FHost.pnlAdvancedSearch->layout();
    // Build has already dropped the pointer to a preset that the caller keeps, so one still held
    // here is the page's to delete.
    if (FPreset && FPreset->Autodispose)
        delete FPreset;
}

QWidget* TAsAdvancedSearchPage::Content() const {
    return FHost.sbAdvancedSearch->widget();
}

QScrollArea* TAsAdvancedSearchPage::KeyboardPage() const {
    return FHost.sbAdvancedSearch;
}

int TAsAdvancedSearchPage::TopBarHeight() const {
    return FHost.pnlAdvancedSearch->height();
}

void TAsAdvancedSearchPage::Build() {
    FHost.PreparePage(FHost.sbAdvancedSearch, true);
    FHost.pnlAdvancedSearch->show();
    FHost.ArrangeBox();
    QScrollArea* area = FHost.sbAdvancedSearch;
    // The rows follow the page's width; the page is as high as its rows.
    area->setWidgetResizable(true);
    Content()->setMinimumHeight(0);
    KeepChildrenRightAnchored(Content());
    // Must come before the preset rows: AddRow looks up its conjunction, field and comparison in
    // the lists made here.
    BuildTopBar();
    TAsRectangle* box = FHost.rectMessageBox;
    // The box grows by the height of the bar, so that the bar takes no space from the rows.
    box->resize(box->width(), box->height() + TopBarHeight() + 2);
    FHost.CenterBox();
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    if (FPreset) {
        for (int i = 0; i < FPreset->Count(); ++i) {
            const TAsSearchParam& row = FPreset->Items(i);
            // The result is ignored: a preset row whose field, conjunction or comparison is not on
            // offer is left out, and the remaining ones are still added.
            AddRow(row.aOperator, row.FieldName, false, row.aEquals);
        }
        // Read once: a preset the caller keeps may be freed by the caller from now on.
        if (!FPreset->Autodispose)
            FPreset = nullptr;
    }
    // An index still below 0 means that no preset row selected a field. Selecting one here also
    // fills the comparisons, through FieldChanged.
    if (cmbAsSearchFields->count() > 1 && cmbAsSearchFields->currentIndex() < 0)
        cmbAsSearchFields->setCurrentIndex(0);
}

void TAsAdvancedSearchPage::BuildTopBar() {
    QWidget* bar = FHost.pnlAdvancedSearch;
    const QFont font = FHost.FormFont();
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(2, 4, 2, 4);
    layout->setSpacing(2);

    cmbAsOperator = new QComboBox(bar);
    cmbAsOperator->setObjectName(QStringLiteral("cmbAsOperator"));
    for (const QString& conjunction : kConjunctions)
        AddCentredEntry(cmbAsOperator, conjunction, conjunction, font);
    cmbAsOperator->setCurrentIndex(0);

    cmbAsSearchFields = new QComboBox(bar);
    cmbAsSearchFields->setObjectName(QStringLiteral("cmbAsSearchFields"));
    if (FDataSet)
        for (int i = 0; i < FDataSet->FieldCount(); ++i) {
            const TField& field = FDataSet->Fields(i);
            AddCentredEntry(cmbAsSearchFields, field.DisplayLabel(), field.FieldName(), font);
        }
    // Nothing chosen until a preset row or the first field is.
    cmbAsSearchFields->setCurrentIndex(-1);

    cmbAsEquals = new QComboBox(bar);
    cmbAsEquals->setObjectName(QStringLiteral("cmbAsEquals"));

    btnAsAdd = NewOutlineButton(bar, QStringLiteral("+"), kAddColor, FHost.FormFont(true));
    btnAsAdd->setObjectName(QStringLiteral("btnAsAdd"));
    btnAsAdd->setFixedWidth(kRemoveWidth);

    for (QComboBox* list : {cmbAsOperator, cmbAsSearchFields, cmbAsEquals}) {
        list->setFont(font);
        list->setFocusPolicy(Qt::NoFocus);
    }
    // The three lists share the width left over by the button in the ratio 2 to 5 to 2.
    layout->addWidget(cmbAsOperator, 2);
    layout->addWidget(cmbAsSearchFields, 5);
    layout->addWidget(cmbAsEquals, 2);
    layout->addWidget(btnAsAdd);
    // Connected after the field list is filled, because adding the first entry to an empty list
    // already changes its current index.
    connect(cmbAsSearchFields, &QComboBox::currentIndexChanged, this,
            &TAsAdvancedSearchPage::FieldChanged);
    connect(btnAsAdd, &TAsButton::Clicked, this, &TAsAdvancedSearchPage::AddClicked);
}

// Refills the comparisons to suit the chosen field's type. It runs directly within
// setCurrentIndex, so AddRow can search the new list right after selecting a field.
void TAsAdvancedSearchPage::FieldChanged() {
    cmbAsEquals->clear();
    const TField* field =
        FDataSet ? FDataSet->FindField(cmbAsSearchFields->currentData().toString()) : nullptr;
    if (!field)
        return;
    const QFont font = FHost.FormFont();
    for (const QString& comparison : SearchComparisons(field->DataType()))
        AddCentredEntry(cmbAsEquals, comparison, comparison, font);
    // If the preferred comparison is not in the list, findText gives -1 and nothing is selected;
    // "+" then adds no row, as AddRow refuses an empty comparison.
    cmbAsEquals->setCurrentIndex(
        cmbAsEquals->findText(PreselectedSearchComparison(field->DataType())));
}

void TAsAdvancedSearchPage::AddClicked() {
    // A lookup set that cannot be read is reported, not thrown into the event loop.
    CallShowingErrors([this] {
        AddRow(cmbAsOperator->currentText(), cmbAsSearchFields->currentData().toString(), true,
               cmbAsEquals->currentText());
    });
}

// Adds one row and returns true, or returns false without a row when something is not on offer or
// the field already has one. The top bar's selection may have changed even then. With `advance`
// the field list moves on, so that repeated clicks on "+" go through the fields in turn.
bool TAsAdvancedSearchPage::AddRow(const QString& conjunction, const QString& fieldName,
                                   bool advance, const QString& comparison) {
    const int conjunctionIndex = FindIgnoringCase(cmbAsOperator, conjunction);
    const int fieldIndex = FindFieldIgnoringCase(cmbAsSearchFields, fieldName);
    if (conjunctionIndex < 0 || fieldIndex < 0 || !FDataSet)
        return false;
    cmbAsOperator->setCurrentIndex(conjunctionIndex);
    // Has to precede the search for the comparison, since changing the field replaces the entries
    // of cmbAsEquals.
    cmbAsSearchFields->setCurrentIndex(fieldIndex);
    const int comparisonIndex =
        comparison.isEmpty() ? -1 : FindIgnoringCase(cmbAsEquals, comparison);
    if (comparisonIndex < 0)
        return false;
    // Taken from the list rather than the argument, so the name has the data set's spelling. A
    // preset's "price" becomes "Price", and the exact comparison below then finds duplicates.
    const QString name = cmbAsSearchFields->itemData(fieldIndex).toString();
    for (const TSearchRow& row : FRows)
        if (row.FieldName == name)
            return false;
    const TField& field = FDataSet->FieldByName(name);

    QWidget* content = Content();
    const int width = FHost.sbAdvancedSearch->viewport()->width();
    // QRect::bottom() is the last pixel inside, hence the + 1: a row at y 2 with height 70 ends at
    // 71, giving 72.
    const int bottomBefore = FRows.empty() ? 0 : FRows.back().Box->geometry().bottom() + 1;
    TSearchRow row;
    // The first row has nothing before it to be joined to, so it carries no conjunction.
    row.Conjunction = FRows.empty() ? QString() : cmbAsOperator->itemText(conjunctionIndex);
    row.FieldName = name;
    row.Label = field.DisplayLabel();
    row.Comparison = cmbAsEquals->itemText(comparisonIndex);
    row.Kind = SearchValueKind(field);

    auto* box = new TAsRectangle(content);
    // Until the row is in place: a lookup set that cannot be read leaves no empty row.
    std::unique_ptr<TAsRectangle> pending(box);
    box->setObjectName(QStringLiteral("rectSearchRow") + name);
    box->SetFillColor(kWhite);
    box->SetStrokeColor(FHost.Color());
    box->SetStrokeVisible(true);
    row.Box = box;
    const int rowWidth = width - 3;
    // The width must be set before the children are made, because NewValueControl sizes its
    // control from it. The height follows once the control's height is known.
    box->resize(rowWidth, 0);

    row.Caption = new QLabel(box);
    row.Caption->setObjectName(QStringLiteral("lblSearchRow") + name);
    // The row is white in either look.
    SetInputFont(row.Caption, FHost.FormFont(true), kBlack);
    auto* remove = NewOutlineButton(box, QStringLiteral("-"), kRemoveColor, FHost.FormFont(true));
    remove->setObjectName(QStringLiteral("btnRemoveSearchRow") + name);
    // The button remembers its box, not an index, since indexes shift when an earlier row is
    // removed.
    connect(remove, &TAsButton::Clicked, this, [this, box] {
        if (const int index = IndexOfRow(box); index >= 0)
            RemoveRow(index);
    });
    const int captionHeight = std::max(row.Caption->sizeHint().height(), kValueHeight - 6);
    row.Caption->setGeometry(4, 2, rowWidth - kRemoveWidth - 8, captionHeight);
    remove->setGeometry(rowWidth - kRemoveWidth - 2, 2, kRemoveWidth, captionHeight);

    row.Value = NewValueControl(field, row.Kind, row.Comparison, box);
    row.Value->setObjectName(QStringLiteral("edtSearchRow") + name);
    const int controlHeight = row.Value->height();
    // With a caption 30 high and a control 36 high, the control starts at y 32 and ends at 68. The
    // box becomes 70 high, which leaves 2 pixels below.
    row.Value->setGeometry(2, 2 + captionHeight, rowWidth - 5, controlHeight);
    box->resize(rowWidth, captionHeight + controlHeight + 4);
    KeepChildrenRightAnchored(box);
    // Called before the row joins FRows, so an empty list means that this row is the first.
    CaptionRow(row, FRows.empty());
    FRows.push_back(row);
    // The row is in place: its parent owns it from now on.
    static_cast<void>(pending.release());
    const int bottom = StackRows();
    box->show();

    TAsRectangle* dialog = FHost.rectMessageBox;
    // Worked out from the rows, not added to the present height. With one row of 70 above,
    // bottomBefore is 72, and a new row with the same parts needs 72 + 30 + 36 + 3 = 141 for the
    // rows.
    const int height = FHost.rectTitle->height() + kButtonBarHeight + TopBarHeight() +
                       (bottomBefore + captionHeight + controlHeight + 3) + 10;
    if (height < FHost.height() - kScreenReserve) {
        dialog->resize(dialog->width(), height);
        FHost.CenterBox();
        FHost.sbAdvancedSearch->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    // Once the dialog has stopped growing, a new row may lie below the visible part, so the page
    // scrolls down to it.
    FHost.sbAdvancedSearch->ensureVisible(0, bottom);
    row.Value->setFocus(Qt::OtherFocusReason);

    // On the last field the selection stays where it is instead of wrapping round.
    if (advance && fieldIndex + 1 < cmbAsSearchFields->count())
        cmbAsSearchFields->setCurrentIndex(fieldIndex + 1);
    return true;
}

// Makes the input for one kind of value as a child of the row. The widget class chosen for a kind
// must match the cast in ValueOf, so the two switches have to be changed together.
QWidget* TAsAdvancedSearchPage::NewValueControl(const TField& field, TAsSearchValueKind kind,
                                                const QString& comparison, QWidget* row) {
    QWidget* control = nullptr;
    switch (kind) {
    case svText: {
        auto* box = new QLineEdit(row);
        box->setPlaceholderText(comparison + QLatin1Char(' ') + field.DisplayLabel() +
                                QStringLiteral(" Value"));
        control = box;
        break;
    }
    case svInteger: {
        auto* box = new QSpinBox(row);
        // Set explicitly because a QSpinBox otherwise accepts only 0 to 99.
        box->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        control = box;
        break;
    }
    case svDecimal: {
        auto* box = new QDoubleSpinBox(row);
        // The default range of this box ends at 99.99 and has no negative numbers.
        box->setRange(-1e15, 1e15);
        box->setDecimals(2);
        control = box;
        break;
    }
    case svBoolean: {
        auto* box = new QCheckBox(field.DisplayLabel(), row);
        control = box;
        break;
    }
    case svDate: {
        auto* box = new QDateEdit(QDate::currentDate(), row);
        box->setCalendarPopup(true);
        box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        control = box;
        break;
    }
    case svTime: {
        auto* box = new QTimeEdit(QTime(0, 0), row);
        box->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        control = box;
        break;
    }
    case svLookup: {
        auto* list = new QComboBox(row);
        FillLookupEntries(field, list);
        // Filling the list selects its first entry; clearing that lets ValueOf tell a choice from
        // no choice.
        list->setCurrentIndex(-1);
        // The list picker, at the list's right end.
        auto* search = new QToolButton(list);
        search->setObjectName(QStringLiteral("btnSearchRow") + field.FieldName());
        search->setFocusPolicy(Qt::NoFocus);
        search->setIcon(list->style()->standardIcon(QStyle::SP_FileDialogContentsView));
        search->setIconSize(QSize(32, 32));
        // Sized before the button is placed, because the button's position is measured from the
        // list's right edge.
        list->resize(row->width() - 5, kToolButtonSize);
        search->setGeometry(list->width() - kToolButtonSize, 0, kToolButtonSize, kToolButtonSize);
        // The title is copied into the handler, which therefore does not depend on `field` when
        // the click comes later.
        connect(search, &QToolButton::clicked, this,
                [this, list, title = field.FieldName()] { OpenListPicker(FHost, list, title); });
        KeepChildrenRightAnchored(list);
        control = list;
        break;
    }
    }
    // Entry boxes have a face of their own; a check box's caption sits on the white row.
    const bool onRow = kind == svBoolean;
    SetInputFont(control, FHost.FormFont(), onRow ? kBlack : FHost.DarkTheme() ? kSilver : 0);
    control->resize(row->width() - 5, kind == svLookup ? kToolButtonSize : kValueHeight);
    KeepValueUnderPassingWheel(control);
    return control;
}

// "key|text" per record of the lookup set, or "Null" for a record without a text;
// the key rides along as the entry's data.
void TAsAdvancedSearchPage::FillLookupEntries(const TField& field, QComboBox* list) const {
    TDataSet* lookup = field.LookupDataSet();
    if (!lookup)
        return;
    // The key fields may be several names separated by semicolons; the first one is used, so "ID;
    // Code" gives "ID".
    const QString keyName = field.LookupKeyFields().section(QLatin1Char(';'), 0, 0).trimmed();
    // A closed lookup set is opened here and left open; its cursor ends up past the last record.
    if (!lookup->Active())
        lookup->Open();
    // Both references are taken once, before the loop: they read the record under the cursor, so
    // their values change with each Next.
    const TField& key = lookup->FieldByName(keyName);
    const TField& result = lookup->FieldByName(field.LookupResultField());
    const QFont font = FHost.FormFont();
    for (lookup->First(); !lookup->Eof(); lookup->Next()) {
        const QString text = result.IsNull()
                                 ? QStringLiteral("Null")
                                 : key.AsString() + QLatin1Char('|') + result.AsString();
        list->addItem(text, key.AsString());
        list->setItemData(list->count() - 1, font, Qt::FontRole);
    }
}

// Clears the conjunction in the row itself and not just in the caption, so the filter text leaves
// it out too. A row shown as "AND Price >" becomes "Price >" once it is first.
void TAsAdvancedSearchPage::CaptionRow(TSearchRow& row, bool first) const {
    if (first)
        row.Conjunction.clear();
    QString caption = row.Label + QLatin1Char(' ') + row.Comparison;
    if (!row.Conjunction.isEmpty())
        caption = row.Conjunction + QLatin1Char(' ') + caption;
    row.Caption->setText(caption);
}

// Places the rows from the top with a gap of 2 and returns the height used. Two rows of 70 go to y
// 2 and 74, and the result is 146. As the content's minimum height, this is what makes the area
// scroll.
int TAsAdvancedSearchPage::StackRows() {
    int y = kRowGap;
    for (const TSearchRow& row : FRows) {
        row.Box->move(kRowGap, y);
        y += row.Box->height() + kRowGap;
    }
    Content()->setMinimumHeight(y);
    return y;
}

int TAsAdvancedSearchPage::IndexOfRow(const QWidget* box) const {
    for (size_t i = 0; i < FRows.size(); ++i)
        if (FRows[i].Box == box)
            return int(i);
    // Reached when the box has already left FRows, for instance if its button fires again before
    // the deferred deletion.
    return -1;
}

void TAsAdvancedSearchPage::RemoveRow(int index) {
    if (index < 0 || index >= RowCount())
        return;
    TAsRectangle* box = FRows[size_t(index)].Box;
    const int height = box->height();
    // Erased before the captions are redone, so that front() is the row that now comes first.
    // `box` stays valid, as erasing drops the pointer and not the widget.
    FRows.erase(FRows.begin() + index);
    // The "-" button that asked for this is inside the row: it goes once its click is over.
    box->hide();
    box->deleteLater();
    if (!FRows.empty())
        CaptionRow(FRows.front(), true);
    StackRows();
    TAsRectangle* dialog = FHost.rectMessageBox;
    dialog->resize(dialog->width(), dialog->height() - height);
    FHost.CenterBox();
    FHost.sbAdvancedSearch->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// Reads the control as it stands now. The casts are unchecked and rely on Kind being the one the
// control was made for.
TAsSearchRowValue TAsAdvancedSearchPage::ValueOf(const TSearchRow& row) const {
    TAsSearchRowValue value{row.Conjunction, row.FieldName, row.Comparison, row.Kind, {}};
    switch (row.Kind) {
    case svText:
        value.Value = static_cast<QLineEdit*>(row.Value)->text();
        break;
    case svInteger:
        // Widened to 64 bits, the integer type that filter operands hold.
        value.Value = qint64(static_cast<QSpinBox*>(row.Value)->value());
        break;
    case svDecimal:
        value.Value = static_cast<QDoubleSpinBox*>(row.Value)->value();
        break;
    case svBoolean:
        value.Value = static_cast<QCheckBox*>(row.Value)->isChecked();
        break;
    case svDate:
        value.Value = static_cast<QDateEdit*>(row.Value)->date();
        break;
    case svTime:
        value.Value = static_cast<QTimeEdit*>(row.Value)->time();
        break;
    case svLookup: {
        const auto* list = static_cast<QComboBox*>(row.Value);
        // With nothing chosen the value stays an invalid QVariant, which differs from a chosen
        // entry whose key is an empty text.
        if (list->currentIndex() >= 0)
            value.Value = list->currentData().toString();
        break;
    }
    }
    return value;
}

// The rows go over in display order, so each conjunction joins its row to the one shown above it.
QString TAsAdvancedSearchPage::FilterText() const {
    QList<TAsSearchRowValue> rows;
    for (const TSearchRow& row : FRows)
        rows << ValueOf(row);
    return BuildSearchFilter(rows);
}

void TAsAdvancedSearchPage::Finish(bool accepted) {
    if (!FOnAccept)
        return;
    // The filter text is built inside the guarded call, so an error raised while building it is
    // treated like one from the callback. It is built and passed on whether or not the dialog was
    // accepted.
    CallDroppingErrors([&] { FOnAccept(accepted, FilterText()); });
}

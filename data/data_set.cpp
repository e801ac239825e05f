/*
 * Keeps the records in FRows and shows them through a view: the cursor is a position in that view,
 * and RowAt turns it into a row index. Edits, inserts and key searches are written to FBuffer, and
 * FState decides whether a field is read from there or from the current row. Posting validates the
 * buffer, passes it to the backend hook, and only then changes FRows and repairs the view and
 * cursor. Fields are set up while the set is closed; Open then loads the rows, compiles the filter
 * and builds the view.
 */
#include "data_set.h"

#include "data/data_set_exception.h"
#include "field_value.h"
#include "filter_expression.h"

#include <algorithm>

namespace {

// CurrentValue returns a reference, so the value it gives when there is no current record has to
// outlive the call.
const QVariant NullValue;

bool IsNull(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

} // namespace

TDataSet::TDataSet(QObject* parent) : QObject(parent) {}

// Defined here because the header only forward-declares TFilterExpression, and the unique_ptr
// needs the complete type to destroy it.
TDataSet::~TDataSet() = default;

// ---- fields ----------------------------------------------------------------------------

TField& TDataSet::AddField(const QString& name, TFieldType type, int size, bool required) {
    CheckInactive();
    if (name.trimmed().isEmpty())
        throw TDataSetException(QStringLiteral("A field needs a name"));
    // FindField ignores case, so "Code" and "CODE" count as duplicates.
    if (FindField(name))
        throw TDataSetException(QStringLiteral("Duplicate field name '%1'").arg(name));
    // The index is the field count before the push, so the first field gets 0. Fields are held by
    // pointer, so references handed out earlier stay valid when the vector grows, until
    // ClearFields.
    FFields.push_back(
        std::make_unique<TField>(*this, int(FFields.size()), name, type, size, required));
    // Rows already present get an empty value for the new field, because a field's index is used
    // directly as an index into the record.
    for (TRecord& row : FRows)
        row.emplace_back();
    return *FFields.back();
}

void TDataSet::ClearFields() {
    CheckInactive();
    FFields.clear();
    FRows.clear();
}

TField& TDataSet::Fields(int index) const {
    if (index < 0 || index >= FieldCount())
        throw TDataSetException(QStringLiteral("Field index %1 out of range (0 to %2)")
                                    .arg(index)
                                    .arg(FieldCount() - 1));
    return *FFields[std::size_t(index)];
}

TField* TDataSet::FindField(const QString& name) const {
    for (const auto& field : FFields)
        if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    return nullptr;
}

TField& TDataSet::FieldByName(const QString& name) const {
    if (TField* field = FindField(name))
        return *field;
    throw TDataSetException(QStringLiteral("Field '%1' not found").arg(name));
}

QStringList TDataSet::FieldNames() const {
    QStringList names;
    for (const auto& field : FFields)
        names << field->FieldName();
    return names;
}

// ---- open and close --------------------------------------------------------------------

void TDataSet::CheckActive() const {
    if (!Active())
        throw TDataSetException(
            QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::CheckInactive() const {
    if (Active())
        throw TDataSetException(QStringLiteral("Cannot perform this operation on an open dataset"));
}

void TDataSet::Open() {
    if (Active())
        return;
    // The state is still dsInactive while the hook runs, so a backend can call AddField from it
    // without failing CheckInactive.
    DoOpen();
    try {
        // Compiled after DoOpen, so that fields added by the hook can be bound. With filtering
        // off, nothing is compiled, and a filter text naming an unknown field does not stop the
        // set from opening.
        FFilter = FFiltered ? CompileFilter(FFilterText, FFilterOptions) : nullptr;
    } catch (...) {
        // Whatever the failure, the set stays closed; the error itself goes on unchanged.
        DoClose();
        throw;
    }
    // The state has to change before the cursor is placed, since RecordCount answers 0 for an
    // inactive set.
    FState = TDataSetState::dsBrowse;
    RebuildView();
    FCursor = RecordCount() > 0 ? 0 : -1;
    FBof = true;
    FEof = RecordCount() == 0;
}

void TDataSet::Close() {
    if (!Active())
        return;
    // A pending edit is dropped without reaching DoPost. DoClose comes last, when neither the view
    // nor the cursor refers to a row any more, so it is free to release FRows.
    FBuffer.clear();
    FModified = false;
    FState = TDataSetState::dsInactive;
    FFilter.reset();
    FView.clear();
    FViewAll = true;
    FCursor = -1;
    FBof = FEof = true;
    DoClose();
}

// A pending edit is dropped, not posted, since the row it belongs to is being replaced. The filter
// stays in force, and the cursor goes to the first record that passes it.
void TDataSet::ReplaceRows(std::vector<TRecord> rows) {
    CheckActive();
    FBuffer.clear();
    FModified = false;
    FState = TDataSetState::dsBrowse;
    FRows = std::move(rows);
    RebuildView();
    FCursor = RecordCount() > 0 ? 0 : -1;
    FBof = true;
    FEof = RecordCount() == 0;
}

// ---- the view and the cursor -----------------------------------------------------------

int TDataSet::RecordCount() const {
    if (!Active())
        return 0;
    return int(FViewAll ? FRows.size() : FView.size());
}

// The position is not checked: it must lie between 0 and RecordCount() - 1. With FView {1, 3, 4},
// position 1 is row 3.
qsizetype TDataSet::RowAt(qsizetype position) const {
    return FViewAll ? position : FView[std::size_t(position)];
}

qsizetype TDataSet::PositionOfRow(qsizetype row) const {
    if (FViewAll)
        return row >= 0 && row < qsizetype(FRows.size()) ? row : -1;
    // The binary search relies on FView being ascending. With {1, 3, 4}, row 3 gives position 1,
    // while row 2 stops at the 3, differs from it and gives -1.
    const auto it = std::lower_bound(FView.begin(), FView.end(), row);
    return it != FView.end() && *it == row ? qsizetype(it - FView.begin()) : -1;
}

qsizetype TDataSet::CurrentRow() const {
    return FCursor >= 0 ? RowAt(FCursor) : -1;
}

bool TDataSet::RowVisible(const TRecord& record) const {
    return !FFiltered || !FFilter || FFilter->Matches(record);
}

void TDataSet::RebuildView() {
    FView.clear();
    FViewAll = !FFiltered || !FFilter;
    if (FViewAll)
        return;
    for (qsizetype row = 0; row < qsizetype(FRows.size()); ++row)
        if (FFilter->Matches(FRows[std::size_t(row)]))
            FView.push_back(row);
}

// After the filter changed: stay on the same record when it is still visible, else go
// to the first.
void TDataSet::PlaceCursorAfterViewChange(qsizetype keepRow) {
    const qsizetype position = keepRow >= 0 ? PositionOfRow(keepRow) : -1;
    if (position >= 0) {
        FCursor = position;
        FBof = FEof = false;
        return;
    }
    FCursor = RecordCount() > 0 ? 0 : -1;
    FBof = true;
    FEof = RecordCount() == 0;
}

int TDataSet::RecNo() const {
    // A new record is not in FRows yet, so its number comes from where it would go: appending to
    // three records shows 4.
    if (FState == TDataSetState::dsInsert)
        return int(FInsertPosition + 1);
    return Active() && FCursor >= 0 ? int(FCursor + 1) : 0;
}

void TDataSet::SetRecNo(int recNo) {
    CheckActive();
    // Settled before the range check, because posting can add a record or drop one from the view
    // and so change the count.
    CheckBrowseMode();
    if (recNo < 1 || recNo > RecordCount())
        throw TDataSetException(QStringLiteral("Record number %1 is out of range (1 to %2)")
                                    .arg(recNo)
                                    .arg(RecordCount()));
    FCursor = recNo - 1;
    FBof = FEof = false;
}

void TDataSet::First() {
    CheckActive();
    CheckBrowseMode();
    FCursor = RecordCount() > 0 ? 0 : -1;
    FBof = true;
    FEof = RecordCount() == 0;
}

void TDataSet::Last() {
    CheckActive();
    CheckBrowseMode();
    FCursor = RecordCount() - 1;
    FEof = true;
    FBof = RecordCount() == 0;
}

void TDataSet::Next() {
    CheckActive();
    CheckBrowseMode();
    if (FCursor + 1 < RecordCount()) {
        ++FCursor;
        FBof = FEof = false;
    } else {
        // The cursor stays on the last record and only the flag changes, so a loop that calls Next
        // until Eof still handles that record. Prior does the same at the first record with Bof.
        FEof = true;
    }
}

void TDataSet::Prior() {
    CheckActive();
    CheckBrowseMode();
    if (FCursor > 0) {
        --FCursor;
        FBof = FEof = false;
    } else {
        FBof = true;
    }
}

// ---- values ----------------------------------------------------------------------------

const QVariant& TDataSet::CurrentValue(int fieldIndex) const {
    CheckActive();
    // In these three states the fields show the unposted buffer; the row in FRows keeps its old
    // values until Post.
    switch (FState) {
    case TDataSetState::dsEdit:
    case TDataSetState::dsInsert:
    case TDataSetState::dsSetKey:
        return FBuffer[std::size_t(fieldIndex)];
    default:
        break;
    }
    if (FCursor < 0)
        return NullValue;
    return FRows[std::size_t(CurrentRow())][std::size_t(fieldIndex)];
}

void TDataSet::WriteCurrentValue(const TField& field, const QVariant& value) {
    CheckActive();
    const bool editing = FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert;
    if (!editing && FState != TDataSetState::dsSetKey)
        throw TDataSetException(QStringLiteral("Dataset not in edit or insert mode"));
    // Read-only fields can still be written in set-key mode, where the buffer holds search values
    // and is never stored as a record.
    if (editing && field.ReadOnly())
        throw TDataSetException(
            QStringLiteral("Field '%1' cannot be modified").arg(field.FieldName()));
    FBuffer[std::size_t(field.Index())] =
        FieldValue::Convert(value, field.DataType(), field.FieldName());
    // A write marks the record as modified even when the value is the same as before, so
    // CheckBrowseMode will post it rather than cancel it.
    if (editing)
        FModified = true;
}

// ---- editing ---------------------------------------------------------------------------

void TDataSet::CheckBrowseMode() {
    CheckActive();
    switch (FState) {
    case TDataSetState::dsEdit:
    case TDataSetState::dsInsert:
        // An insert in which nothing was written disappears here instead of leaving an empty
        // record. When Post throws, the set stays in its editing state, and the move or filter
        // change that called this does not happen.
        if (FModified)
            Post();
        else
            Cancel();
        break;
    case TDataSetState::dsSetKey:
        Cancel();
        break;
    default:
        break;
    }
}

void TDataSet::Edit() {
    CheckActive();
    if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert)
        return;
    CheckBrowseMode();
    // There is no row to copy into the buffer, either because the set is empty or because the
    // filter hides every record, so editing starts a new one.
    if (RecordCount() == 0) {
        Insert();
        return;
    }
    FBuffer = FRows[std::size_t(CurrentRow())];
    FModified = false;
    FState = TDataSetState::dsEdit;
}

void TDataSet::Insert() {
    CheckActive();
    CheckBrowseMode();
    FCursorBeforeInsert = FCursor;
    // The new record goes before the current one. Without a current record FCursor is -1, and the
    // position becomes 0.
    FInsertPosition = std::max<qsizetype>(FCursor, 0);
    FBuffer.assign(FFields.size(), QVariant());
    FModified = false;
    FState = TDataSetState::dsInsert;
}

void TDataSet::Append() {
    CheckActive();
    CheckBrowseMode();
    FCursorBeforeInsert = FCursor;
    // One past the last visible position, which PostInsert takes to mean the end of FRows.
    FInsertPosition = RecordCount();
    FBuffer.assign(FFields.size(), QVariant());
    FModified = false;
    FState = TDataSetState::dsInsert;
}

// Auto-increment fields are exempt because this check runs before DoPost, which may still fill in
// a generated key.
void TDataSet::ValidateRequired() const {
    for (const auto& field : FFields)
        if (field->Required() && field->DataType() != TFieldType::ftAutoInc &&
            IsNull(FBuffer[std::size_t(field->Index())]))
            throw TDataSetException(
                QStringLiteral("Field '%1' must have a value").arg(field->FieldName()));
}

void TDataSet::Post() {
    CheckActive();
    if (FState == TDataSetState::dsEdit)
        PostEdit();
    else if (FState == TDataSetState::dsInsert)
        PostInsert();
}

void TDataSet::PostEdit() {
    ValidateRequired();
    const qsizetype row = CurrentRow();
    // The hook gets the new values and the old row together, so it must run before the row is
    // overwritten, and its changes to the buffer are stored too. If it throws, the row is
    // unchanged and the set is still in dsEdit.
    DoPost(FBuffer, &FRows[std::size_t(row)]);
    FRows[std::size_t(row)] = std::move(FBuffer);
    FBuffer.clear();
    FModified = false;
    FState = TDataSetState::dsBrowse;
    FBof = FEof = false;
    if (FViewAll || RowVisible(FRows[std::size_t(row)]))
        return;
    // The record no longer passes the filter: it leaves the view, and the record after
    // it becomes current.
    FView.erase(FView.begin() + FCursor);
    // If the record that left was last in the view, the cursor steps back to the new last one; an
    // emptied view gives -1.
    if (FCursor >= RecordCount())
        FCursor = RecordCount() - 1;
    FEof = FBof = RecordCount() == 0;
}

void TDataSet::PostInsert() {
    ValidateRequired();
    DoPost(FBuffer, nullptr);
    const qsizetype count = RecordCount();
    // Turns the view position into a row. With five rows and FView {1, 3}, position 1 inserts at
    // row 3, while position 2 lies past the view and inserts at row 5, the end of FRows.
    const qsizetype row =
        FInsertPosition < count ? RowAt(FInsertPosition) : qsizetype(FRows.size());
    FRows.insert(FRows.begin() + row, std::move(FBuffer));
    FBuffer.clear();
    FModified = false;
    FState = TDataSetState::dsBrowse;
    FBof = FEof = false;
    if (FViewAll) {
        FCursor = row;
        return;
    }
    // Rows from the insertion point on have moved down by one. Inserting at row 3 turns {1, 3}
    // into {1, 4}, and adding the 3 at position 1 then gives {1, 3, 4}, still ascending as
    // PositionOfRow requires.
    for (qsizetype& r : FView)
        if (r >= row)
            ++r;
    if (RowVisible(FRows[std::size_t(row)])) {
        FView.insert(FView.begin() + FInsertPosition, row);
        FCursor = FInsertPosition;
    } else {
        // The record is stored but the filter hides it, so the cursor goes back to the record that
        // was current before the insert.
        FCursor = std::min(FCursorBeforeInsert, qsizetype(RecordCount()) - 1);
        FBof = FEof = RecordCount() == 0;
    }
}

void TDataSet::Cancel() {
    CheckActive();
    if (FState == TDataSetState::dsBrowse)
        return;
    const bool inserting = FState == TDataSetState::dsInsert;
    FBuffer.clear();
    FModified = false;
    FState = TDataSetState::dsBrowse;
    if (inserting)
        FCursor = FCursorBeforeInsert;
}

void TDataSet::Delete() {
    CheckActive();
    // An unposted insert has no row to delete and the backend has not been told of it, so dropping
    // the buffer is enough.
    if (FState == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    // A pending edit is dropped, not posted: posting could push the record out of the view and
    // make the next one current, which would then be deleted instead.
    Cancel();
    if (RecordCount() == 0)
        throw TDataSetException(
            QStringLiteral("Cannot perform this operation on an empty dataset"));
    const qsizetype row = CurrentRow();
    // Called before anything is erased, so if the hook throws, the rows, the view and the cursor
    // are as they were. The pending edit is already gone by then.
    DoDelete(FRows[std::size_t(row)]);
    // Taken before the erase, which lowers RecordCount.
    const bool wasLast = FCursor == RecordCount() - 1;
    FRows.erase(FRows.begin() + row);
    // Later rows have moved up by one. Deleting row 2 from FView {0, 2, 4} leaves {0, 3}, and the
    // unchanged cursor 1 now points at what was row 4.
    if (!FViewAll) {
        FView.erase(FView.begin() + FCursor);
        for (qsizetype& r : FView)
            if (r > row)
                --r;
    }
    // The record after the deleted one becomes current; deleting the last record leaves
    // the set at its end.
    if (FCursor >= RecordCount())
        FCursor = RecordCount() - 1;
    FBof = RecordCount() == 0;
    FEof = wasLast || RecordCount() == 0;
}

void TDataSet::AppendRecord(const QVariantList& values) {
    // Checked before Append, so a list that is too long does not settle a pending edit. A shorter
    // list is accepted: the remaining fields stay null, and Post refuses the record if one of them
    // is required.
    if (values.size() > FieldCount())
        throw TDataSetException(
            QStringLiteral("%1 values given for %2 fields").arg(values.size()).arg(FieldCount()));
    Append();
    try {
        for (int i = 0; i < values.size(); ++i)
            Fields(i).SetValue(values[i]);
        Post();
    } catch (...) {
        // Whatever the failure, no half-filled record is left behind; the error goes on.
        Cancel();
        throw;
    }
}

void TDataSet::DoPost(TRecord&, const TRecord*) {}

void TDataSet::DoDelete(const TRecord&) {}

// ---- key search ------------------------------------------------------------------------

void TDataSet::SetKey() {
    CheckActive();
    CheckBrowseMode();
    FBuffer.assign(FFields.size(), QVariant());
    FState = TDataSetState::dsSetKey;
}

bool TDataSet::GotoKey() {
    CheckActive();
    if (FState != TDataSetState::dsSetKey)
        throw TDataSetException(QStringLiteral("Dataset not in set-key mode"));
    // Fields left null since SetKey take no part in the search, so this way of searching cannot
    // look for null values. The keys are copied out because the buffer is cleared before the
    // search starts.
    std::vector<std::pair<int, QVariant>> keys;
    for (int i = 0; i < FieldCount(); ++i)
        if (!IsNull(FBuffer[std::size_t(i)]))
            keys.emplace_back(i, FBuffer[std::size_t(i)]);
    FBuffer.clear();
    FState = TDataSetState::dsBrowse;
    // Without this, an empty key list would match the first record, since MatchesKeys finds
    // nothing to reject.
    if (keys.empty())
        return false;
    for (qsizetype pos = 0; pos < RecordCount(); ++pos)
        if (MatchesKeys(FRows[std::size_t(RowAt(pos))], keys, {})) {
            FCursor = pos;
            FBof = FEof = false;
            return true;
        }
    return false;
}

// ---- filter ----------------------------------------------------------------------------

std::unique_ptr<TFilterExpression> TDataSet::CompileFilter(const QString& text,
                                                           TFilterOptions options) const {
    const auto tree = ParseFilter(text);
    // No tree means no condition: the null result makes RebuildView show every row, even with
    // FFiltered on.
    if (!tree)
        return nullptr;
    const Qt::CaseSensitivity cs = options.testFlag(TFilterOption::foCaseInsensitive)
                                       ? Qt::CaseInsensitive
                                       : Qt::CaseSensitive;
    return std::make_unique<TFilterExpression>(text, *tree, *this, cs);
}

// Everything that can fail (parsing, binding, posting a pending edit) happens before
// anything changes, so a rejected filter leaves the previous one in force.
void TDataSet::ChangeFilter(const QString& text, bool filtered, TFilterOptions options) {
    if (!Active()) {
        // Parsed only so that malformed text is refused at once; the result is dropped. Binding to
        // the fields waits for Open, since the fields can still change while the set is closed.
        ParseFilter(text);
        FFilterText = text;
        FFiltered = filtered;
        FFilterOptions = options;
        return;
    }
    // Compiled even when filtering is off, so switching it on later cannot be the first time the
    // text is checked against the fields.
    auto compiled = CompileFilter(text, options);
    CheckBrowseMode();
    // Read after the pending edit is settled, as posting can shift rows and move the cursor. A row
    // index is kept rather than a position, because positions change when the view is rebuilt.
    const qsizetype keepRow = CurrentRow();
    FFilterText = text;
    FFiltered = filtered;
    FFilterOptions = options;
    FFilter = std::move(compiled);
    RebuildView();
    PlaceCursorAfterViewChange(keepRow);
}

void TDataSet::SetFilter(const QString& filter) {
    if (filter != FFilterText)
        ChangeFilter(filter, FFiltered, FFilterOptions);
}

void TDataSet::SetFiltered(bool filtered) {
    if (filtered != FFiltered)
        ChangeFilter(FFilterText, filtered, FFilterOptions);
}

void TDataSet::SetFilterOptions(TFilterOptions options) {
    if (options != FFilterOptions)
        ChangeFilter(FFilterText, FFiltered, options);
}

// ---- locate ----------------------------------------------------------------------------

std::vector<std::pair<int, QVariant>> TDataSet::ResolveKeys(const QString& keyFields,
                                                            const QVariant& keyValues) const {
    const QStringList names = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.isEmpty())
        throw TDataSetException(QStringLiteral("No key fields given"));
    QVariantList values;
    // Only a QVariantList is spread over the key fields; another kind of value, a QStringList
    // included, counts as one value.
    if (keyValues.typeId() == QMetaType::QVariantList)
        values = keyValues.toList();
    else
        values << keyValues;
    if (values.size() != names.size())
        throw TDataSetException(QStringLiteral("%1 key values given for %2 key fields")
                                    .arg(values.size())
                                    .arg(names.size()));
    std::vector<std::pair<int, QVariant>> keys;
    keys.reserve(std::size_t(names.size()));
    // Names are trimmed, so "Code; Size" works as well as "Code;Size".
    for (int i = 0; i < names.size(); ++i)
        keys.emplace_back(FieldByName(names[i].trimmed()).Index(), values[i]);
    return keys;
}

bool TDataSet::MatchesKeys(const TRecord& record, const std::vector<std::pair<int, QVariant>>& keys,
                           TLocateOptions options) const {
    const Qt::CaseSensitivity cs = options.testFlag(TLocateOption::loCaseInsensitive)
                                       ? Qt::CaseInsensitive
                                       : Qt::CaseSensitive;
    for (const auto& [index, wanted] : keys) {
        const QVariant& value = record[std::size_t(index)];
        // Null matches only null, whichever options are set. Handling it first keeps nulls out of
        // the text and value comparisons below.
        if (IsNull(wanted) || IsNull(value)) {
            if (IsNull(wanted) != IsNull(value))
                return false;
            continue;
        }
        // Both sides are compared as text, whatever the field's type, and the stored value must
        // begin with the wanted one.
        if (options.testFlag(TLocateOption::loPartialKey)) {
            if (!FieldValue::ToText(value).startsWith(FieldValue::ToText(wanted), cs))
                return false;
            continue;
        }
        const auto order = FieldValue::Compare(value, wanted, cs);
        // An empty order, where the two values have no comparison result, counts as a mismatch.
        if (!order || *order != 0)
            return false;
    }
    return true;
}

bool TDataSet::Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options) {
    CheckActive();
    // The pending edit is settled before the keys are resolved, so it is already posted or
    // cancelled if a wrong field name then throws. A search that finds nothing leaves the cursor
    // and both flags alone.
    CheckBrowseMode();
    const auto keys = ResolveKeys(keyFields, keyValues);
    for (qsizetype pos = 0; pos < RecordCount(); ++pos)
        if (MatchesKeys(FRows[std::size_t(RowAt(pos))], keys, options)) {
            FCursor = pos;
            FBof = FEof = false;
            return true;
        }
    return false;
}

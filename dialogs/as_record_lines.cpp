/*
 * Builds the main and the detail line of a list row from the record the set is on. The constructor
 * turns names into field pointers once, and Text and Detail read through them, so the record set
 * and its fields must outlive this object. Named fields win over the default ones found by
 * scanning the set.
 */
#include "dialogs/as_record_lines.h"

#include "data/data_set.h"
#include "dialogs/as_number_text.h"

namespace {
bool IsLineField(const TField& field) {
    return IsTextFieldType(field.DataType()) || field.HasLookup();
}

QList<const TField*> Named(const TDataSet& dataSet, const QStringList& names) {
    QList<const TField*> fields;
    for (const QString& name : names)
        fields << &dataSet.FieldByName(name);
    return fields;
}
} // namespace

TAsRecordLines::TAsRecordLines(const TDataSet& dataSet, const QStringList& textFields,
                               const QStringList& detailFields)
    : FDataSet(dataSet), FTextFields(Named(dataSet, textFields)),
      FDetailFields(Named(dataSet, detailFields)) {
    // With the fields Id (a number), Name and City (both text), Name becomes the main line and
    // City the second.
    for (int i = 0; i < dataSet.FieldCount() && !FTextField; ++i)
        if (IsLineField(dataSet.Fields(i)))
            FTextField = &dataSet.Fields(i);
    for (int i = 0; i < dataSet.FieldCount() && !FDetailField; ++i) {
        const TField& field = dataSet.Fields(i);
        if (IsLineField(field) && (!FTextField || field.FieldName() != FTextField->FieldName()))
            FDetailField = &field;
    }
}

QString TAsRecordLines::FieldText(const TField& field) {
    // Tested first, so a lookup over a floating-point key shows its text and not the key.
    if (field.HasLookup())
        return field.GetLookupText();
    if (IsFloatFieldType(field.DataType()))
        return field.IsNull() ? QString() : UpToFourDecimalsText(field.AsFloat());
    return field.AsString();
}

QString TAsRecordLines::Joined(const QList<const TField*>& fields, bool detail) {
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += QLatin1Char(' ');
        // A looked-up text in the second line keeps a blank of its own before it.
        if (detail && fields[i]->HasLookup())
            line += QLatin1Char(' ');
        // An empty text keeps its separator: "A", "" and "B" join to "A  B" with two blanks.
        line += FieldText(*fields[i]);
    }
    return line;
}

QString TAsRecordLines::Text() const {
    if (!FTextFields.isEmpty())
        return Joined(FTextFields, false);
    QString line = FTextField ? FTextField->GetLookupText() : QString();
    // An empty default text gives way to the set's first field, whatever its type.
    if (line.isEmpty() && FDataSet.FieldCount() > 0)
        line = FDataSet.Fields(0).GetLookupText();
    return line;
}

QString TAsRecordLines::Detail() const {
    if (!FDetailFields.isEmpty())
        return Joined(FDetailFields, true);
    return FDetailField ? FDetailField->GetLookupText() : QString();
}

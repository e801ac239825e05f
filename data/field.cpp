/*
 * Gives typed access to one column of a record set's current record, without keeping a value of
 * its own. Reads fetch the value from the owning set through Value() and hand it to FieldValue,
 * which converts it or throws when it does not fit. Writes go back to the owning set together with
 * the field itself. GetLookupText turns a key into text by searching a second record set.
 */
#include "field.h"

#include "base/exception.h"
#include "data_set.h"
#include "field_value.h"

#include <limits>

TField::TField(TDataSet& owner, int index, QString name, TFieldType type, int size, bool required)
    : FDataSet(owner), FIndex(index), FFieldName(std::move(name)), FDataType(type), FSize(size),
      FRequired(required) {}

void TField::SetLookup(TDataSet* lookupDataSet, const QString& lookupKeyFields,
                       const QString& lookupResultField) {
    FLookupDataSet = lookupDataSet;
    FLookupKeyFields = lookupKeyFields;
    FLookupResultField = lookupResultField;
}

QString TField::GetLookupText() const {
    // A null field returns before the lookup set is opened or moved.
    if (IsNull())
        return {};
    const QString text = AsString();
    TDataSet* lookup = LookupDataSet();
    if (!lookup)
        return text;
    if (!lookup->Active())
        lookup->Open();
    lookup->First();
    if (!lookup->Locate(FLookupKeyFields, text, TLocateOption::loCaseInsensitive))
        return text;
    return lookup->FieldByName(FLookupResultField).AsString();
}

const QVariant& TField::Value() const {
    return FDataSet.CurrentValue(FIndex);
}

bool TField::IsNull() const {
    const QVariant& v = Value();
    return !v.isValid() || v.isNull();
}

QVariant TField::As(TFieldType type) const {
    return FieldValue::Convert(Value(), type, FFieldName);
}

QString TField::AsString() const {
    return FieldValue::ToText(Value());
}

// The 32-bit range is checked before the cast, so 3000000000 throws instead of wrapping.
int TField::AsInteger() const {
    const QVariant v = As(TFieldType::ftInteger);
    return v.isValid() ? int(v.toLongLong()) : 0;
}

qint64 TField::AsLargeInt() const {
    const QVariant v = As(TFieldType::ftLargeint);
    return v.isValid() ? v.toLongLong() : 0;
}

double TField::AsFloat() const {
    const QVariant v = As(TFieldType::ftFloat);
    return v.isValid() ? v.toDouble() : 0.0;
}

bool TField::AsBoolean() const {
    const QVariant v = As(TFieldType::ftBoolean);
    return v.isValid() && v.toBool();
}

// Text comes back as its UTF-8 bytes, a number as the bytes of its digits.
QByteArray TField::AsBytes() const {
    return As(TFieldType::ftBlob).toByteArray();
}

QDateTime TField::AsDateTime() const {
    return As(TFieldType::ftDateTime).toDateTime();
}

void TField::SetValue(const QVariant& value) {
    FDataSet.WriteCurrentValue(*this, value);
}

#pragma once

#include "field_type.h"

#include <QByteArray>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QVariant>

class TDataSet;

// One column of a record set. Its value is that of the record set's current record
// (or of the record being edited); it is written only while the set edits, inserts
// or takes a key.
class TField {
public:
    TField(TDataSet& owner, int index, QString name, TFieldType type, int size, bool required);

    TDataSet& DataSet() const { return FDataSet; }
    int Index() const { return FIndex; }
    const QString& FieldName() const { return FFieldName; }
    TFieldType DataType() const { return FDataType; }
    // Greatest length of a text field; 0 means no limit. Kept for the editors.
    int Size() const { return FSize; }
    bool IsBlob() const { return IsBlobFieldType(FDataType); }

    QString DisplayLabel() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const QString& label) { FDisplayLabel = label; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible) { FVisible = visible; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
    bool Required() const { return FRequired; }
    void SetRequired(bool required) { FRequired = required; }
    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }

    // Lookup: the field's value is a key into another record set, whose result field
    // gives the text to show. The lookup set is observed, not owned.
    bool HasLookup() const { return !FLookupDataSet.isNull(); }
    TDataSet* LookupDataSet() const { return FLookupDataSet.data(); }
    const QString& LookupKeyFields() const { return FLookupKeyFields; }
    const QString& LookupResultField() const { return FLookupResultField; }
    void SetLookup(TDataSet* lookupDataSet, const QString& lookupKeyFields,
                   const QString& lookupResultField);
    // The text a list shows for the field: empty when null; with a lookup, the result field
    // of the lookup record whose key equals the value's text (ignoring case), which also
    // opens the lookup set and moves it to that record; otherwise, or when no record
    // matches, the value as text.
    QString GetLookupText() const;

    // Reading. A null value reads as an empty text, 0, false or empty bytes.
    bool IsNull() const;
    const QVariant& Value() const;
    QVariant AsVariant() const { return Value(); }
    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    bool AsBoolean() const;
    QByteArray AsBytes() const;
    QDateTime AsDateTime() const;

    // Writing converts to the field's kind and fails with a message when it cannot.
    void SetValue(const QVariant& value);
    void SetAsString(const QString& value) { SetValue(QVariant(value)); }
    void SetAsInteger(qint64 value) { SetValue(QVariant::fromValue(value)); }
    void SetAsFloat(double value) { SetValue(QVariant(value)); }
    void SetAsBoolean(bool value) { SetValue(QVariant(value)); }
    void SetAsBytes(const QByteArray& value) { SetValue(QVariant(value)); }
    void Clear() { SetValue(QVariant()); }

private:
    QVariant As(TFieldType type) const;

    TDataSet& FDataSet;
    int FIndex;
    QString FFieldName;
    TFieldType FDataType;
    int FSize;
    bool FRequired;
    QString FDisplayLabel;
    bool FVisible = true;
    bool FReadOnly = false;
    int FTag = 0;
    QPointer<TDataSet> FLookupDataSet;
    QString FLookupKeyFields;
    QString FLookupResultField;
};

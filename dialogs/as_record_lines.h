#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TDataSet;
class TField;

// The two lines a data list shows for the current record. The fields are looked up once,
// by name (a name the record set does not have raises its error); the lines are built
// for whichever record is current.
class TAsRecordLines {
public:
    // Without text fields, the main line is the first text or lookup field; without
    // detail fields, the second line is the next such field.
    TAsRecordLines(const TDataSet& dataSet, const QStringList& textFields,
                   const QStringList& detailFields);

    QString Text() const;
    QString Detail() const;

    // A field's text as a list shows it: a lookup's looked-up text, a floating-point
    // number with up to four decimals, else its value as text; empty when null.
    static QString FieldText(const TField& field);

private:
    static QString Joined(const QList<const TField*>& fields, bool detail);

    const TDataSet& FDataSet;
    QList<const TField*> FTextFields;
    QList<const TField*> FDetailFields;
    // Chosen when no fields are named; none when the record set has no such field.
    const TField* FTextField = nullptr;
    const TField* FDetailField = nullptr;
};

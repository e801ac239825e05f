#pragma once

#include <QByteArray>
#include <functional>

class QJsonObject;
class TMemDataSet;

// Looks at one object of the array (`index` counts from 0) before anything is loaded;
// throwing refuses the whole answer.
using TJsonRecordCheck = std::function<void(qsizetype index, const QJsonObject& object)>;

// Fills `target` from a JSON array of objects, one record per object, replacing its
// records and leaving it open at the first record.
//
// When `target` has fields, only the members named like a field (ignoring letter case)
// are taken and converted to the field's kind; when it has none, one wide-text field is
// made per member name, in the order the names are first seen. Members that are not
// text become their JSON text in text fields; nulls stay null.
//
// An answer that is not a JSON array of objects (a string holding half of a surrogate pair
// makes it malformed) fails with a message quoting its first 200 characters. A bad answer,
// an object `check` refuses, or a value that does not fit its field, leaves `target` as it
// was.
void LoadDataSetFromJson(TMemDataSet& target, const QByteArray& json,
                         const TJsonRecordCheck& check = {});

#pragma once

#include <QByteArray>

class TMemDataSet;

// Fills `target` from a JSON array of objects, one record per object, replacing its
// records and leaving it open at the first record.
//
// When `target` has fields, only the members named like a field (ignoring letter case)
// are taken and converted to the field's kind; when it has none, one wide-text field is
// made per member name, in the order the names are first seen. Members that are not
// text become their JSON text in text fields; nulls stay null.
//
// An answer that is not a JSON array of objects fails with a message quoting its first
// 200 characters. A bad answer, or a value that does not fit its field, leaves `target`
// as it was.
void LoadDataSetFromJson(TMemDataSet& target, const QByteArray& json);

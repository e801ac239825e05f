#pragma once

#include <QByteArray>

class TDataSet;
class TMemDataSet;

// The fields of a template record, in the template store's order: ID (auto-increment,
// required), Name (50 characters), Height, Width, FontSize, DataFields (a memo) and Image
// (bytes).
void AddTemplateFields(TDataSet& table);

// Loads templates in the download format, which is also what the template store exports: a
// JSON array of objects with the members Name, Height, Width, FontSize, DataFields and
// Image, read as LoadDataSetFromJson reads any answer (other members, such as ID, come
// along unread). Every template is checked first, its members named without regard to
// letter case as the record set names its fields:
//   Name, DataFields  a text; a number is taken as its text
//   Height, Width     a number, or a text holding one, greater than 0
//   FontSize          a whole number, or a text holding one, within 32 bits
//   Image             Base64 text (as Base64Decoded reads it) or null
// A member missing or holding anything else fails the whole load with a message naming the
// template (its position and, when it has one, its name) and the member; `target` stays as
// it was. The adapter turns an object into its JSON text, so this is the last place where
// a Name that was an object can be told from one that was a text.
void LoadTemplatesFromJson(TMemDataSet& target, const QByteArray& json);

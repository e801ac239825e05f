#pragma once

#include <QByteArray>
#include <QString>

class TAsInputParam;
class TField;

// True when the upper-cased name contains IMG, IMAGE, PIC, PICTURE, PHOTO, FOTO or LOGO.
bool IsImageFieldName(const QString& name);
// True when the bytes start like a JPEG, BMP, PNG or GIF picture.
bool IsImageStream(const QByteArray& data);
// Fills `param` from a record-set field: caption, value, flags and the kind that suits
// the field's type (a lookup field becomes a keyed combo box). `forSingleField` selects
// how a located lookup value is taken (the single-field form takes its text).
void InputParamFromField(TAsInputParam& param, const TField& field, bool forSingleField);

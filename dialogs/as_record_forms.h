#pragma once

#include "dialogs/as_dialog_types.h"

#include <QByteArray>
#include <QString>

class TAsInputParam;
class TDataSet;
class TField;
class TInternalAsDialogForm;

// True when the upper-cased name contains IMG, IMAGE, PIC, PICTURE, PHOTO, FOTO or LOGO.
bool IsImageFieldName(const QString& name);
// True when the bytes start like a JPEG, BMP, PNG or GIF picture.
bool IsImageStream(const QByteArray& data);
// Fills `param` from a record-set field: caption, value, flags and the kind that suits
// the field's type (a lookup field becomes a keyed combo box). `forSingleField` selects
// how a located lookup value is taken (the single-field form takes its text).
void InputParamFromField(TAsInputParam& param, const TField& field, bool forSingleField);

// The record forms: input forms built from a record set on `host`, which they show.
// What cannot be built raises its error, and the host, never shown, goes away.
// One field; accepted while its record set is being edited, the value is written back.
void ShowFieldForm(TInternalAsDialogForm& host, TField* aField, TAsAcceptProc OnAccept,
                   TAsProc OnFinish, const QString& OkButton, const QString& CancelButton,
                   int ShowAfterMilliseconds);
// Every field of record `RecordNo` (from 1; below 1: a new record), edited; accepted, the
// visible, writable fields are written back.
void ShowRecordForm(TInternalAsDialogForm& host, TDataSet* aDataSet, int RecordNo,
                    TAsAcceptProc OnAccept, TAsProc OnFinish, const QString& OkButton,
                    const QString& CancelButton, int ShowAfterMilliseconds);

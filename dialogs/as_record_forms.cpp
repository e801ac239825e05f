/*
 * Turns record-set fields into the parameters of an input form and, once the form is accepted,
 * writes the entered values back. InputParamFromField maps one field to one parameter;
 * ShowFieldForm uses it for a single field, ShowRecordForm for a whole record, which it first puts
 * into insert or edit state. Values are written only while the record set is still being edited.
 * Nothing is posted here: OnAccept runs after the write and gets the user's answer.
 */
#include "dialogs/as_record_forms.h"

#include "base/guarded_call.h"
#include "data/data_set.h"
#include "data/field.h"
#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"
#include "dialogs/as_input_page.h"
#include "dialogs/as_input_params.h"

#include <QLocale>

using enum TAsInputParamType;

bool IsImageFieldName(const QString& name) {
    const QLocale locale;
    // Name and words go through the same locale's upper-casing, so they are compared alike. A word
    // counts anywhere in the name: "Topic" matches through "pic".
    const QString upper = locale.toUpper(name);
    for (const char* word : {"img", "image", "pic", "picture", "photo", "foto", "logo"})
        if (upper.contains(locale.toUpper(QLatin1String(word))))
            return true;
    return false;
}

bool IsImageStream(const QByteArray& data) {
    // JPEG with comment, JPEG/JFIF, BMP, PNG, GIF.
    for (const char* signature : {"FFD8FFFE00", "FFD8FFE000", "424D16", "89504E470D0A", "474946"}) {
        const QByteArray expected(signature);
        // Two hex digits stand for one byte, so the ten digits of "FFD8FFFE00" are compared with
        // the first five bytes. Shorter or empty data gives a shorter text and does not match.
        // toHex writes small letters, hence toUpper.
        if (data.left(expected.size() / 2).toHex().toUpper() == expected)
            return true;
    }
    return false;
}

namespace {

TAsInputParamType KindOfFieldType(const TField& field) {
    switch (field.DataType()) {
    case TFieldType::ftShortint:
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftByte:
    case TFieldType::ftWord:
        return ipInteger;
    case TFieldType::ftBoolean:
        return ipCheckBox;
    case TFieldType::ftFloat:
    case TFieldType::ftSingle:
    case TFieldType::ftExtended:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
        return ipFloat;
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
        return ipDateTime;
    case TFieldType::ftBlob:
    case TFieldType::ftBytes:
        // The content is tested first; an empty or unrecognised blob still counts as a picture
        // when its field name suggests one.
        return IsImageStream(field.AsBytes()) || IsImageFieldName(field.FieldName()) ? ipPicture
                                                                                     : ipFile;
    default:
        return ipText;
    }
}

// Entries "key|text" of the lookup set, and the value the form starts with.
void FillLookup(TAsInputParam& param, const TField& field, bool forSingleField) {
    TDataSet& lookup = *field.LookupDataSet();
    if (!lookup.Active())
        lookup.Open();
    const QString& keyFields = field.LookupKeyFields();
    // Several key fields are separated by semicolons. With "Id;Lang" the entries are keyed by Id
    // alone, while Locate below gets the whole list.
    const QString keyField = keyFields.section(QLatin1Char(';'), 0, 0).trimmed();
    TField& key = lookup.FieldByName(keyField);
    TField& result = lookup.FieldByName(field.LookupResultField());
    // A row with key 7 and text Lamp gives "7|Lamp"; a row without a result gives a bare "Null"
    // with no key.
    for (lookup.First(); !lookup.Eof(); lookup.Next())
        param.Items.append(result.IsNull() ? QStringLiteral("Null")
                                           : key.AsString() + QLatin1Char('|') + result.AsString());
    // The loop leaves the set at its end. It goes back to the first record, and a successful
    // Locate moves it on to the record that `result` is then read from.
    lookup.First();
    // With a null field or no matching record, param.Value keeps the field's own value, which
    // InputParamFromField set before.
    if (field.IsNull() || !lookup.Locate(keyFields, field.Value()))
        return;
    if (forSingleField)
        param.Value = result.AsString();
    else if (!result.IsNull())
        param.Value = result.Value();
}

// Both forms check this before writing, since the edit may have ended while the form was open.
bool IsEditing(const TDataSet& dataSet) {
    const TDataSetState state = dataSet.State();
    return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert ||
           state == TDataSetState::dsSetKey;
}

// An emptied box of a number, date or other non-text field leaves the field null.
void WriteField(TField& field, const TAsInputParam& param) {
    // Pictures and files carry their content in ValueBytes; Value is not looked at for them.
    if (param.ParamType == ipPicture || param.ParamType == ipFile) {
        field.SetAsBytes(param.ValueBytes);
        return;
    }
    const bool emptyText =
        param.Value.typeId() == QMetaType::QString && param.Value.toString().isEmpty();
    // An empty box sets an integer field to null, but a text field to the empty string.
    if (emptyText && !IsTextFieldType(field.DataType()))
        field.Clear();
    else
        field.SetValue(param.Value);
}

// State shared by the callbacks of ShowFieldForm, alive as long as one of them holds it. Field is
// a plain pointer, so it is used only after DataSet has proved not to be null.
struct TFieldFormContext {
    QPointer<TDataSet> DataSet;
    TField* Field = nullptr;
    TAsAcceptProc OnAccept;
    TAsProc OnFinish;
    std::unique_ptr<TAsInputParams> Params;
};

} // namespace

void InputParamFromField(TAsInputParam& param, const TField& field, bool forSingleField) {
    param.Name = field.DisplayLabel();
    param.Value = field.Value();
    param.ReadOnly = field.ReadOnly();
    param.Visible = field.Visible();
    param.Validate = field.Required();
    // The lookup test comes before the data type: an integer key with a lookup becomes a combo
    // box, not a number box.
    if (field.HasLookup()) {
        param.ParamType = ipComboBox;
        param.Tag = kInputTagOn;
        FillLookup(param, field, forSingleField);
        return;
    }
    param.ParamType = KindOfFieldType(field);
    if (param.ParamType == ipPicture || param.ParamType == ipFile)
        param.ValueBytes = field.AsBytes();
}

// Shows a form with one parameter, which belongs to the shared context and not to the page. It
// does not start an edit: unless the record set is being edited when the user accepts, OnAccept is
// called without a write.
void ShowFieldForm(TInternalAsDialogForm& host, TField* aField, TAsAcceptProc OnAccept,
                   TAsProc OnFinish, const QString& OkButton, const QString& CancelButton,
                   int ShowAfterMilliseconds) {
    auto context = std::make_shared<TFieldFormContext>();
    context->DataSet = &aField->DataSet();
    context->Field = aField;
    context->OnAccept = std::move(OnAccept);
    context->OnFinish = std::move(OnFinish);
    context->Params = std::make_unique<TAsInputParams>();
    try {
        InputParamFromField(context->Params->Add(), *aField, true);
    } catch (...) {
        host.deleteLater();
        throw;
    }
    // The host may be gone when the finish callback runs, so that callback watches it through a
    // QPointer.
    QPointer<TInternalAsDialogForm> self(&host);
    host.InputQuery(
        aField->DisplayLabel(), context->Params.get(),
        [context](bool accepted) {
            // Written before OnAccept runs, so the caller finds the new value in the field.
            if (accepted && context->DataSet && IsEditing(*context->DataSet))
                WriteField(*context->Field, context->Params->Items(0));
            if (context->OnAccept)
                context->OnAccept(accepted);
        },
        [context, self] {
            // The page has to drop its pointer before Params is freed below; in the other order it
            // would point at freed memory.
            if (self)
                if (auto* page = qobject_cast<TAsInputPage*>(self->Page()))
                    page->ForgetParams();
            context->Params.reset();
            if (context->OnFinish)
                context->OnFinish();
        },
        OkButton, CancelButton, ShowAfterMilliseconds);
}

void ShowRecordForm(TInternalAsDialogForm& host, TDataSet* aDataSet, int RecordNo,
                    TAsAcceptProc OnAccept, TAsProc OnFinish, const QString& OkButton,
                    const QString& CancelButton, int ShowAfterMilliseconds) {
    auto* params = new TAsInputParams;
    params->AutoDispose = true;
    QString title;
    bool editing = false;
    // A form that cannot be built leaves the record set as it found it.
    auto abandonEdit = [&] {
        // Until Insert or Edit has succeeded there is nothing to undo, so a failing Open or
        // SetRecNo cancels nothing.
        if (!editing)
            return;
        // The error that stopped the form goes on, not one from undoing it.
        CallDroppingErrors([&] { aDataSet->Cancel(); });
    };
    try {
        if (!aDataSet->Active())
            aDataSet->Open();
        if (RecordNo < 1) {
            aDataSet->Insert();
        } else {
            // Edit works on the current record, so the move comes first.
            aDataSet->SetRecNo(RecordNo);
            aDataSet->Edit();
        }
        editing = true;
        // Parameter i stands for field i; the write-back below relies on this order.
        for (int i = 0; i < aDataSet->FieldCount(); ++i)
            InputParamFromField(params->Add(), aDataSet->Fields(i), false);
        title = aDataSet->Name();
        // An existing record is titled by its first two fields, as in "17 Lamp". A new record, or
        // a set with a single field, keeps the set's name.
        if (RecordNo > 0 && aDataSet->FieldCount() >= 2) {
            try {
                title = aDataSet->Fields(0).AsString() + QLatin1Char(' ') +
                        aDataSet->Fields(1).AsString();
            } catch (const TException&) {
                // A first field that cannot be read as text leaves the set's name.
            }
        }
    } catch (...) {
        abandonEdit();
        // The parameters have not reached InputQuery yet, so they are freed here.
        delete params;
        host.deleteLater();
        throw;
    }
    // The callback may run long after this call, so it watches the set through a QPointer and
    // skips the write once the set is destroyed.
    QPointer<TDataSet> dataSet(aDataSet);
    try {
        host.InputQuery(
            title, params,
            [dataSet, params, OnAccept = std::move(OnAccept)](bool accepted) {
                // A record that cannot be written or stored (a duplicate key, a locked or
                // read-only file) is reported and undone: the set is left browsing, not
                // stuck in an edit every later call would trip over.
                CallShowingErrors([&] {
                    try {
                        if (accepted && dataSet && IsEditing(*dataSet)) {
                            // The smaller count keeps both indexes in range if the set's fields
                            // have changed since the form was built.
                            const int count = std::min(params->Count(), dataSet->FieldCount());
                            for (int i = 0; i < count; ++i) {
                                const TAsInputParam& param = params->Items(i);
                                // Skipping read-only and hidden fields leaves the values the
                                // record set holds for them untouched.
                                if (!param.ReadOnly && param.Visible)
                                    WriteField(dataSet->Fields(i), param);
                            }
                        }
                        // Called on refusal too, with false. It stands inside the try, so an error
                        // raised while the caller stores the record also cancels the edit.
                        if (OnAccept)
                            OnAccept(accepted);
                    } catch (...) {
                        // If OnAccept had already ended the edit, there is nothing to cancel.
                        if (dataSet && IsEditing(*dataSet))
                            CallDroppingErrors([&] { dataSet->Cancel(); });
                        // Passed on so that CallShowingErrors reports the first error; one raised
                        // by Cancel is dropped.
                        throw;
                    }
                });
            },
            [OnFinish = std::move(OnFinish)] {
                if (OnFinish)
                    OnFinish();
            },
            OkButton, CancelButton, ShowAfterMilliseconds);
    } catch (...) {
        abandonEdit();
        throw;
    }
}

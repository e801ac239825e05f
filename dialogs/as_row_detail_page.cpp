/*
 * Fills the dialog form's list with one row per visible field of a record and lets a tapped row be
 * edited. PrepareListViewRowDetail moves the data set to the record and has AddFieldRow turn each
 * field into text plus an icon or picture. The row also keeps the field name, which Tap uses to
 * find the field again. An edit hides the form, posts or cancels in a callback, reloads the rows
 * and shows the form again. FParam is null once the page is closing, and both loading and tapping
 * then do nothing.
 */
#include "dialogs/as_row_detail_page.h"

#include "data/data_set.h"
#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"
#include "dialogs/as_list_row_delegate.h"
#include "dialogs/as_list_view_params.h"
#include "dialogs/as_number_text.h"
#include "dialogs/as_record_forms.h"

#include <QListWidget>

namespace {
// Indices in the host's DetailImages.
constexpr int kDatesIcon = 0;
constexpr int kNumericIcon = 2;
constexpr int kTextsIcon = 3;
constexpr int kCheckIcon = 4;
constexpr int kOpenIcon = 5;
constexpr int kNoIcon = -1;

int IconOfKind(TFieldType type) {
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftMemo:
    case TFieldType::ftWideString:
    case TFieldType::ftWideMemo:
        return kTextsIcon;
    case TFieldType::ftShortint:
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
    case TFieldType::ftAutoInc:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftExtended:
        return kNumericIcon;
    case TFieldType::ftBoolean:
        return kCheckIcon;
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
        return kDatesIcon;
    // Kinds not listed get no icon here; AddFieldRow may still choose one.
    default:
        return kNoIcon;
    }
}

// The checks run from special to general: a lookup shows its looked-up text whatever type the
// field has, and a null float gives an empty text, not a zero.
QString ValueText(const TField& field) {
    if (field.HasLookup())
        return field.GetLookupText();
    if (IsByteBlobFieldType(field.DataType()))
        return QStringLiteral("[Image]");
    if (IsFloatFieldType(field.DataType()))
        return field.IsNull() ? QString() : UpToFourDecimalsText(field.AsFloat());
    return field.AsString();
}
} // namespace

TAsRowDetailPage::TAsRowDetailPage(TInternalAsDialogForm& host, TAsListViewRowParam* param,
                                   TAsAcceptIndexProc onAccept)
    : TAsListPage(host, std::move(onAccept)), FParam(param) {
    setObjectName(QStringLiteral("RowDetailPage"));
}

void TAsRowDetailPage::PrepareListViewRowDetail(bool RowsOnly) {
    if (!FParam)
        return;
    TAsListViewRowParam& param = *FParam;
    // Options without a data set take theirs from the parent. If it is still null or closed after
    // that, the list stays empty.
    if (!param.DataSet)
        param.AssignFromParent();
    SetTitleIcon(param.Icon);
    FHost.lvData->clear();
    if (!RowsOnly) {
        TListOptions options = FieldOptions(param);
        options.LargePictures = param.ImageCircular;
        options.TwoButtons = false;
        CommonSetUp(options);
        // Starts from the current look so that only the mark changes.
        TAsListRowLook look = Delegate()->Look();
        look.MoreMark = param.AllowEdit;
        Delegate()->SetLook(look);
    }
    TDataSet* dataSet = param.DataSet;
    if (dataSet && dataSet->Active()) {
        // Field values belong to the current record, so the move must come before the rows are
        // read.
        dataSet->SetRecNo(param.RecordNo);
        for (int i = 0; i < dataSet->FieldCount(); ++i)
            if (dataSet->Fields(i).Visible())
                AddFieldRow(dataSet->Fields(i));
    }
    if (!RowsOnly)
        FillWindowHeight();
}

void TAsRowDetailPage::AddFieldRow(const TField& field) {
    QListWidgetItem* row = AddRow(field.DisplayLabel(), ValueText(field), 0);
    row->setData(AsListRole::FieldName, field.FieldName());
    int icon = IconOfKind(field.DataType());
    if (IsByteBlobFieldType(field.DataType())) {
        const QByteArray bytes = field.AsBytes();
        // Either sign is enough: the bytes look like an image, or the field name does. Other blobs
        // get a placeholder and the open icon.
        if (IsImageStream(bytes) || IsImageFieldName(field.FieldName())) {
            // A picture that cannot be read leaves the row without one.
            const QImage picture = QImage::fromData(bytes);
            if (!picture.isNull())
                row->setData(Qt::DecorationRole, RowPicture(picture, FParam->ImageCircular));
        } else {
            row->setData(AsListRole::Detail, QStringLiteral("[Blob]"));
            icon = kOpenIcon;
        }
    }
    if (icon == kNoIcon)
        return;
    // A row that already has a picture keeps it and only records the icon's index.
    if (row->data(Qt::DecorationRole).isValid())
        row->setData(AsListRole::IconIndex, icon);
    else
        SetRowIcon(*row, icon);
}

void TAsRowDetailPage::Tap(QListWidgetItem& row) {
    if (!FParam || !FParam->AllowEdit || !FParam->DataSet)
        return;
    TDataSet* dataSet = FParam->DataSet;
    // The data set may have moved since the rows were filled, so the record is set again before
    // the field is edited.
    dataSet->SetRecNo(FParam->RecordNo);
    TField& field = dataSet->FieldByName(row.data(AsListRole::FieldName).toString());
    if (field.ReadOnly())
        return;
    dataSet->Edit();
    FHost.hide();
    // The callback may run after the data set or the page is gone; these pointers turn null then.
    QPointer<TDataSet> edited(dataSet);
    QPointer<TAsRowDetailPage> self(this);
    TAsDialog::InputQueryField(&field, [edited, self, showAgain = ShowAgain()](bool accepted) {
        if (edited && accepted) {
            try {
                edited->Post();
            } catch (...) {
                // A refused value is undone; the error goes to the form's caller and the
                // details stay hidden.
                edited->Cancel();
                throw;
            }
        } else if (edited) {
            edited->Cancel();
        }
        if (self)
            self->PrepareListViewRowDetail(true);
        showAgain(accepted, -1);
    });
}

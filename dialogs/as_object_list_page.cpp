/*
 * Lists the designable, readable properties of a QObject through Qt's meta-object system and opens
 * a further list when a row holding an object is tapped. Build applies the shared options and then
 * fills the rows; Refresh runs the same fill again. The object is reached through the options in
 * FParam, and without options or object the list stays empty.
 */
#include "dialogs/as_object_list_page.h"

#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"
#include "dialogs/as_list_row_delegate.h"
#include "dialogs/as_list_view_params.h"
#include "dialogs/as_number_text.h"

#include <QDateTime>
#include <QListWidget>
#include <QLocale>
#include <QMetaProperty>

namespace {
// The text of a value object (its `value` property), or nothing when `object` is not one.
std::optional<QString> ValueObjectText(const QObject& object) {
    // A missing `value` property gives an invalid QVariant, which falls to the default branch like
    // an unsupported type.
    const QVariant value = object.property("value");
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return ThreeDecimalsText(value.toDouble());
    case QMetaType::QDate:
        return QLocale().toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::QDateTime:
        return QLocale().toString(value.toDateTime().date(), QLocale::ShortFormat);
    default:
        return std::nullopt;
    }
}
} // namespace

TAsObjectListPage::TAsObjectListPage(TInternalAsDialogForm& host, TAsListViewObjectParam* param,
                                     TAsAcceptIndexProc onAccept)
    : TAsListPage(host, std::move(onAccept)), FParam(param),
      FOwned(param && param->AutoDispose ? param : nullptr) {
    setObjectName(QStringLiteral("ObjectListPage"));
}

TAsObjectListPage::~TAsObjectListPage() = default;

// Options the page does not own are let go here, so a later fill or tap sees null instead of
// reaching into them. Owned ones last as long as the page.
void TAsObjectListPage::Closing() {
    if (!FOwned)
        FParam = nullptr;
}

void TAsObjectListPage::Build() {
    const TAsListViewObjectParam defaults;
    const TAsListViewObjectParam& param = FParam ? *FParam : defaults;
    // The object list's pictures are always the small ones.
    CommonSetUp(FieldOptions(param));
    PrepareListViewObject();
    FillWindowHeight();
}

void TAsObjectListPage::PrepareListViewObject() {
    // Cleared before the object is checked, so a vanished object leaves no old rows behind.
    FHost.lvData->clear();
    const QObject* object = FParam ? FParam->aObject.data() : nullptr;
    if (!object)
        return;
    const QMetaObject* meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!property.isDesignable() || !property.isReadable())
            continue;
        const QVariant value = property.read(object);
        QString detail;
        QObject* held = nullptr;
        if (property.metaType().flags() & QMetaType::PointerToQObject) {
            // A null pointer leaves the row with its name alone and nothing to open.
            if (QObject* inner = value.value<QObject*>()) {
                if (const std::optional<QString> text = ValueObjectText(*inner))
                    detail = *text;
                else
                    held = inner;
            }
        } else {
            detail = value.toString();
        }
        QListWidgetItem* row = AddRow(QString::fromLatin1(property.name()), detail, 0);
        // Kept as a QPointer, so an object deleted while the list is up reads back as null in Tap.
        if (held)
            row->setData(AsListRole::Object, QVariant::fromValue(QPointer<QObject>(held)));
    }
}

void TAsObjectListPage::Tap(QListWidgetItem& row) {
    if (!FParam || FParam->LongTapAction != TAsListViewRowAction::lvaShowDetails)
        return;
    QObject* held = row.data(AsListRole::Object).value<QPointer<QObject>>().data();
    if (!held)
        return;
    FHost.hide();
    // Not deleted here: a page built from options with AutoDispose takes them over.
    auto* param = new TAsListViewObjectParam;
    param->AutoDispose = true;
    param->aObject = held;
    TAsDialog::ShowListView(row.text(), param, ShowAgain());
}

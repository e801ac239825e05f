// The new-template and edit-template dialogs. Both edit a template's field lines
// ("Field,FontSize,ALIGN,STYLE,BARCODE") in a list that keeps one line per field.
#include "main_form.h"

#include "background/visual_process_helper.h"
#include "base/exception.h"
#include "base/guarded_call.h"
#include "dialogs/as_dialog.h"
#include "dialogs/as_input_params.h"
#include "dialogs/controls/as_number_edit.h"
#include "dialogs/controls/as_picture_view.h"
#include "printing/label_renderer.h"
#include "service/rest_module.h"
#include "settings/list_view_utilities.h"
#include "templates/database_module.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <memory>

using enum TAsInputParamType;

namespace {
const QString kFieldsParam = QStringLiteral("Template Fields, FontSize, Align, Style, IsBarcode");
const QString kFontSizeParam = QStringLiteral("FontSize");
const QString kAlignParam = QStringLiteral("TextAlign");
const QString kStyleParam = QStringLiteral("FontStyle");
const QString kBarcodeParam = QStringLiteral("Barcode");
const QString kFieldParam = QStringLiteral("Field");
constexpr int kInitialFontSize = 60;
// What a field line's font size may be; a box outside it is refused with this range.
constexpr int kMinFontSize = 6;
constexpr int kMaxFontSize = 100;
// The edit dialog's list shows every line of a template up to this many, then scrolls.
constexpr int kEditListRows = 5;
// What a line holds after the part its control wrote.
const QString kDefaultAlign = QStringLiteral("CENTER");
const QString kDefaultStyle = QStringLiteral("NORMAL");

QStringList AlignWords() {
    return {QStringLiteral("CENTER"), QStringLiteral("LEFT"), QStringLiteral("RIGHT")};
}

QStringList StyleWords() {
    return {QStringLiteral("NORMAL"), QStringLiteral("THIN"), QStringLiteral("UNDERLINE"),
            QStringLiteral("STRIKE OUT")};
}

QStringList BarcodeWords() {
    return {BarcodeTypeCodeName(TPrintLabelBarcodeType::None),
            BarcodeTypeCodeName(TPrintLabelBarcodeType::Code128),
            BarcodeTypeCodeName(TPrintLabelBarcodeType::QRCode)};
}

QString NoBarcode() {
    return BarcodeTypeCodeName(TPrintLabelBarcodeType::None);
}

QString Line(const QStringList& parts) {
    return parts.join(QLatin1Char(','));
}

// A field line's field name: the part before its first comma.
QString FieldOfLine(const QString& line) {
    return line.section(QLatin1Char(','), 0, 0);
}

void ShowNotAFontSize(const QString& text) {
    TAsDialog::ShowMessage(text + QStringLiteral(" is not a valid font size"));
}

bool IsWholeNumber(const QString& text) {
    bool ok = false;
    text.trimmed().toInt(&ok);
    return ok;
}

// A number box for a line's font size: it takes digits only, and OK refuses an empty box
// or a size outside the range, saying what is allowed.
TAsInputParam& AddFontSize(TAsInputParams& params) {
    TAsInputParam& fontSize = params.Add(kFontSizeParam, ipInteger, kInitialFontSize);
    fontSize.Validate = true;
    fontSize.Min = kMinFontSize;
    fontSize.Max = kMaxFontSize;
    return fontSize;
}

// Whether a typed size goes into the line now; one on its way to a larger number ("1" of
// "12") or past the range waits, and OK refuses it if it stays.
bool IsFontSize(const QString& text) {
    const int size = text.trimmed().toInt();
    return IsWholeNumber(text) && size >= kMinFontSize && size <= kMaxFontSize;
}

// The controls of a shown parameter list, by parameter name; none before the form is
// built or for another kind of control.
template <typename T> T* ControlOf(const TAsInputParams& params, const QString& name) {
    const TAsInputParam* param = params.ItemByName(name);
    return param ? qobject_cast<T*>(param->Control.data()) : nullptr;
}

QString ChosenText(const TAsInputParams& params, const QString& name) {
    const auto* combo = ControlOf<QComboBox>(params, name);
    return combo && combo->currentIndex() >= 0 ? combo->currentText() : QString();
}

QString BoxText(const TAsInputParams& params, const QString& name) {
    const auto* box = ControlOf<QLineEdit>(params, name);
    return box ? box->text().trimmed() : QString();
}

QListWidget& FieldList(const TAsInputParams& params) {
    auto* list = ControlOf<QListWidget>(params, kFieldsParam);
    if (!list)
        throw TException(QStringLiteral("The template field list is not shown"));
    return *list;
}

TAsInputParam& AddCombo(TAsInputParams& params, const QString& name, const QStringList& items,
                        const QVariant& value) {
    TAsInputParam& param = params.Add(name, ipComboBox, value);
    param.Items = items;
    return param;
}

// The five line-editing controls' callbacks of the new-template dialog. Each writes the
// parts up to its own control and the defaults after it.
void ConnectNewTemplateCallbacks(TAsInputParams& params) {
    TAsInputParams* p = &params;
    // Runs `build` with the chosen field when the text is worth a line.
    const auto whenChosen = [p](const QString& text, auto build) {
        const QString field = ChosenText(*p, kFieldParam);
        if (text.trimmed().isEmpty() || field.isEmpty())
            return;
        UpdateListItem(&FieldList(*p), field, build(field, text.trimmed()));
    };
    p->ItemByName(kFieldParam)->OnTextChange = [p](const QString& field) {
        UpdateListItem(&FieldList(*p), field,
                       Line({field, QString::number(kInitialFontSize), kDefaultAlign, kDefaultStyle,
                             NoBarcode()}));
    };
    p->ItemByName(kFontSizeParam)->OnTextChange = [p](const QString& text) {
        const QString field = ChosenText(*p, kFieldParam);
        if (text.trimmed().isEmpty() || field.isEmpty())
            return;
        if (!IsWholeNumber(text)) {
            ShowNotAFontSize(text);
            return;
        }
        if (!IsFontSize(text))
            return;
        UpdateListItem(&FieldList(*p), field,
                       Line({field, text.trimmed(), kDefaultAlign, kDefaultStyle, NoBarcode()}));
    };
    p->ItemByName(kAlignParam)->OnTextChange = [p, whenChosen](const QString& text) {
        whenChosen(text, [p](const QString& field, const QString& align) {
            return Line({field, BoxText(*p, kFontSizeParam), align, kDefaultStyle, NoBarcode()});
        });
    };
    p->ItemByName(kStyleParam)->OnTextChange = [p, whenChosen](const QString& text) {
        whenChosen(text, [p](const QString& field, const QString& style) {
            return Line({field, BoxText(*p, kFontSizeParam), ChosenText(*p, kAlignParam), style,
                         NoBarcode()});
        });
    };
    p->ItemByName(kBarcodeParam)->OnTextChange = [p, whenChosen](const QString& text) {
        whenChosen(text, [p](const QString& field, const QString& barcode) {
            return Line({field, BoxText(*p, kFontSizeParam), ChosenText(*p, kAlignParam),
                         ChosenText(*p, kStyleParam), barcode});
        });
    };
}

// The edit dialog's preview: the stored template with placeholder texts, the edited line
// and the size boxes applied.
class TEditPreview {
public:
    TEditPreview(TAsInputParams& params, TDatabaseModule& store, int recNo)
        : FParams(params), FStore(store), FRecNo(recNo) {}

    // The main callback, given the font size text.
    void FontSizeChanged(const QString& text) const {
        if (text.trimmed().isEmpty())
            return;
        QListWidget& list = FieldList(FParams);
        if (!IsWholeNumber(text)) {
            ShowNotAFontSize(text);
            return;
        }
        if (!IsFontSize(text))
            return;
        int edited = -1;
        const QList<QListWidgetItem*> selected = list.selectedItems();
        // The selected row itself: a field may have several lines (a barcode and its number).
        if (QListWidgetItem* row = selected.isEmpty() ? nullptr : selected.first()) {
            row->setText(
                Line({FieldOfLine(row->text()), text.trimmed(), ChosenText(FParams, kAlignParam),
                      ChosenText(FParams, kStyleParam), ChosenText(FParams, kBarcodeParam)}));
            edited = list.row(row);
        }
        ShowPreview(edited >= 0 ? list.item(edited)->text() : QString(), edited);
    }

    void Rerun() const { FontSizeChanged(BoxText(FParams, kFontSizeParam)); }

    // Shows the selected line's parts in the controls; their callbacks follow.
    void LineSelected(const QString& line) const {
        const QStringList parts = line.split(QLatin1Char(','));
        if (parts.size() > 1)
            if (auto* box = ControlOf<QLineEdit>(FParams, kFontSizeParam))
                box->setText(parts.at(1));
        const QString names[] = {kAlignParam, kStyleParam, kBarcodeParam};
        for (int i = 0; i < 3 && i + 2 < parts.size(); ++i)
            if (auto* combo = ControlOf<QComboBox>(FParams, names[i]))
                combo->setCurrentIndex(combo->findText(parts.at(i + 2)));
    }

private:
    void ShowPreview(const QString& editedLine, int edited) const {
        TSqlTableDataSet& table = FStore.TemplatesTable();
        table.SetRecNo(FRecNo);
        const std::unique_ptr<TPrintLabels> labels = FStore.GetCurrentTemplateDummyLabels();
        if (edited >= 0) {
            const QStringList parts = editedLine.split(QLatin1Char(','));
            TPrintLabel& line = labels->GetPrintLabelByIndex(edited);
            line.FontSize = parts.value(1).trimmed().toInt();
            if (parts.size() == 5) {
                line.Align = StringToLabelAlign(parts.at(2));
                line.Style = StringToLabelStyles(parts.at(3));
                line.Barcode = StringToBarcodeEnum(parts.at(4));
            }
        }
        labels->SetWidth(WholeBoxValue(QStringLiteral("Width")));
        labels->SetHeight(WholeBoxValue(QStringLiteral("Height")));
        if (auto* preview = ControlOf<TAsPictureView>(FParams, QStringLiteral("Preview Label")))
            preview->SetPicture(PrintLabelsToBitmap(*labels));
    }

    // The fraction dropped.
    qint32 WholeBoxValue(const QString& name) const {
        const auto* box = ControlOf<TAsNumberEdit>(FParams, name);
        const std::optional<double> value = box ? box->Value() : std::nullopt;
        return value ? qint32(std::trunc(*value)) : 0;
    }

    TAsInputParams& FParams;
    TDatabaseModule& FStore;
    int FRecNo;
};

} // namespace

void TMainForm::SetRestModule(TRestModule* module) {
    FRestModule = module;
}

void TMainForm::NewTemplateDialog() {
    if (!FRestModule) {
        TAsDialog::ShowMessage(QStringLiteral("No back-office connection is set up"));
        return;
    }
    // A second tap while the names are on their way opens no second dialog.
    std::shared_ptr<void> transfer = BeginTransfer(TTransfer::trFieldNames);
    if (!transfer)
        return;
    auto fieldNames = std::make_shared<QStringList>();
    QPointer<TRestModule> service = FRestModule;
    QPointer<TMainForm> self(this);
    TVisualProcessHelper::Run(
        [service, fieldNames] {
            if (!service)
                throw TException(QStringLiteral("The back-office client is gone"));
            *fieldNames = service->GetFieldNames();
        },
        QStringLiteral("Getting FieldDefs..."),
        [self, fieldNames, transfer] {
            if (self)
                self->ShowNewTemplateDialog(*fieldNames);
        },
        [transfer](const TException& error) {
            TAsDialog::ShowError(&error, QString(), QStringLiteral("OK"));
        });
}

void TMainForm::ShowNewTemplateDialog(const QStringList& fieldNames) {
    auto* params = new TAsInputParams;
    params->AutoDispose = true;
    params->Add(QStringLiteral("Template Name"), ipText).Validate = true;
    AddCombo(*params, kFieldParam, fieldNames, {}).Validate = true;
    AddFontSize(*params);
    AddCombo(*params, kAlignParam, AlignWords(), kDefaultAlign);
    AddCombo(*params, kStyleParam, StyleWords(), kDefaultStyle);
    AddCombo(*params, kBarcodeParam, BarcodeWords(), NoBarcode());
    params->Add(kFieldsParam, ipListView);
    params->Add(QStringLiteral("Height"), ipInteger, 350);
    params->Add(QStringLiteral("Width"), ipInteger, 450);
    params->Add(QStringLiteral("Template Picture"), ipPicture);
    ConnectNewTemplateCallbacks(*params);

    QPointer<TMainForm> self(this);
    TAsDialog::InputQuery(QStringLiteral("New Template"), params, [self, params](bool accepted) {
        if (!accepted || !self)
            return;
        CallShowingErrors([&] {
            const QString fields = ListViewToText(&FieldList(*params));
            TSqlTableDataSet& table = self->FStore->TemplatesTable();
            table.Append();
            try {
                const QByteArray picture =
                    params->ItemByName(QStringLiteral("Template Picture"))->ValueBytes;
                table.FieldByName(QStringLiteral("Name"))
                    .SetAsString(
                        params->ItemByName(QStringLiteral("Template Name"))->Value.toString());
                table.FieldByName(QStringLiteral("Height"))
                    .SetAsFloat(params->ItemByName(QStringLiteral("Height"))->Value.toDouble());
                table.FieldByName(QStringLiteral("Width"))
                    .SetAsFloat(params->ItemByName(QStringLiteral("Width"))->Value.toDouble());
                table.FieldByName(QStringLiteral("FontSize")).SetAsInteger(10);
                table.FieldByName(QStringLiteral("DataFields")).SetAsString(fields);
                table.FieldByName(QStringLiteral("Image"))
                    .SetValue(picture.isEmpty() ? QVariant() : QVariant(picture));
                table.Post();
            } catch (...) {
                // Whatever the failure, no half-filled record is left behind; the error goes on.
                table.Cancel();
                throw;
            }
            self->LoadTemplates();
        });
    });
}

void TMainForm::EditTemplateDialog() {
    QListWidgetItem* item = lvTemplates->currentItem();
    if (!item || !item->isSelected())
        return;
    const int recNo = item->data(TemplateRecNoRole).toInt();
    TSqlTableDataSet& table = FStore->TemplatesTable();
    table.SetRecNo(recNo);
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines;
    // Blank lines make no label line, so the list's rows match the preview's lines.
    for (const QString& line :
         table.FieldByName(QStringLiteral("DataFields")).AsString().split(lineBreak))
        if (!line.trimmed().isEmpty())
            lines << line;

    auto* params = new TAsInputParams;
    params->AutoDispose = true;
    TAsInputParam& fontSize = AddFontSize(*params);
    TAsInputParam& align = AddCombo(*params, kAlignParam, AlignWords(), kDefaultAlign);
    TAsInputParam& style = AddCombo(*params, kStyleParam, StyleWords(), kDefaultStyle);
    TAsInputParam& barcode = AddCombo(*params, kBarcodeParam, BarcodeWords(), NoBarcode());
    TAsInputParam& fields = params->Add(kFieldsParam, ipListView);
    fields.Items = lines;
    fields.Height = InputListHeight(std::clamp(int(lines.size()), 1, kEditListRows));
    TAsInputParam& height = params->Add(QStringLiteral("Height"), ipInteger,
                                        table.FieldByName(QStringLiteral("Height")).AsFloat());
    TAsInputParam& width = params->Add(QStringLiteral("Width"), ipInteger,
                                       table.FieldByName(QStringLiteral("Width")).AsFloat());
    params->Add(QStringLiteral("Preview Label"), ipPicture).Tag = -1;

    // Shared by the callbacks, which run only while the dialog shows the list.
    auto preview = std::make_shared<TEditPreview>(*params, *FStore, recNo);
    const auto rerun = [preview](const QString&) {
        CallShowingErrors([&] { preview->Rerun(); });
    };
    fontSize.OnTextChange = [preview](const QString& text) {
        CallShowingErrors([&] { preview->FontSizeChanged(text); });
    };
    align.OnTextChange = rerun;
    style.OnTextChange = rerun;
    height.OnTextChange = rerun;
    width.OnTextChange = rerun;
    barcode.OnTextChange = [preview](const QString&) {
        CallDroppingErrors([&] { preview->Rerun(); });
    };
    fields.OnTextChange = [preview](const QString& line) {
        CallShowingErrors([&] { preview->LineSelected(line); });
    };
    QPointer<TMainForm> self(this);
    TAsDialog::InputQuery(item->text(), params, [self, params, recNo](bool accepted) {
        if (!accepted || !self)
            return;
        CallShowingErrors([&] {
            const QString dataFields = ListViewToText(&FieldList(*params));
            TSqlTableDataSet& table = self->FStore->TemplatesTable();
            table.SetRecNo(recNo);
            table.Edit();
            try {
                table.FieldByName(QStringLiteral("Height"))
                    .SetAsFloat(params->ItemByName(QStringLiteral("Height"))->Value.toDouble());
                table.FieldByName(QStringLiteral("Width"))
                    .SetAsFloat(params->ItemByName(QStringLiteral("Width"))->Value.toDouble());
                table.FieldByName(QStringLiteral("DataFields")).SetAsString(dataFields);
                table.Post();
            } catch (...) {
                // Whatever the failure, no half-filled record is left behind; the error goes on.
                table.Cancel();
                throw;
            }
            self->LoadTemplates();
        });
    });
}

#pragma once

#include "dialogs/as_dialog_types.h"

#include <QByteArray>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>

#include <memory>
#include <vector>

#include "data/data_set.h"

class TAsInputPage;

// Kinds of input parameter; the order is relied upon.
enum class TAsInputParamType {
    ipLabel,
    ipText,
    ipSearchBox,
    ipPassword,
    ipInteger,
    ipFloat,
    ipDateTime,
    ipCheckBox,
    ipComboBox,
    ipRadioButton,
    ipPicture,
    ipFile,
    ipColor,
    ipListView,
    ipSeperatorLine,
    ipDoubleFloat,
    ipDoubleInteger,
    ipDoubleText,
    ipButton,
    ipFloatAndDate,
};

// Record set that supplies a combo box's entries or a list's rows. Not owning Source;
// on destruction the source's filter is dropped.
class TAsInputListSource {
public:
    TAsInputListSource() = default;
    TAsInputListSource(const TAsInputListSource&) = delete;
    TAsInputListSource& operator=(const TAsInputListSource&) = delete;
    ~TAsInputListSource();

    QPointer<TDataSet> Source;
    QVariant KeyField;
    QVariant DisplayField;
};

// What a parameter refills when its entry changes.
class TAsControlFillParam {
public:
    using TFillMethod = std::function<void(QWidget*, const QString&)>;

    QString ParamName;
    QPointer<TDataSet> Source;
    QVariant KeyField;
    QVariant DisplayField;
    QStringList FilterField;
    QString AdditionalFilterExpression;
    QString AutoSelectFieldName;
    TFillMethod FillMethod;
};

// The range of a number input that no caller has narrowed.
constexpr qint32 kInputNoMinimum = -999999999;
constexpr qint32 kInputNoMaximum = 999999999;
// A list input's rows are this tall (a finger's height).
constexpr int kInputListRowHeight = 48;
// The Height a list input needs to show `rows` rows without scrolling.
constexpr int InputListHeight(int rows) {
    return rows * kInputListRowHeight + 2 * 2; // the frame above and below
}
// What Tag switches on, by kind. On (1): a combo box's or list's entries are "key|text"
// and its value is the key; a search box has a barcode button; a picture has no Load
// button. Off (-1): a picture has no tools. Any other tag: none of these.
constexpr int kInputTagOn = 1;
constexpr int kInputTagOff = -1;

// One input of a parameter-driven form. Plain data: the form reads it when it is built
// and writes the entered values back when it is accepted.
class TAsInputParam {
public:
    TAsInputParam();
    TAsInputParam(const TAsInputParam&) = delete;
    TAsInputParam& operator=(const TAsInputParam&) = delete;
    ~TAsInputParam();

    QString Name;
    QString Name2;
    QStringList Items;
    QVariant Value;
    QVariant Value2;
    QVariant Tag;
    QString TagString;
    QByteArray ValueBytes;
    TAsInputParamType ParamType = TAsInputParamType::ipLabel;
    bool ReadOnly = false;
    bool Visible = true;
    bool Validate = false;
    std::unique_ptr<TAsInputListSource> ListSource;
    std::unique_ptr<TAsControlFillParam> FillControl;
    bool AutoSelectText = true;
    qint32 Max = kInputNoMaximum;
    qint32 Min = kInputNoMinimum;
    qint32 Height = 180;
    // A picture that is the form's last input and grows into the height the window
    // leaves below the form, up to as tall as the page is wide (a label preview that
    // follows the window). Height is then its least height.
    bool FillHeight = false;
    TAsProc OnClick;
    TAsSenderProc OnClickWithSender;
    QRgb Color = 0xFF000000;
    TAsTextProc OnTextChange;
    TAsTextProc OnEnterKey;
    // Typing is reported a second after the last change instead of the first (a box a
    // person types a whole code into), Enter hands the text to OnEnterKey at once and
    // keeps the focus in the box, and nothing more is reported for what Enter handed over.
    bool ReportAfterPause = false;
    // Set by the form: the main control, and the control that last had the focus.
    QPointer<QWidget> Control;
    QPointer<QWidget> SubControl;
    bool IsFocused = false;

    // Tag compared as an integer (0 when it is not a number).
    int TagValue() const;
    bool TagOn() const { return TagValue() == kInputTagOn; }
    bool TagOff() const { return TagValue() == kInputTagOff; }
    // A combo box whose minimum no caller has set offers the list picker.
    bool ShowsListPicker() const { return Min == kInputNoMinimum; }
};

// The parameters of one input form, in display order; owns them.
class TAsInputParams {
public:
    TAsInputParams() = default;
    TAsInputParams(const TAsInputParams&) = delete;
    TAsInputParams& operator=(const TAsInputParams&) = delete;
    ~TAsInputParams();

    // The form's options are plain fields, set by the caller before the form shows; only
    // the parameters, which the list owns, stay behind its methods.
    // NOLINTBEGIN(misc-non-private-member-variables-in-classes)
    // When set, the dialog host that shows the list frees it when it is destroyed.
    bool AutoDispose = false;
    // Not owned; shown at the left of the title bar.
    const QPixmap* Icon = nullptr;
    // When set, OK applies instead of closing: the values are written back, this runs, and
    // the form stays open for the next input; Cancel closes it.
    std::function<void()> OnApply;
    // NOLINTEND(misc-non-private-member-variables-in-classes)

    TAsInputParam& Add();
    // The same, with the three fields every caller sets.
    TAsInputParam& Add(const QString& name, TAsInputParamType type, const QVariant& value = {});
    int Count() const { return int(FItems.size()); }
    // Throws TException for an index outside the list.
    TAsInputParam& Items(int index) const;
    TAsInputParam& operator[](int index) const { return Items(index); }
    // Exact, case-sensitive; none when no parameter has that name.
    TAsInputParam* ItemByName(const QString& name) const;

    // First radio button whose Value is true, or none.
    TAsInputParam* SelectedRadioButton() const;
    // The ticked check boxes, in order; the list refers to them without owning them.
    QList<TAsInputParam*> SelectedCheckBoxes() const;

    // Moves the focus to the next text-like parameter of the shown form.
    void NextFocus();
    // Closes the form showing this list as accepted, without validation.
    void AcceptAndClose();
    // Applies the form showing this list (see OnApply), without validation.
    void Apply();
    // Every Value as text, in order, with nothing between them.
    QString ToCommaSeperatedValues() const;

private:
    friend class TAsInputPage;
    std::vector<std::unique_ptr<TAsInputParam>> FItems;
    // The form showing the list, while it does.
    QPointer<TAsInputPage> FShownOn;
};

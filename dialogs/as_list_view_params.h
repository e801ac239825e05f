#pragma once

#include "data/data_set.h"
#include "dialogs/as_menu_params.h"

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

// What a data list offers above its rows.
enum class TAsListViewSearchType { lvsNone, lvsSimple, lvsAdvancedSearch };
// What a tap on a row of a list offers.
enum class TAsListViewRowAction { lvaNone, lvaShowDetails, lvaEditDetails };

namespace AsListViewDefaults {
constexpr QRgb TextColor = 0xFF000000;
constexpr QRgb DetailColor = 0xFF808080;
constexpr int TextSize = 12;
constexpr int ItemHeight = 48;
} // namespace AsListViewDefaults

class TAsListViewParams;

// One caller-made row of a plain list. Tag, TagString and Complete are the caller's.
class TAsListViewParam {
public:
    TAsListViewParam();
    TAsListViewParam(const TAsListViewParam&) = delete;
    TAsListViewParam& operator=(const TAsListViewParam&) = delete;
    ~TAsListViewParam();

    // Plain options, set by the caller before the list shows.
    // NOLINTBEGIN(misc-non-private-member-variables-in-classes)
    QString Text;
    QString Detail;
    // A picture is a shared value: the row's copy always goes with the row, so
    // FreeImageOnDestroy changes nothing and is kept for callers that set it.
    QPixmap Image;
    QVariant Tag;
    QString TagString;
    bool Complete = false;
    bool FreeImageOnDestroy = false;
    // NOLINTEND(misc-non-private-member-variables-in-classes)

    // Sub-rows shown when the row is tapped with lvaShowDetails; owned.
    TAsListViewParams& DetailItems() const { return *FDetailItems; }

private:
    std::unique_ptr<TAsListViewParams> FDetailItems;
};

// The rows of a plain list, in display order; owns them.
class TAsListViewParams {
public:
    TAsListViewParams() = default;
    TAsListViewParams(const TAsListViewParams&) = delete;
    TAsListViewParams& operator=(const TAsListViewParams&) = delete;
    ~TAsListViewParams();

    // NOLINTBEGIN(misc-non-private-member-variables-in-classes)
    // Not owned: the title icon.
    const QPixmap* Icon = nullptr;
    bool ImageCircular = false;
    QRgb TextColor = AsListViewDefaults::TextColor;
    QRgb DetailColor = AsListViewDefaults::DetailColor;
    // Not consulted: the dialog's font size is used.
    int TextSize = AsListViewDefaults::TextSize;
    int ItemHeight = AsListViewDefaults::ItemHeight;
    bool ShowSearch = false;
    bool ShowImage = false;
    TAsListViewRowAction LongTapAction = TAsListViewRowAction::lvaNone;
    // When set, the dialog host that shows the list frees it when it is destroyed.
    bool AutoDispose = false;
    // NOLINTEND(misc-non-private-member-variables-in-classes)

    TAsListViewParam& Add();
    int Count() const { return int(FItems.size()); }
    // Throws TException for an index outside the list.
    TAsListViewParam& Items(int index) const;
    TAsListViewParam& operator[](int index) const { return Items(index); }

    // Index of the first row whose text (detail) is exactly `aText` (`aDetail`); -1 when
    // none is.
    int FindByText(const QString& aText) const;
    int FindByDetail(const QString& aDetail) const;
    // Whether some row's text (detail) equals the argument, ignoring case as the locale
    // lower-cases.
    bool ExistsText(const QString& aText) const;
    bool ExistsDetail(const QString& aDetail) const;

private:
    std::vector<std::unique_ptr<TAsListViewParam>> FItems;
};

// The object list: the reflected properties of one object.
class TAsListViewObjectParam {
public:
    // NOLINTBEGIN(misc-non-private-member-variables-in-classes)
    // Not owned.
    QPointer<QObject> aObject;
    QRgb TextColor = AsListViewDefaults::TextColor;
    QRgb DetailColor = AsListViewDefaults::DetailColor;
    // Not consulted.
    int TextSize = AsListViewDefaults::TextSize;
    int ItemHeight = AsListViewDefaults::ItemHeight;
    bool ShowSearch = false;
    bool ShowImage = false;
    // Not consulted: the object list's pictures are always 36 wide.
    bool ImageCircular = false;
    TAsListViewRowAction LongTapAction = TAsListViewRowAction::lvaNone;
    bool AutoDispose = false;
    // NOLINTEND(misc-non-private-member-variables-in-classes)
};

class TAsListViewDataParam;

// Options of the details of one record of a data list (one row per visible field).
class TAsListViewRowParam {
public:
    explicit TAsListViewRowParam(TAsListViewDataParam* aParent = nullptr) : Parent(aParent) {}

    // NOLINTBEGIN(misc-non-private-member-variables-in-classes)
    QString Title;
    // From 1.
    int RecordNo = 0;
    QPointer<TDataSet> DataSet;
    QPixmap Image;
    QString ImageField;
    QRgb TextColor = AsListViewDefaults::TextColor;
    QRgb DetailColor = AsListViewDefaults::DetailColor;
    int TextSize = AsListViewDefaults::TextSize;
    int ItemHeight = AsListViewDefaults::ItemHeight;
    bool ShowSearch = false;
    bool ShowImage = false;
    bool AllowEdit = false;
    // Not owned.
    const QPixmap* Icon = nullptr;
    bool ImageCircular = false;
    // The data options this belongs to; none for details shown on their own.
    TAsListViewDataParam* Parent = nullptr;
    // NOLINTEND(misc-non-private-member-variables-in-classes)

    // Takes the display options of `prm` and shows the search box.
    void CopyFrom(const TAsListViewDataParam& prm);
    // CopyFrom the parent, when there is one.
    void AssignFromParent();
};

// Options of a list over a record set: one row per record.
class TAsListViewDataParam {
public:
    TAsListViewDataParam();
    TAsListViewDataParam(const TAsListViewDataParam&) = delete;
    TAsListViewDataParam& operator=(const TAsListViewDataParam&) = delete;
    ~TAsListViewDataParam();

    bool ShowImage() const { return FShowImage; }
    void SetShowImage(bool value) { FShowImage = value; }
    QRgb TextColor() const { return FTextColor; }
    void SetTextColor(QRgb value) { FTextColor = value; }
    // Owned; the options of the details opened from a row.
    TAsListViewRowParam& RowParam() const { return *FRowDetailParam; }
    // Given to every row before the image field is applied.
    const QPixmap& Image() const { return FImage; }
    void SetImage(const QPixmap& value) { FImage = value; }
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int value) { FItemHeight = value; }
    const QStringList& DetailFields() const { return FDetailFields; }
    void SetDetailFields(const QStringList& value) { FDetailFields = value; }
    // Not owned.
    TDataSet* DataSet() const { return FDataSet.data(); }
    void SetDataSet(TDataSet* value) { FDataSet = value; }
    // Not consulted: the dialog's font size is used.
    int TextSize() const { return FTextSize; }
    void SetTextSize(int value) { FTextSize = value; }
    QRgb DetailColor() const { return FDetailColor; }
    void SetDetailColor(QRgb value) { FDetailColor = value; }
    const QString& ImageField() const { return FImageField; }
    void SetImageField(const QString& value) { FImageField = value; }
    const QStringList& TextFields() const { return FTextFields; }
    void SetTextFields(const QStringList& value) { FTextFields = value; }
    TAsListViewSearchType SearchType() const { return FSearchType; }
    void SetSearchType(TAsListViewSearchType value) { FSearchType = value; }
    TAsListViewRowAction LongTapAction() const { return FRowLongTapAction; }
    // lvaShowDetails also prepares RowParam from these options and titles it with the
    // first text field of the current record, so set DataSet and TextFields first.
    void SetLongTapAction(TAsListViewRowAction value);
    bool AutoDispose() const { return FAutoDispose; }
    void SetAutoDispose(bool value) { FAutoDispose = value; }
    // Owned; the caller's entries of the row action menu.
    TAsMenuParams& Menu() const { return *FMenu; }
    bool ShowListViewButton() const { return FShowListViewButton; }
    void SetShowListViewButton(bool value) { FShowListViewButton = value; }
    const QString& ButtonText() const { return FButtonText; }
    void SetButtonText(const QString& value) { FButtonText = value; }
    bool AlternateRowColor() const { return FAlternateRowColor; }
    void SetAlternateRowColor(bool value) { FAlternateRowColor = value; }
    // Not owned.
    const QPixmap* Icon() const { return FIcon; }
    void SetIcon(const QPixmap* value) { FIcon = value; }
    bool ImageCircular() const { return FImageCircular; }
    void SetImageCircular(bool value) { FImageCircular = value; }
    bool ShowSelection() const { return FShowSelection; }
    void SetShowSelection(bool value) { FShowSelection = value; }
    bool AllowInsert() const { return FAllowInsert; }
    void SetAllowInsert(bool value) { FAllowInsert = value; }
    bool AllowShare() const { return FAllowShare; }
    void SetAllowShare(bool value) { FAllowShare = value; }

private:
    bool FShowImage = false;
    QRgb FTextColor = AsListViewDefaults::TextColor;
    std::unique_ptr<TAsListViewRowParam> FRowDetailParam;
    QPixmap FImage;
    int FItemHeight = AsListViewDefaults::ItemHeight;
    QStringList FDetailFields;
    QPointer<TDataSet> FDataSet;
    int FTextSize = AsListViewDefaults::TextSize;
    QRgb FDetailColor = AsListViewDefaults::DetailColor;
    QString FImageField;
    QStringList FTextFields;
    // Kept as designed; neither is consulted.
    bool FUseLookupDataSets = true;
    bool FFullScreen = false;
    TAsListViewSearchType FSearchType = TAsListViewSearchType::lvsSimple;
    TAsListViewRowAction FRowLongTapAction = TAsListViewRowAction::lvaNone;
    bool FAutoDispose = false;
    std::unique_ptr<TAsMenuParams> FMenu;
    bool FShowListViewButton = false;
    QString FButtonText = QStringLiteral("Action");
    bool FAlternateRowColor = false;
    const QPixmap* FIcon = nullptr;
    bool FImageCircular = false;
    bool FShowSelection = true;
    bool FAllowInsert = false;
    bool FAllowShare = false;
};

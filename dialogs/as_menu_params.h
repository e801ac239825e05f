#pragma once

#include "dialogs/as_dialog_types.h"

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

// What a menu shows between its headline and its entries.
enum class TAsMenuViewStyle { vsNone, vsBanner, vsChart, vsBrowser };

// One menu entry.
class TAsMenuParam {
public:
    TAsMenuParam() = default;
    TAsMenuParam(const TAsMenuParam&) = delete;
    TAsMenuParam& operator=(const TAsMenuParam&) = delete;

    QString Name;
    int ImageIndex = -1;
    TAsProc OnClick;
    // Called after OnClick with the tapped button; its "tagString" and "tagObject"
    // properties carry TagString and TagObject.
    TAsSenderProc OnClickWithSender;
    QRgb TintColor = 0xFFFFFFFF;
    TAsButtonStyle Style = TAsButtonStyle::bsNone;
    QPixmap Glyph;
    QString TagString;
    QPointer<QObject> TagObject;
    bool ShowMessagOnClick = false;
    QString MessageText;
    bool AutoInvertImage = true;
};

// One bar of a menu chart.
class TAsChartValue {
public:
    double Value = 0;
    QString Text;
    QRgb Color = 0xFF000000;
};

class TAsChartValues {
public:
    TAsChartValue& Add();
    int Count() const { return int(FItems.size()); }
    // Throws TException for an index outside the list.
    TAsChartValue& Items(int index) const;

private:
    std::vector<std::unique_ptr<TAsChartValue>> FItems;
};

// The entries of one menu, in display order; owns them.
class TAsMenuParams {
public:
    TAsMenuParams();
    TAsMenuParams(const TAsMenuParams&) = delete;
    TAsMenuParams& operator=(const TAsMenuParams&) = delete;
    ~TAsMenuParams();

    // The menu's options are plain fields, set by the caller before the menu shows; only
    // the entries, which the list owns, stay behind its methods.
    // NOLINTBEGIN(misc-non-private-member-variables-in-classes)
    // Not owned: source of entry pictures by ImageIndex.
    const QList<QPixmap>* Images = nullptr;
    // Not owned: the picture of vsBanner.
    const QPixmap* Banner = nullptr;
    QString BannerText;
    TAsMenuViewStyle ViewStyle = TAsMenuViewStyle::vsNone;
    // When set, the dialog host that shows the menu frees it when it is destroyed.
    bool AutoDispose = false;
    QString Url;
    TAsProc BannerTextClick;
    QRgb BannerTextColor = 0xFF000000;
    // Not owned; shown at the left of the title bar.
    const QPixmap* Icon = nullptr;
    // NOLINTEND(misc-non-private-member-variables-in-classes)

    TAsChartValues& ChartValues() const { return *FChartValues; }
    // Hands the list to the menu, which frees the one it held.
    void SetChartValues(std::unique_ptr<TAsChartValues> values);

    TAsMenuParam& Add();
    TAsMenuParam& Insert(int index);
    int Count() const { return int(FItems.size()); }
    // Throws TException for an index outside the list.
    TAsMenuParam& Items(int index) const;
    TAsMenuParam& operator[](int index) const { return Items(index); }

private:
    std::unique_ptr<TAsChartValues> FChartValues;
    std::vector<std::unique_ptr<TAsMenuParam>> FItems;
};

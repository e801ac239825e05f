#include "dialogs/as_menu_page.h"

#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"
#include "dialogs/as_dialog_form_metrics.h"
#include "dialogs/as_input_controls.h"
#include "dialogs/as_menu_web_view.h"
#include "dialogs/as_rectangle.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QMargins>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStackedBarSeries>
#include <QTimer>
#include <QValueAxis>

using namespace AsDialogMetrics;

namespace {
constexpr int kEntryHeight = kToolButtonSize;
constexpr int kEntryStep = kEntryHeight + 4;
constexpr int kViewHeight = 180;
constexpr int kBrowserHeight = 170;
constexpr int kViewBottomMargin = 4;
// Margins of an entry button inside the stack.
constexpr QMargins kEntryMargins(1, 1, 1, 2);

// The headline: a label that runs its handler when tapped.
class TMenuHeadline : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> OnTap;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (OnTap && event->button() == Qt::LeftButton && rect().contains(event->pos()))
            OnTap();
        else
            QLabel::mouseReleaseEvent(event);
    }
};

// Nothing may be thrown into the event loop: an error of the caller's menu code is
// shown like any other unhandled failure once the menu has closed.
QFont HeadlineFont(QFont font) {
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() + 2);
    else
        font.setPixelSize(font.pixelSize() + 2);
    return font;
}

TMenuHeadline* NewHeadline(const TAsMenuParams& menu, const QFont& font, QWidget* page) {
    auto* headline = new TMenuHeadline(menu.BannerText, page);
    headline->setObjectName(QStringLiteral("lblBannerText"));
    // The banner's text may be a record's: shown as it is, never read as markup.
    headline->setTextFormat(Qt::PlainText);
    headline->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    headline->setWordWrap(true);
    headline->setFont(HeadlineFont(font));
    QPalette palette = headline->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(menu.BannerTextColor));
    headline->setPalette(palette);
    return headline;
}

// Fitted when the box is narrower than the banner or the banner is taller than the
// view, else at its own size, centred.
QLabel* NewBanner(const QPixmap& picture, const QRect& area, int boxWidth, QWidget* page) {
    auto* banner = new QLabel(page);
    banner->setObjectName(QStringLiteral("imgBanner"));
    banner->setAlignment(Qt::AlignCenter);
    banner->setGeometry(area);
    if (boxWidth < picture.width() || picture.height() > kViewHeight)
        banner->setPixmap(
            picture.scaled(area.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        banner->setPixmap(picture.copy());
    return banner;
}

// One coloured bar per value, labelled with its text under it. A bar set has one
// colour, so each value gets its own set holding it in its own category (zero in the
// others), stacked so that each category shows exactly that one bar.
QChartView* NewChart(const TAsChartValues& values, QWidget* page) {
    auto* series = new QStackedBarSeries;
    QStringList categories;
    double highest = 0;
    for (int i = 0; i < values.Count(); ++i) {
        const TAsChartValue& value = values.Items(i);
        auto* bar = new QBarSet(value.Text);
        for (int j = 0; j < values.Count(); ++j)
            bar->append(j == i ? value.Value : 0);
        bar->setColor(QColor::fromRgba(value.Color));
        bar->setBorderColor(QColor::fromRgba(value.Color));
        series->append(bar);
        categories << value.Text;
        highest = std::max(highest, value.Value);
    }
    series->setBarWidth(0.7);
    auto* chart = new QChart;
    chart->addSeries(series);
    auto* names = new QBarCategoryAxis;
    names->append(categories);
    chart->addAxis(names, Qt::AlignBottom);
    series->attachAxis(names);
    auto* scale = new QValueAxis;
    scale->setLabelFormat(QStringLiteral("%g"));
    scale->setRange(std::min(0.0, highest), highest > 0 ? highest : 1);
    scale->applyNiceNumbers();
    chart->addAxis(scale, Qt::AlignLeft);
    series->attachAxis(scale);
    chart->legend()->hide();
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->setBackgroundRoundness(0);
    chart->setBackgroundBrush(QColor::fromRgba(kWhite));
    auto* view = new QChartView(chart, page);
    view->setObjectName(QStringLiteral("chartMenu"));
    view->setBackgroundBrush(QColor::fromRgba(kWhite));
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}
} // namespace

TAsMenuPage::TAsMenuPage(TInternalAsDialogForm& host, TAsMenuParams* menu)
    : TAsDialogPage(&host), FHost(host), FMenu(menu) {
    setObjectName(QStringLiteral("MenuPage"));
}

TAsMenuPage::~TAsMenuPage() {
    DeleteControls(Content());
    if (FMenu && FMenu->AutoDispose)
        delete FMenu;
}

QWidget* TAsMenuPage::Content() const {
    return FHost.sbInputControls->widget();
}

void TAsMenuPage::Closing() {
    // A menu the caller keeps may be freed by the caller from here on: let go of it.
    if (FMenu && !FMenu->AutoDispose)
        FMenu = nullptr;
}

void TAsMenuPage::Build() {
    FHost.rectTitle->resize(FHost.rectTitle->width(), kTitleHeight);
    FHost.rectButtons->hide();
    FHost.LayoutBox();
    FHost.HideAllPages();
    FHost.sbInputControls->show();
    FHost.ArrangeBox();

    QWidget* page = Content();
    // The pages are hidden until shown, so their viewports have not been laid out yet.
    const int pageWidth = FHost.sbInputControls->maximumViewportSize().width();
    const TAsMenuParams empty;
    const TAsMenuParams& menu = FMenu ? *FMenu : empty;

    if (menu.Icon)
        FHost.imgIcon->setPixmap(menu.Icon->copy());

    // Y counts the box's height as designed; `stack` is where the next control that
    // stacks from the top goes.
    int Y = 0;
    int stack = 0;

    if (!menu.BannerText.trimmed().isEmpty()) {
        TMenuHeadline* headline = NewHeadline(menu, FHost.FormFont(true), page);
        if (menu.BannerTextClick) {
            headline->OnTap = [this] {
                BannerTextClicked();
            };
            headline->setCursor(Qt::PointingHandCursor);
        }
        const int height = headline->heightForWidth(pageWidth);
        headline->setGeometry(0, stack, pageWidth, height);
        stack += height;
        Y = height + 2;
    }

    switch (menu.ViewStyle) {
    case TAsMenuViewStyle::vsBanner:
        if (menu.Banner && menu.Banner->width() >= 1) {
            try {
                NewBanner(*menu.Banner, QRect(0, stack, pageWidth, kViewHeight),
                          FHost.rectMessageBox->width(), page);
                stack += kViewHeight + kViewBottomMargin;
                Y += kViewHeight + kViewBottomMargin;
            } catch (...) {
                // A banner that cannot be shown is left out.
            }
        }
        break;
    case TAsMenuViewStyle::vsChart:
        NewChart(menu.ChartValues(), page)->setGeometry(0, stack, pageWidth, kViewHeight);
        stack += kViewHeight + kViewBottomMargin;
        Y += kViewHeight + kViewBottomMargin;
        break;
    case TAsMenuViewStyle::vsBrowser: {
        QWidget* browser = TAsMenuWebView::Create(page, menu.Url);
        browser->setObjectName(QStringLiteral("webMenu"));
        browser->setGeometry(0, Y, pageWidth - 5, kBrowserHeight);
        Y += kBrowserHeight + 25;
        break;
    }
    case TAsMenuViewStyle::vsNone:
        break;
    }

    for (int i = 0; i < menu.Count(); ++i) {
        TAsButton* button = NewEntry(menu, i, page);
        if (menu.ViewStyle == TAsMenuViewStyle::vsBrowser) {
            button->setGeometry(kEntryMargins.left(), Y, pageWidth - 2, kEntryHeight);
        } else {
            button->setGeometry(kEntryMargins.left(), stack + kEntryMargins.top(),
                                pageWidth - kEntryMargins.left() - kEntryMargins.right(),
                                kEntryHeight);
            stack += kEntryMargins.top() + kEntryHeight + kEntryMargins.bottom();
        }
        Y += kEntryStep;
    }

    const QList<QWidget*> built =
        page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    int contentHeight = stack;
    for (QWidget* child : built)
        contentHeight = std::max(contentHeight, child->geometry().bottom() + 1);

    TAsRectangle* box = FHost.rectMessageBox;
    box->resize(box->width(), Y + FHost.rectTitle->height() + 6);
    FHost.CenterBox();
    FHost.ArrangeBox();

    // A box capped to the window shows a scroll bar, which narrows the page.
    const int shownWidth = FHost.sbInputControls->maximumViewportSize().width();
    if (shownWidth != pageWidth)
        for (QWidget* child : built)
            child->resize(child->width() + shownWidth - pageWidth, child->height());
    page->resize(shownWidth, contentHeight);
    // Built at one width; a resized window re-lays the page at another.
    KeepChildrenRightAnchored(page);
}

TAsButton* TAsMenuPage::NewEntry(const TAsMenuParams& menu, int index, QWidget* page) {
    const TAsMenuParam& entry = menu.Items(index);
    auto* button = new TAsButton(page);
    button->setObjectName(QStringLiteral("btnMenuEntry%1").arg(index));
    button->SetText(entry.Name);
    button->setProperty("tagString", entry.TagString);
    button->setProperty("tagObject", QVariant::fromValue(entry.TagObject.data()));
    button->setProperty("tag", index);
    connect(button, &TAsButton::Clicked, this, [this, button] { EntryClicked(button); });

    const bool darkTheme = FHost.DarkTheme();
    if (darkTheme && entry.TintColor == FHost.DarkThemeColor())
        button->SetInvertGlyph(entry.AutoInvertImage);
    // A glyph of one pixel or less counts as none.
    if (menu.Images && entry.Glyph.width() < 1) {
        button->SetImages(menu.Images);
        button->SetImageIndex(entry.ImageIndex);
    } else if (entry.Glyph.width() > 1) {
        button->SetGlyph(entry.Glyph);
        button->SetGlyphPosition(TAsGlyphPosition::gpLeft);
    }
    button->SetThemeStyle(entry.Style);

    button->SetColor(entry.TintColor);
    button->SetPressEffect(FHost.PressEffect());
    button->SetTextFont(FHost.FormFont(true));
    if (button->Color() == kWhite)
        button->SetColor(FHost.Color());
    if (darkTheme) {
        button->SetThemeStyle(TAsButtonStyle::bsSolid);
        button->SetColor(FHost.DarkThemeColor());
        button->SetInvertGlyph(entry.AutoInvertImage);
    }
    return button;
}

void TAsMenuPage::EntryClicked(TAsButton* button) {
    RunHandler([this, button] {
        // Copied first: a callback may change the menu it came from.
        const TAsMenuParam& entry = FMenu->Items(button->property("tag").toInt());
        const TAsProc onClick = entry.OnClick;
        const TAsSenderProc onClickWithSender = entry.OnClickWithSender;
        const bool showMessage = entry.ShowMessagOnClick;
        const QString messageText = entry.MessageText;
        if (onClick)
            onClick();
        if (onClickWithSender)
            onClickWithSender(button);
        if (showMessage)
            TAsDialog::ShowMessage(messageText, QStringLiteral("OK"), 0);
    });
}

void TAsMenuPage::BannerTextClicked() {
    RunHandler([this] {
        const TAsProc onTap = FMenu->BannerTextClick;
        if (onTap)
            onTap();
    });
}

void TAsMenuPage::RunHandler(const std::function<void()>& steps) {
    FHost.hide();
    // A menu the caller keeps may be freed by its callbacks: never read it afterwards.
    const bool keptByCaller = FMenu && !FMenu->AutoDispose;
    std::exception_ptr error;
    try {
        steps();
    } catch (...) {
        error = std::current_exception();
    }
    if (keptByCaller)
        FMenu = nullptr;
    FHost.CloseFromEvent(mrOk);
    if (error)
        TAsDialog::ShowErrorLater(error);
}

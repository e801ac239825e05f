/*
 * Filters a list of suggestions by the text in a search box and reports the row picked. Show
 * stores the list and the callback, applies the look and clears old rows. Typing starts
 * tmrFillListView, whose timeout rebuilds the rows from FSuggestions through Matches. A click or
 * Enter on a row leads to PickRow, which puts the text in the box and calls the callback. The look
 * setters just store values, so they take effect at the next Show.
 */
#include "as_search_form.h"

#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_images.h"
#include "dialogs/as_rectangle.h"
#include "dialogs/controls/as_button.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QTimer>

namespace {

constexpr int TopHeight = 50;
constexpr int TitleHeight = 48;
constexpr int ButtonSide = 48;
constexpr int BarSide = 48;
constexpr QRgb SteelBlue = 0xFF4682B4;
constexpr QRgb BottomColor = 0xFF141212;
constexpr QRgb DarkSearchText = 0xFFC0C0C0;
constexpr QRgb Ink = 0xFF424242;
constexpr QRgb Silver = 0xFFC0C0C0;
constexpr int ListBackgroundAlpha = 153; // white at opacity 0.6
// Indexes into FImages; the order must match the list built in the constructor.
enum { imgBack, imgSearch, imgSearchSilver, imgClear };

QPixmap Magnifier(QRgb colour) {
    QPixmap picture(48, 48);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(colour), 3.5, Qt::SolidLine, Qt::RoundCap));
    // On the diagonal the circle's edge lies at 21 + 10 * 0.707, about 28.1, so a handle starting
    // at 28.5 joins the ring without entering the glass.
    p.drawEllipse(QPointF(21, 21), 10, 10);
    p.drawLine(QPointF(28.5, 28.5), QPointF(38, 38));
    return picture;
}

QPixmap ClearPicture() {
    QPixmap picture(48, 48);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(Ink), 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(15, 15), QPointF(33, 33));
    p.drawLine(QPointF(33, 15), QPointF(15, 33));
    return picture;
}

} // namespace

TAsSearchForm::TAsSearchForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("AsSearchForm"));
    // Filled before CreateParts, which gives the buttons the address of this list and indexes into
    // it. value(7) yields an empty pixmap when there is no such entry.
    FImages = {AsDetailImages().value(7), Magnifier(Ink), Magnifier(Silver), ClearPicture()};
    resize(400, 700);
    CreateParts();
}

void TAsSearchForm::CreateParts() {
    // Without this a form placed inside another widget would not paint the page colour that
    // ApplyLook sets.
    setAutoFillBackground(true);
    rectTop = new TAsRectangle(this);
    rectTop->setObjectName(QStringLiteral("rectTop"));
    rectTop->SetFillColor(SteelBlue);

    lvSuggestions = new QListWidget(this);
    lvSuggestions->setObjectName(QStringLiteral("lvSuggestions"));
    lvSuggestions->setFrameShape(QFrame::NoFrame);
    lvSuggestions->setIconSize(QSize(32, 32));
    lvSuggestions->setSelectionMode(QAbstractItemView::SingleSelection);
    lvSuggestions->installEventFilter(this);
    connect(lvSuggestions, &QListWidget::itemClicked, this, &TAsSearchForm::PickRow);

    // Made after the list, so it is stacked above it and its shadow falls on the first rows
    // instead of being covered by them.
    rectTitleBar = new TAsRectangle(this);
    rectTitleBar->setObjectName(QStringLiteral("rectTitleBar"));
    rectTitleBar->SetFillColor(0xFFFFFFFF);
    FTitleShadow = new QGraphicsDropShadowEffect(rectTitleBar);
    FTitleShadow->setBlurRadius(8);
    FTitleShadow->setOffset(0, 2);
    FTitleShadow->setColor(QColor(0, 0, 0, 60));
    rectTitleBar->setGraphicsEffect(FTitleShadow);

    auto newButton = [this](const QString& name, int image) {
        auto* button = new TAsButton(rectTitleBar);
        button->setObjectName(name);
        button->SetThemeStyle(TAsButtonStyle::bsNone);
        button->SetImages(&FImages);
        button->SetImageIndex(image);
        // Clicking a button leaves the keyboard focus where it was, so typing can go on in the
        // search box.
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    btnBack = newButton(QStringLiteral("btnBack"), imgBack);
    connect(btnBack, &TAsButton::Clicked, this, &QWidget::hide);
    txtSearch = new QLineEdit(rectTitleBar);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setPlaceholderText(QStringLiteral("Search"));
    txtSearch->setFrame(false);
    txtSearch->setInputMethodHints(Qt::ImhNoPredictiveText);
    txtSearch->installEventFilter(this);
    connect(txtSearch, &QLineEdit::textChanged, this, &TAsSearchForm::SearchTextChanged);
    btnClearSearch = newButton(QStringLiteral("btnClearSearch"), imgClear);
    // Hidden while the box is empty; SearchTextChanged shows it once there is text other than
    // spaces.
    btnClearSearch->hide();
    connect(btnClearSearch, &TAsButton::Clicked, this, &TAsSearchForm::ClearSearch);

    rectBottom = new TAsRectangle(this);
    rectBottom->setObjectName(QStringLiteral("rectBottom"));
    rectBottom->SetFillColor(BottomColor);
    // The system-bar filler of hand-held builds; a desktop has no system bar to fill.
#ifndef Q_OS_ANDROID
    rectBottom->hide();
#endif

    tmrFillListView = new QTimer(this);
    tmrFillListView->setObjectName(QStringLiteral("tmrFillListView"));
    tmrFillListView->setInterval(500);
    connect(tmrFillListView, &QTimer::timeout, this, &TAsSearchForm::FillListView);
    tmrSelfDestruct = new QTimer(this);
    tmrSelfDestruct->setObjectName(QStringLiteral("tmrSelfDestruct"));
    tmrSelfDestruct->setInterval(300);
}

void TAsSearchForm::Show(const QStringList& suggestions,
                         std::function<void(bool, const QString&)> OnClose) {
    FSuggestions = suggestions;
    FOnClose = std::move(OnClose);
    ApplyLook();
    // Rows of an earlier list must not be offered for this one.
    lvSuggestions->clear();
    // Text left from an earlier showing raises no change signal, so the fill for the new list is
    // started by hand. The rows appear after the timer's 500 ms, not at once.
    if (!txtSearch->text().trimmed().isEmpty())
        tmrFillListView->start();
    show();
    raise();
    activateWindow();
}

void TAsSearchForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Runs at each showing, so a reused window opens with the cursor in the search box again.
    txtSearch->setFocus(Qt::OtherFocusReason);
}

void TAsSearchForm::ApplyLook() {
    QFont font = QApplication::font();
    // A size of 0 or less keeps the application's own; setPointSize does not accept such values.
    if (FFontSize > 0)
        font.setPointSize(FFontSize);
    txtSearch->setFont(font);
    lvSuggestions->setFont(font);

    rectTop->SetFillColor(FColor);
    rectTitleBar->SetFillColor(FDarkTheme ? FDarkThemeColor : 0xFFFFFFFF);
    QPalette box = txtSearch->palette();
    box.setColor(QPalette::Base, QColor::fromRgba(FDarkTheme ? FDarkThemeColor : 0xFFFFFFFF));
    box.setColor(QPalette::Text, QColor::fromRgba(FDarkTheme ? DarkSearchText : Ink));
    txtSearch->setPalette(box);
    for (TAsButton* button : {btnBack, btnClearSearch}) {
        // The face colour first: it is taken when the style is applied.
        button->SetBackColor(FDarkTheme ? FDarkThemeColor : 0xFFFFFFFF);
        button->SetThemeStyle(TAsButtonStyle::bsNone);
        button->SetInvertGlyph(FDarkTheme);
    }

    QPalette page = palette();
    page.setColor(QPalette::Window, QColor::fromRgba(FDarkTheme ? 0xFF303030 : 0xFFF0F0F0));
    setPalette(page);
    QPalette rows = lvSuggestions->palette();
    // The rows' white is translucent, so the page colour set above shows through: the list looks
    // grey on a dark page, which is why its text stays dark in both themes.
    rows.setColor(QPalette::Base, QColor(255, 255, 255, ListBackgroundAlpha));
    rows.setColor(QPalette::Text, QColor::fromRgba(FDarkTheme ? 0xFF101010 : Ink));
    lvSuggestions->setPalette(rows);
    const QIcon icon(FImages[FDarkTheme ? imgSearchSilver : imgSearch]);
    for (int i = 0; i < lvSuggestions->count(); ++i)
        lvSuggestions->item(i)->setIcon(icon);
}

void TAsSearchForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutParts();
}

void TAsSearchForm::LayoutParts() {
    const bool upright = height() > width();
    // isHidden() tells whether the bar itself was hidden, so it also answers correctly before the
    // form is shown, when isVisible() would be false for each child. The bar takes 48 pixels at
    // the bottom of an upright window and at the right of a wide or square one: 700 x 400 with a
    // bar leaves w = 652.
    const int barRight = !rectBottom->isHidden() && !upright ? BarSide : 0;
    const int barBottom = !rectBottom->isHidden() && upright ? BarSide : 0;
    const int w = width() - barRight;
    rectTop->setGeometry(0, 0, w, TopHeight);
    rectTitleBar->setGeometry(0, TopHeight, w, TitleHeight);
    btnBack->setGeometry(0, 0, ButtonSide, ButtonSide);
    btnClearSearch->setGeometry(w - ButtonSide, 0, ButtonSide, ButtonSide);
    // With w = 400 the box starts at 52 and is 296 wide, ending at 348, which is 4 pixels short of
    // the clear button at 352.
    txtSearch->setGeometry(ButtonSide + 4, 4, w - 2 * ButtonSide - 8, TitleHeight - 8);
    const int listTop = TopHeight + TitleHeight;
    // In a 400 x 700 window the list starts at 98 and is 602 high, or 554 when the bottom bar is
    // shown.
    lvSuggestions->setGeometry(0, listTop, w, height() - listTop - barBottom);
    if (upright)
        rectBottom->setGeometry(0, height() - BarSide, width(), BarSide);
    else
        rectBottom->setGeometry(width() - BarSide, 0, BarSide, height());
}

bool TAsSearchForm::eventFilter(QObject* watched, QEvent* event) {
    // Sees the keys of the search box and the list before they do; returning true keeps the key
    // from them. Return and the keypad's Enter count alike.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enter && watched == txtSearch)
            return true; // the search box runs no search of its own
        if (enter && watched == lvSuggestions) {
            PickRow();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TAsSearchForm::SearchTextChanged(const QString& text) {
    // A burst of typing is filled once, half a second after its first change.
    if (!tmrFillListView->isActive())
        tmrFillListView->start();
    btnClearSearch->setVisible(!text.trimmed().isEmpty());
}

bool TAsSearchForm::Matches(const QString& suggestion, const QString& search) {
    // Needed because contains() is true for an empty string, which would offer the whole list
    // before anything is typed.
    if (search.isEmpty())
        return false;
    const QLocale locale;
    // Both sides are lower-cased, so "BER" finds "Strawberry"; the match may lie anywhere in the
    // suggestion.
    return locale.toLower(suggestion).contains(locale.toLower(search));
}

void TAsSearchForm::FillListView() {
    // The timer repeats by itself; stopping it makes this a single fill and lets the next change
    // of text start it again.
    tmrFillListView->stop();
    lvSuggestions->clear();
    // Read now and not at the first key press, so the fill uses all that was typed during the
    // wait. Spaces are kept and take part in the match.
    const QString search = txtSearch->text();
    const QIcon icon(FImages[FDarkTheme ? imgSearchSilver : imgSearch]);
    for (const QString& suggestion : std::as_const(FSuggestions))
        if (Matches(suggestion, search))
            new QListWidgetItem(icon, suggestion, lvSuggestions);
}

void TAsSearchForm::PickRow() {
    QListWidgetItem* row = lvSuggestions->currentItem();
    // Enter can be pressed in the list while no row is current.
    if (!row || lvSuggestions->count() == 0)
        return;
    // Copied because the row does not last: setText starts the timer when it changes the box, and
    // the fill that follows deletes the rows and lists the suggestions containing the picked text.
    const QString text = row->text();
    txtSearch->setText(text);
    // The callback stays stored, so a further pick in the still open window calls it again.
    if (FOnClose)
        CallShowingErrors([&] { FOnClose(true, text); });
}

void TAsSearchForm::ClearSearch() {
    // Clearing raises the change signal, which hides the clear button and starts the timer; the
    // fill then empties the list, since an empty search matches nothing.
    txtSearch->clear();
    txtSearch->setFocus(Qt::OtherFocusReason);
}

/*
 * Shows the progress of a download as a ring with a percentage, a bar and a message in a frameless
 * window. WorkBegin sets the scale, Work moves the bar and the texts, and WorkEnd puts them back;
 * a total of zero or less makes Work report only the amount received. FVeiled, read at
 * construction, chooses between a box with a veil behind it and a window fitted to the box.
 * Changes of font size, message or window size go through LayoutBox, as the box has to follow its
 * content.
 */
#include "download_progress_form.h"

#include "activity_indicator.h"
#include "progress_box.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr int BoxMargin = 30;     // the box is this much narrower than the window
constexpr int IndicatorSide = 49; // the least; larger fonts widen it

// Whole kilobytes, rounded down: 2047 bytes give "1".
QString Kilobytes(qint64 bytes) {
    return QString::number(bytes / 1024);
}

// The pattern "##": a rounded whole number, and no digit at all for 0.
QString Percent(qint64 received, qint64 total) {
    // `total` must not be 0; Work calls this only with a known size. 2 of 3 bytes give "67 %", 1
    // of 300 rounds to 0 and gives " %".
    const qint64 percent = std::llround(double(received) * 100.0 / double(total));
    return (percent == 0 ? QString() : QString::number(percent)) + QStringLiteral(" %");
}

} // namespace

// The ring, its contents, the bar and the message start without a parent. The layouts below make
// them children of FRing or FBox, which delete them with the window.
TDownloadProgressForm::TDownloadProgressForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      FVeil(new QLabel(this)), FBox(new QFrame(this)), FShadow(new QGraphicsDropShadowEffect(FBox)),
      FRing(new QWidget), FIndicator(new TActivityIndicator),
      FPercent(new QLabel(QStringLiteral("0 %"))), FBar(new QProgressBar),
      FMessage(new QLabel(QStringLiteral("Progress"))), FVeiled(VeiledProgressWindows()) {
    setObjectName(QStringLiteral("DownloadProgressForm"));
    SetUpProgressWindow(this, FVeil, FVeiled);
    // The window itself must accept focus, or setFocus in ShowCentred would not bring the keys to
    // the handlers below.
    setFocusPolicy(Qt::StrongFocus);

    FVeil->setObjectName(QStringLiteral("rectBackground"));
    FVeil->setStyleSheet(
        QStringLiteral("QLabel#rectBackground { background-color: rgba(0, 0, 0, 60%); }"));

    FBox->setObjectName(QStringLiteral("rectProgress"));
    SetUpBoxShadow(FShadow);
    // The effect stays installed but switched off until SetShadows asks for it.
    FShadow->setEnabled(false);
    FBox->setGraphicsEffect(FShadow);

    auto* stack = new QGridLayout(FRing);
    stack->setContentsMargins(0, 0, 0, 0);
    FIndicator->setObjectName(QStringLiteral("AniIndicator1"));
    FIndicator->SetRunning(true);
    FPercent->setObjectName(QStringLiteral("lblProgressPercent"));
    FPercent->setAlignment(Qt::AlignCenter);
    stack->addWidget(FIndicator, 0, 0);
    // Shares the grid cell of the ring; added after it, the text is drawn on top.
    stack->addWidget(FPercent, 0, 0, Qt::AlignCenter);

    FBar->setObjectName(QStringLiteral("DownloadProgress"));
    FBar->setOrientation(Qt::Horizontal);
    FBar->setTextVisible(false);
    FBar->setRange(0, 100);
    FBar->setValue(0);
    FMessage->setObjectName(QStringLiteral("MessageLabel"));
    FMessage->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Large fonts leave the message less room beside the widened ring.
    FMessage->setWordWrap(true);

    auto* column = new QVBoxLayout;
    column->addWidget(FMessage);
    column->addWidget(FBar);
    auto* row = new QHBoxLayout(FBox);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    row->addWidget(FRing, 0, Qt::AlignVCenter);
    row->addLayout(column, 1);

    ApplyBoxStyle();
    ApplyTextStyle();
    // Without a veil the window starts at 450, the width the box has inside a veiled window of
    // 480.
    if (FVeiled)
        resize(480, 240);
    else
        FitWindowToBox(this, FBox, 480 - BoxMargin);
}

void TDownloadProgressForm::SetFontSize(int size) {
    FFontSize = size;
    ApplyTextStyle();
    LayoutBox();
}

void TDownloadProgressForm::SetShadows(bool on) {
    FShadows = on;
    FShadow->setEnabled(on);
}

void TDownloadProgressForm::SetBoxColor(const QColor& color) {
    FBoxColor = color;
    ApplyBoxStyle();
}

void TDownloadProgressForm::SetTextColor(const QColor& color) {
    FTextColor = color;
    ApplyTextStyle();
}

void TDownloadProgressForm::SetMessage(const QString& text) {
    FMessage->setText(text);
    // A new text may wrap to another number of lines and change the height of the box.
    LayoutBox();
}

QString TDownloadProgressForm::Message() const {
    return FMessage->text();
}

void TDownloadProgressForm::ApplyBoxStyle() {
    FBox->setStyleSheet(ProgressBoxStyle(FBox->objectName(), FBoxColor, FVeiled, true));
}

void TDownloadProgressForm::ApplyTextStyle() {
    const QFont font = StyleBoxLabels({FMessage, FPercent}, FFontSize, FTextColor);
    // The ring widens to keep its widest text clear of the dots.
    const QSize widest = QFontMetrics(font).size(0, QStringLiteral("100 %"));
    // Text of 60 by 20 pixels needs a free radius of about 33.6, and with dots of radius 5 that
    // makes a ring of 88. Small text stays at 49.
    const int side = qMax(IndicatorSide, TActivityIndicator::SideAround(widest));
    FRing->setFixedSize(side, side);
}

// The bar works in whole bytes; QProgressBar takes int, so large sizes are scaled down.
namespace {
// Needs `bytes` no larger than `total`, or the result could leave the range of int. Totals up to
// 2147483647 pass unscaled; 1 GiB of 4 GiB becomes 536870911, a quarter of the int range.
int BarUnits(qint64 bytes, qint64 total) {
    if (total <= std::numeric_limits<int>::max())
        return int(bytes);
    return int(double(bytes) * std::numeric_limits<int>::max() / double(total));
}
} // namespace

void TDownloadProgressForm::WorkBegin(qint64 total) {
    // A negative total counts as unknown, like 0. The bar's range is then 0 to 0, which
    // QProgressBar shows as busy, and the percentage is hidden.
    FAWorkCountMax = qMax<qint64>(0, total);
    FBar->setValue(0);
    FBar->setMaximum(BarUnits(FAWorkCountMax, FAWorkCountMax));
    FPercent->setVisible(FAWorkCountMax > 0);
}

void TDownloadProgressForm::Work(qint64 received) {
    if (FAWorkCountMax > 0) {
        // Capped, so that more bytes than announced leave the bar full and BarUnits within its
        // range.
        FBar->setValue(BarUnits(qMin(received, FAWorkCountMax), FAWorkCountMax));
        // 1536 of 4096 bytes read "1 kb /4 kb", with 38 % in the ring.
        SetMessage(
            QStringLiteral("%1 kb /%2 kb").arg(Kilobytes(received), Kilobytes(FAWorkCountMax)));
        FPercent->setText(Percent(received, FAWorkCountMax));
    } else {
        // Without a size the bar has no scale; its value is kept as the document asks.
        FBar->setValue(received > FBar->maximum() ? FBar->maximum() : int(received));
        SetMessage(QStringLiteral("Downloaded %1 kb ").arg(Kilobytes(received)));
    }
}

void TDownloadProgressForm::WorkEnd() {
    FBar->setValue(0);
    FBar->setMaximum(100);
    // Until the next WorkBegin, Work takes the branch for an unknown size.
    FAWorkCountMax = 0;
    SetMessage(QString());
}

void TDownloadProgressForm::ShowCentred() {
    // Without a screen the window is still shown, just not centred.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        CentreWindowOn(this, screen->availableGeometry());
    show();
    activateWindow();
    setFocus();
}

void TDownloadProgressForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    LayoutBox();
}

void TDownloadProgressForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutBox();
}

void TDownloadProgressForm::LayoutBox() {
    // The fitted window is given its present width, not the 450 of the constructor, so a width set
    // later is the one used.
    if (FVeiled)
        LayOutVeilAndBox(this, FVeil, FBox, BoxMargin);
    else
        FitWindowToBox(this, FBox, width());
}

void TDownloadProgressForm::keyPressEvent(QKeyEvent* event) {
    // The Back key neither closes the window nor leaves the application; nothing else acts.
    event->accept();
}

void TDownloadProgressForm::keyReleaseEvent(QKeyEvent* event) {
    // Accepted like the press, so neither half of a keystroke goes on to a parent widget.
    event->accept();
}

/*
 * Lets the user pick a colour and shows the choice, with its hex code, in a box that the page
 * paints itself. A pick in the panel goes through ShowInBox into FBoxColor, which the box is
 * painted from and which Finish hands to the caller. The box and the scroll area belong to the
 * host, so the page reaches their paint and resize events through an event filter. Build must run
 * to lay the page out; later size changes lay it out again.
 */
#include "dialogs/as_color_picker_page.h"

#include "base/guarded_call.h"
#include "dialogs/as_dialog_form.h"
#include "dialogs/as_dialog_form_metrics.h"
#include "dialogs/as_rectangle.h"
#include "dialogs/controls/as_color_panel.h"

#include <QEvent>
#include <QPainter>
#include <QScrollArea>

using namespace AsDialogMetrics;

namespace {
constexpr int kBoxHeight = 400;
constexpr int kColorBoxHeight = 36;
constexpr int kMargin = 5;
constexpr qreal kColorBoxRadius = 6;
} // namespace

TAsColorPickerPage::TAsColorPickerPage(TInternalAsDialogForm& host, QRgb selColor,
                                       TAsAcceptColorProc onAccept)
    : TAsDialogPage(&host), FHost(host), FBoxColor(selColor), FOnAccept(std::move(onAccept)) {
    setObjectName(QStringLiteral("ColorPickerPage"));
    FPanel = new TAsColorPanel(FHost.pnlColors);
    FPanel->setObjectName(QStringLiteral("pnlColorPanel"));
    FPanel->SetColor(QColor::fromRgba(selColor));
    connect(FPanel, &TAsColorPanel::ColorPicked, this,
            [this](const QColor& color) { ShowInBox(color.rgba()); });
    FHost.bxColor->installEventFilter(this);
    FHost.sbColorPicker->viewport()->installEventFilter(this);
}

// The panel's parent is the host's pnlColors, so it would outlive the page if it were not deleted
// here. Deleting it also takes it out of its parent's children.
TAsColorPickerPage::~TAsColorPickerPage() {
    delete FPanel;
}

void TAsColorPickerPage::Build() {
    FHost.PreparePage(FHost.sbColorPicker, true);
    TAsRectangle* box = FHost.rectMessageBox;
    box->resize(box->width(), kBoxHeight);
    FHost.CenterBox();
    // Called directly as well as from the resize filter, since a page that already has this size
    // gets no resize event.
    Arrange();
}

void TAsColorPickerPage::Arrange() {
    const QSize page = FHost.sbColorPicker->viewport()->size();
    FHost.sbColorPicker->widget()->resize(page);
    // The box lines up with the field and the strip, which start inside the panel.
    const int inset = TAsColorPanel::Inset();
    // The box sits kMargin above the bottom edge: a page 320 high gives 320 - 5 - 36 = 279. A page
    // lower than 41 puts the box at 0 and leaves the panel no height.
    const int boxTop = std::max(0, page.height() - kMargin - kColorBoxHeight);
    FHost.pnlColors->setGeometry(0, 0, page.width(), boxTop);
    FPanel->setGeometry(FHost.pnlColors->rect());
    FHost.bxColor->setGeometry(inset, boxTop, std::max(0, page.width() - 2 * inset),
                               kColorBoxHeight);
}

void TAsColorPickerPage::ShowInBox(QRgb color) {
    FBoxColor = color;
    FHost.bxColor->update();
}

bool TAsColorPickerPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FHost.bxColor && event->type() == QEvent::Paint) {
        PaintBox();
        // Keeps the event from the box, which would otherwise paint itself over this.
        return true;
    }
    if (watched == FHost.sbColorPicker->viewport() && event->type() == QEvent::Resize)
        Arrange();
    return false;
}

// The colour over a chequer (a see-through colour shows it), and its code in the
// colour that stands out on it.
void TAsColorPickerPage::PaintBox() {
    QWidget* box = FHost.bxColor;
    QPainter painter(box);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(box->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor color = QColor::fromRgba(FBoxColor);
    if (color.alpha() < 255) {
        QPixmap chequer(16, 16);
        chequer.fill(Qt::white);
        QPainter tiles(&chequer);
        tiles.fillRect(0, 0, 8, 8, Qt::lightGray);
        tiles.fillRect(8, 8, 8, 8, Qt::lightGray);
        tiles.end();
        painter.setPen(Qt::NoPen);
        painter.setBrush(chequer);
        painter.drawRoundedRect(face, kColorBoxRadius, kColorBoxRadius);
    }
    painter.setPen(QPen(QColor::fromRgba(kSilver), 1));
    painter.setBrush(color);
    painter.drawRoundedRect(face, kColorBoxRadius, kColorBoxRadius);
    painter.setFont(FHost.FormFont());
    // Below half opacity the light chequer dominates, so the code is black whatever the colour is.
    // At alpha 128 and above the contrast goes by the colour itself.
    painter.setPen(QColor::fromRgba(color.alpha() < 128 ? kBlack : ContrastingColor(FBoxColor)));
    painter.drawText(box->rect(), Qt::AlignCenter,
                     color.name(color.alpha() < 255 ? QColor::HexArgb : QColor::HexRgb).toUpper());
}

void TAsColorPickerPage::Finish(bool accepted) {
    // Runs for a cancelled dialog too; the caller tells the cases apart by `accepted`.
    if (FOnAccept)
        CallDroppingErrors([&] { FOnAccept(accepted, FBoxColor); });
}

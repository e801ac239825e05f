/*
 * Turns left-button drags over the host's paint area into a list of line segments and draws them
 * back. An event filter on the area feeds presses, moves and releases to the pointer methods,
 * which add to FDrawing and ask for a repaint. The screen and the reported picture go through the
 * same PaintDrawing, so they match. Build has to run before the user can draw, and Finish takes
 * the snapshot while the host's area still has its size.
 */
#include "dialogs/as_draw_board_page.h"

#include "base/guarded_call.h"
#include "dialogs/as_dialog_form.h"
#include "dialogs/as_dialog_form_metrics.h"
#include "dialogs/as_rectangle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>

using namespace AsDialogMetrics;

namespace {
constexpr int kBoxHeight = 400;
constexpr qreal kStrokeWidth = 2;
} // namespace

TAsDrawBoardPage::TAsDrawBoardPage(TInternalAsDialogForm& host, TAsAcceptBitmapProc onAccept)
    : TAsDialogPage(&host), FHost(host), FOnAccept(std::move(onAccept)) {
    setObjectName(QStringLiteral("DrawBoardPage"));
    FHost.pbArea->installEventFilter(this);
    FHost.sbDrawBoard->viewport()->installEventFilter(this);
}

void TAsDrawBoardPage::Build() {
    FHost.PreparePage(FHost.sbDrawBoard, true);
    TAsRectangle* box = FHost.rectMessageBox;
    box->resize(box->width(), kBoxHeight);
    // The box has its new height before it is centred and before the area is fitted to the page.
    FHost.CenterBox();
    Arrange();
}

// The area fills the page; strokes keep their place when it changes size.
void TAsDrawBoardPage::Arrange() {
    const QSize page = FHost.sbDrawBoard->viewport()->size();
    FHost.sbDrawBoard->widget()->resize(page);
    FHost.pbArea->setGeometry(QRect(QPoint(0, 0), page));
}

bool TAsDrawBoardPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FHost.sbDrawBoard->viewport()) {
        if (event->type() == QEvent::Resize)
            Arrange();
        // Only watched: the viewport still handles its own resize.
        return false;
    }
    if (watched != FHost.pbArea)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        PointerDown(static_cast<QMouseEvent*>(event)->position());
        return true;
    case QEvent::MouseMove:
        PointerMoved(static_cast<QMouseEvent*>(event)->position());
        return true;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        PointerUp();
        return true;
    case QEvent::Paint: {
        QPainter painter(FHost.pbArea);
        PaintDrawing(painter, FHost.pbArea->rect());
        // True keeps the area's own paint handler from running after this one.
        return true;
    }
    default:
        return false;
    }
}

void TAsDrawBoardPage::PointerDown(QPointF pos) {
    FMouseDown = true;
    FX = float(pos.x());
    FY = float(pos.y());
}

// Adds a segment from the last position to this one: a press at (10, 10) and moves to (12, 11) and
// (15, 11) give (10, 10)-(12, 11) and (12, 11)-(15, 11). A press without a move leaves no mark,
// and moves with no press before them are ignored.
void TAsDrawBoardPage::PointerMoved(QPointF pos) {
    if (!FMouseDown)
        return;
    FDrawing.append(TAsDrawPoint{QPointF(FX, FY), pos});
    FHost.pbArea->update();
    FX = float(pos.x());
    FY = float(pos.y());
}

void TAsDrawBoardPage::PointerUp() {
    FMouseDown = false;
    FHost.pbArea->update();
}

void TAsDrawBoardPage::PaintDrawing(QPainter& painter, const QRect& area) const {
    painter.fillRect(area, QColor::fromRgba(kWhite));
    painter.setRenderHint(QPainter::Antialiasing);
    // Round ends, so that the segments of a stroke join without notches.
    painter.setPen(
        QPen(QColor::fromRgba(kBlack), kStrokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const TAsDrawPoint& segment : FDrawing)
        painter.drawLine(segment.OldPoint, segment.NewPoint);
}

QImage TAsDrawBoardPage::Snapshot() const {
    QImage picture(FHost.pbArea->size(), QImage::Format_RGB32);
    // An area without width or height gives a null image, which a painter cannot draw on.
    if (picture.isNull())
        return picture;
    QPainter painter(&picture);
    PaintDrawing(painter, picture.rect());
    return picture;
}

void TAsDrawBoardPage::Finish(bool accepted) {
    if (!FOnAccept)
        return;
    CallDroppingErrors([&] { FOnAccept(accepted, accepted ? Snapshot() : QImage()); });
}

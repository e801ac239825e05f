#pragma once

#include "dialogs/as_dialog_page.h"
#include "dialogs/as_dialog_types.h"
#include "dialogs/as_draw_point.h"

#include <QImage>
#include <QList>

class QPainter;
class TInternalAsDialogForm;

// The drawing board: the user draws with a finger or the mouse on the host's paint area
// pbArea, which fills the sbDrawBoard page. OK reports a picture of the area.
class TAsDrawBoardPage : public TAsDialogPage {
    Q_OBJECT
public:
    // `onAccept` may be empty.
    TAsDrawBoardPage(TInternalAsDialogForm& host, TAsAcceptBitmapProc onAccept);

    // Shows the page with the box at its designed height.
    void Build();
    const QList<TAsDrawPoint>& Drawing() const { return FDrawing; }
    // The area as it is drawn: white, with every stroke in black.
    QImage Snapshot() const;

    // Accepted: a new picture of the area; otherwise none. What the caller's step
    // raises is dropped.
    void Finish(bool accepted) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Arrange();
    void PointerDown(QPointF pos);
    void PointerMoved(QPointF pos);
    void PointerUp();
    // What the area shows and what its picture holds.
    void PaintDrawing(QPainter& painter, const QRect& area) const;

    TInternalAsDialogForm& FHost;
    TAsAcceptBitmapProc FOnAccept;
    // The strokes in the order drawn; they live as long as the dialog.
    QList<TAsDrawPoint> FDrawing;
    bool FMouseDown = false;
    float FX = 0;
    float FY = 0;
};

/*
 * Opens the colour picker and a drawing board, and signs the board by sending it mouse events. The
 * board has to be shown first: NewestHost then finds its form, and Sign turns fractions of the
 * drawing area's size into three strokes.
 */
#include "gallery_pickers_samples.h"

#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"

#include <QApplication>
#include <QMouseEvent>
#include <QtMath>

namespace {
// Sends what the mouse sends along a stroke: the same events a hand on the screen
// gives, so the board draws them as it draws a person's.
void Stroke(QWidget* area, const QList<QPointF>& points) {
    auto send = [area](QEvent::Type type, QPointF at, Qt::MouseButton button,
                       Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, area->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(area, &event);
    };
    // The list needs at least one point, as first and last are read unchecked. sendEvent delivers
    // at once, so the strokes reach the board in order.
    send(QEvent::MouseButtonPress, points.first(), Qt::LeftButton, Qt::LeftButton);
    // By Qt's convention a move names no button of its own and reports the held one among the
    // buttons; without that it would look like hovering.
    for (qsizetype i = 1; i < points.size(); ++i)
        send(QEvent::MouseMove, points.at(i), Qt::NoButton, Qt::LeftButton);
    // The set of held buttons is the state after the event, so it is empty on release.
    send(QEvent::MouseButtonRelease, points.last(), Qt::LeftButton, Qt::NoButton);
}

// A signature: a wave that dies away, a loop through it and a line under both.
void Sign(QWidget* area) {
    const qreal w = area->width();
    const qreal h = area->height();
    QList<QPointF> wave;
    for (int i = 0; i <= 60; ++i) {
        const qreal t = i / 60.0;
        // x runs from 0.12 to 0.82 of the width. The sine makes two full waves while their height
        // shrinks from 0.16 to 0.08 of the board's height.
        wave << QPointF(w * (0.12 + 0.7 * t),
                        h * (0.42 - 0.16 * qSin(t * 4 * M_PI) * (1 - 0.5 * t)));
    }
    Stroke(area, wave);
    QList<QPointF> loop;
    for (int i = 0; i <= 40; ++i) {
        // The angle goes from 0 to a full turn, both ends included, so the loop closes at its top
        // point.
        const qreal a = i / 40.0 * 2 * M_PI;
        loop << QPointF(w * (0.62 + 0.09 * qSin(a)), h * (0.4 - 0.14 * qCos(a)));
    }
    Stroke(area, loop);
    Stroke(area,
           {QPointF(w * 0.1, h * 0.72), QPointF(w * 0.5, h * 0.7), QPointF(w * 0.88, h * 0.73)});
}

TInternalAsDialogForm* NewestHost() {
    const auto hosts = TAsDialog::ApplicationWindow->findChildren<TInternalAsDialogForm*>();
    // Qt adds a new child at the end of its parent's list, hence the last match. Null when no form
    // is open; the application window itself must exist.
    return hosts.isEmpty() ? nullptr : hosts.last();
}
} // namespace

QList<TGallerySample> PickersSamples() {
    QList<TGallerySample> samples;
    samples << TGallerySample{QStringLiteral("color-picker"), [] {
                                  TAsDialog::ShowColorPicker(QStringLiteral("Theme Color"),
                                                             0xFFFA8072, {});
                              }};
    samples << TGallerySample{QStringLiteral("draw-board"), [] {
                                  TAsDialog::ShowDrawBoard(QStringLiteral("Signature"), {});
                                  if (TInternalAsDialogForm* host = NewestHost())
                                      Sign(host->pbArea);
                              }};
    return samples;
}

/*
 * Draws the dialogs' icons in code instead of loading image files. Each picture is a small paint
 * function run by DrawAsIcon on a transparent 48 by 48 pixmap, and two accessors keep the finished
 * pictures in lists built on first use. The lists are read by position, so the order of the
 * entries is part of their meaning.
 */
#include "dialogs/as_dialog_images.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {
constexpr int kSize = 48;
const QColor kInk(0x30, 0x30, 0x30);

QPixmap Draw(const std::function<void(QPainter&)>& paint) {
    return DrawAsIcon(paint, kInk);
}

void Caption(QPainter& painter, const QString& text) {
    QFont font;
    // Set in pixels, not points, so the caption keeps its proportion to the 48-pixel picture
    // whatever the screen's resolution.
    font.setPixelSize(18);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, kSize, kSize), Qt::AlignCenter, text);
}

QList<QPixmap> MakeDetailImages() {
    // Keep the order when adding pictures: an insertion shifts the index of those after it.
    return {
        Draw([](QPainter& p) { // Dates
            p.drawRoundedRect(QRectF(8, 11, 32, 29), 3, 3);
            p.drawLine(8, 19, 40, 19);
            p.drawLine(16, 7, 16, 14);
            p.drawLine(32, 7, 32, 14);
        }),
        Draw([](QPainter& p) { // Lookups
            p.drawEllipse(QRectF(9, 9, 20, 20));
            p.drawLine(27, 27, 39, 39);
        }),
        Draw([](QPainter& p) { Caption(p, QStringLiteral("123")); }),
        Draw([](QPainter& p) { Caption(p, QStringLiteral("Abc")); }),
        Draw([](QPainter& p) { // Check
            p.drawPolyline(QPolygonF({QPointF(10, 25), QPointF(20, 35), QPointF(38, 13)}));
        }),
        Draw([](QPainter& p) { // Open
            QPainterPath folder;
            folder.moveTo(7, 14);
            folder.lineTo(19, 14);
            folder.lineTo(23, 18);
            folder.lineTo(41, 18);
            folder.lineTo(41, 37);
            folder.lineTo(7, 37);
            folder.closeSubpath();
            p.drawPath(folder);
        }),
        Draw([](QPainter& p) { // File
            p.drawPolygon(QPolygonF({QPointF(12, 7), QPointF(29, 7), QPointF(37, 15),
                                     QPointF(37, 41), QPointF(12, 41)}));
            // The outline above cuts the top right corner; this line adds the folded flap.
            p.drawPolyline(QPolygonF({QPointF(29, 7), QPointF(29, 15), QPointF(37, 15)}));
        }),
        Draw([](QPainter& p) { // Back
            p.drawLine(10, 24, 38, 24);
            p.drawPolyline(QPolygonF({QPointF(21, 13), QPointF(10, 24), QPointF(21, 35)}));
        }),
        Draw([](QPainter& p) { // Barcode
            // Bars are filled without an outline, since the 3-pixel pen would spread over the
            // 1-pixel gaps.
            p.setPen(Qt::NoPen);
            p.setBrush(kInk);
            int x = 7;
            for (int bar : {2, 1, 3, 1, 2, 3, 1, 2, 1, 3, 2, 1}) {
                p.drawRect(QRect(x, 10, bar, 28));
                // Steps over the bar and one blank pixel: the first bars start at 7, 10 and 12.
                // The widths add up to 22 and the gaps to 12, so x ends at 41, inside the picture.
                x += bar + 1;
            }
        }),
    };
}

QList<QPixmap> MakeOtherImages() {
    return {
        Draw([](QPainter& p) { // Ok
            p.drawPolyline(QPolygonF({QPointF(10, 25), QPointF(20, 35), QPointF(38, 13)}));
        }),
        Draw([](QPainter& p) { // cancel
            p.drawLine(13, 13, 35, 35);
            p.drawLine(35, 13, 13, 35);
        }),
        Draw([](QPainter& p) { // rubber
            p.save();
            // Moves the origin to the centre, so the rotation turns the shape about its own
            // middle.
            p.translate(24, 24);
            p.rotate(-40);
            p.drawRoundedRect(QRectF(-15, -8, 30, 16), 3, 3);
            p.drawLine(-3, -8, -3, 8);
            p.restore();
        }),
    };
}
} // namespace

const QList<QPixmap>& AsDetailImages() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. QPixmap needs a running QGuiApplication, so the first call must come after that is
    // created.
    static const QList<QPixmap> images = MakeDetailImages();
    return images;
}

const QList<QPixmap>& AsOtherImages() {
    static const QList<QPixmap> images = MakeOtherImages();
    return images;
}

// Sets up the pen and an empty brush before calling paint, so a paint function draws outlines
// unless it changes them. The painter is local, so such changes do not carry over to the next
// picture.
QPixmap DrawAsIcon(const std::function<void(QPainter&)>& paint, const QColor& ink) {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    paint(painter);
    return pixmap;
}

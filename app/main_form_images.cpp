/*
 * Paints the main window's pictures with QPainter instead of loading image files. An icon is a
 * small lambda of shapes that goes through Draw to DrawAsIcon together with an ink colour; White
 * does the same with white ink. The icon list is made on the first call and kept, while title
 * pictures and the banner are painted anew at every call. QPixmap needs a running QGuiApplication,
 * so none of the drawing may start before one exists.
 */
#include "main_form_images.h"

#include "dialogs/as_dialog_images.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <functional>

namespace {
// A mid tone: the list shows these icons on white and on the dark fill alike.
const QColor kInk(0x60, 0x7D, 0x8B);
const QColor kBlue(0x46, 0x82, 0xB4);
const QColor kGreen(0x2E, 0x9D, 0x4F);
const QColor kRed(0xD0, 0x3B, 0x3B);

QPixmap Draw(const std::function<void(QPainter&)>& paint, const QColor& ink = kInk) {
    return DrawAsIcon(paint, ink);
}

// A label blank with a punched hole, the base of several icons.
void LabelBlank(QPainter& p, const QRectF& r) {
    QPainterPath tag;
    tag.addRoundedRect(r, 4, 4);
    p.drawPath(tag);
    // The hole is placed from the blank's own corner: for QRectF(6, 10, 28, 30) its centre is (12,
    // 16).
    p.drawEllipse(QPointF(r.left() + 6, r.top() + 6), 2, 2);
}

// Widths are taken in turn as bar and gap, starting with a bar. A bar that begins inside the area
// keeps its full width: in an area from 12 to 38 the last one begins at 37.2 and ends at 39.6.
void Bars(QPainter& p, const QRectF& area) {
    static const int widths[] = {2, 1, 3, 1, 1, 2, 3, 1, 2, 1, 1, 3, 2};
    p.save();
    // No pen, as an outline would thicken the bars and eat into the narrow gaps between them.
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    qreal x = area.left();
    bool dark = true;
    for (int w : widths) {
        if (x >= area.right())
            break;
        if (dark)
            p.drawRect(QRectF(x, area.top(), w * 1.2, area.height()));
        x += w * 1.2;
        dark = !dark;
    }
    p.restore();
}

QList<QPixmap> MakeOtherImages() {
    // The order must match TMainFormImage, whose values are positions in this list.
    return {
        Draw(
            [](QPainter& p) { // Ok
                p.drawPolyline(QPolygonF({QPointF(10, 25), QPointF(20, 35), QPointF(38, 13)}));
            },
            kGreen),
        Draw(
            [](QPainter& p) { // cancel
                p.drawLine(13, 13, 35, 35);
                p.drawLine(35, 13, 13, 35);
            },
            kRed),
        Draw([](QPainter& p) { // NewTemplate
            LabelBlank(p, QRectF(6, 10, 28, 30));
            p.setPen(QPen(kGreen, 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(38, 6), QPointF(38, 20));
            p.drawLine(QPointF(31, 13), QPointF(45, 13));
        }),
        Draw([](QPainter& p) { // Stikora: a printer with a label coming out
            p.drawRoundedRect(QRectF(6, 16, 36, 18), 3, 3);
            p.drawRect(QRectF(13, 8, 22, 8));
            p.setBrush(Qt::white);
            // Painted after the body and filled white, so the paper hides the body's lower edge at
            // y = 34.
            p.drawRect(QRectF(13, 30, 22, 12));
            p.drawLine(QPointF(17, 36), QPointF(31, 36));
        }),
        Draw([](QPainter& p) { // ChangeSize
            p.drawRect(QRectF(8, 16, 24, 24));
            p.drawLine(QPointF(24, 24), QPointF(40, 8));
            p.drawPolyline(QPolygonF({QPointF(30, 8), QPointF(40, 8), QPointF(40, 18)}));
        }),
        Draw([](QPainter& p) { // LabelItem
            LabelBlank(p, QRectF(6, 10, 36, 28));
            p.drawLine(QPointF(14, 22), QPointF(34, 22));
            p.drawLine(QPointF(14, 30), QPointF(28, 30));
        }),
        Draw([](QPainter& p) { // Barcode
            LabelBlank(p, QRectF(4, 8, 40, 32));
            Bars(p, QRectF(12, 15, 26, 18));
        }),
    };
}

QPixmap White(const std::function<void(QPainter&)>& paint) {
    return Draw(paint, Qt::white);
}
} // namespace

const QList<QPixmap>& MainFormOtherImages() {
    static const QList<QPixmap> images = MakeOtherImages();
    return images;
}

QPixmap TitleBarImage(TTitleImage image) {
    switch (image) {
    case TTitleImage::tiMenu:
        return White([](QPainter& p) {
            for (int y : {14, 24, 34})
                p.drawLine(10, y, 38, y);
        });
    case TTitleImage::tiSync:
        return White([](QPainter& p) {
            const QRectF ring(11, 11, 26, 26);
            // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock.
            // These cover 30 to 180 and 210 to 360 degrees; the arrowheads sit where each arc
            // starts.
            p.drawArc(ring, 30 * 16, 150 * 16);
            p.drawArc(ring, 210 * 16, 150 * 16);
            p.drawPolyline(QPolygonF({QPointF(35, 9), QPointF(35, 18), QPointF(26, 18)}));
            p.drawPolyline(QPolygonF({QPointF(13, 39), QPointF(13, 30), QPointF(22, 30)}));
        });
    case TTitleImage::tiClose:
        return White([](QPainter& p) {
            p.drawLine(14, 14, 34, 34);
            p.drawLine(34, 14, 14, 34);
        });
    case TTitleImage::tiSettings:
        return White([](QPainter& p) {
            const QPointF centre(24, 24);
            // Eight teeth, 45 degrees apart, run from radius 11 to 17: for i = 2 the line goes
            // from (24, 35) to (24, 41).
            for (int i = 0; i < 8; ++i) {
                const qreal angle = qDegreesToRadians(i * 45.0);
                const QPointF dir(qCos(angle), qSin(angle));
                p.drawLine(centre + dir * 11.0, centre + dir * 17.0);
            }
            p.drawEllipse(centre, 11.0, 11.0);
            p.drawEllipse(centre, 5.0, 5.0);
        });
    case TTitleImage::tiProfile:
        return White([](QPainter& p) {
            p.drawEllipse(QRectF(4, 4, 40, 40));
            p.drawEllipse(QRectF(17, 11, 14, 14));
            p.drawArc(QRectF(12, 27, 24, 20), 20 * 16, 140 * 16);
        });
    }
    return {};
}

QPixmap DrawerBanner(const QSize& size) {
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, size.width(), size.height());
    fill.setColorAt(0, kBlue.darker(130));
    fill.setColorAt(1, kBlue.lighter(130));
    // A pixmap made from a size starts with undefined pixels, so the opaque fill has to cover all
    // of it.
    p.fillRect(pixmap.rect(), fill);
    p.setPen(QPen(QColor(255, 255, 255, 60), 2));
    // Placed from the right edge, each outline 26 further left and 22 lower: at width 300 the left
    // edges are 230, 204, 178 and 152.
    for (int i = 0; i < 4; ++i)
        p.drawRoundedRect(QRectF(size.width() - 70 - i * 26, 12 + i * 22, 60, 36), 5, 5);
    return pixmap;
}

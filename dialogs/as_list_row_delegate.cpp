/*
 * Paints list rows straight from one shared look and turns a left-button release over the painted
 * button into a signal. Painting and hit-testing both use ButtonRect, so they agree as long as
 * they get the same row rectangle. Width is dealt out from the right: first the mark, then the
 * button, and the text gets what remains up to the picture. Setting a look only stores it; the
 * view is not told to repaint or lay out again.
 */
#include "dialogs/as_list_row_delegate.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kPictureLeft = 4;
constexpr int kTextGap = 6;
// Text left of the lines when no picture is shown.
constexpr int kBareTextLeft = 1;
constexpr int kMarkWidth = 18;
constexpr int kButtonPadding = 10;
constexpr int kButtonMargin = 6;
constexpr QRgb kSelectionAlpha = 0x50;
// Black at 12 of 255 and white at 22 of 255: translucent shades that tint whatever lies behind the
// rows.
constexpr QRgb kAlternateLight = 0x0C000000;
constexpr QRgb kAlternateDark = 0x16FFFFFF;
constexpr QRgb kDarkSelection = 0x40FFFFFF;

QColor WithAlpha(QRgb color, int alpha) {
    QColor shade = QColor::fromRgba(color);
    shade.setAlpha(alpha);
    return shade;
}

// The picture is stretched to fill `area`. A value of another type, such as a QIcon, or a null
// picture draws nothing.
void DrawPicture(QPainter* painter, const QRect& area, const QVariant& picture) {
    if (picture.typeId() == QMetaType::QImage) {
        const QImage image = picture.value<QImage>();
        if (!image.isNull())
            painter->drawImage(area, image);
    } else if (picture.typeId() == QMetaType::QPixmap) {
        const QPixmap pixmap = picture.value<QPixmap>();
        if (!pixmap.isNull())
            painter->drawPixmap(area, pixmap);
    }
}
} // namespace

TAsListRowDelegate::TAsListRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// Centred vertically: a 36 picture in a row 48 high starts 6 below its top. A picture taller than
// the row sticks out equally at both ends and is clipped in paint.
QRect TAsListRowDelegate::PictureRect(const QRect& row) const {
    const int side = FLook.PictureSize;
    return {row.left() + kPictureLeft, row.top() + (row.height() - side) / 2, side, side};
}

int TAsListRowDelegate::TextLeft(const QRect& row) const {
    // QRect::right() is the last pixel inside, hence the + 1. With a 36 picture in a row starting
    // at 0, the picture ends at 39 and the text starts at 46. The room is kept even for a row
    // without a picture, so all texts line up.
    return FLook.ShowImage ? PictureRect(row).right() + 1 + kTextGap : row.left() + kBareTextLeft;
}

QFont TAsListRowDelegate::DetailFont() const {
    QFont font = FLook.Font;
    if (FLook.DetailShrink == 0)
        return font;
    // A font sized in pixels reports a point size of -1, so it is shrunk in pixels instead. Both
    // branches stop at 1 because Qt rejects sizes of zero or less.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(std::max(1.0, font.pointSizeF() - FLook.DetailShrink));
    else
        font.setPixelSize(std::max(1, font.pixelSize() - FLook.DetailShrink));
    return font;
}

// With the mark on and a row ending at 299, the button's last pixel is 299 - 6 - 18 = 275. In a
// row 48 high, text 16 high gives a button of 28, starting 10 below the top.
QRect TAsListRowDelegate::ButtonRect(const QRect& row) const {
    if (FLook.ButtonText.isEmpty())
        return {};
    const QFontMetrics metrics(FLook.Font);
    const int width = metrics.horizontalAdvance(FLook.ButtonText) + 2 * kButtonPadding;
    const int height = std::min(row.height() - 2 * kButtonMargin, metrics.height() + 12);
    const int right = row.right() - kButtonMargin - (FLook.MoreMark ? kMarkWidth : 0);
    return {right - width + 1, row.top() + (row.height() - height) / 2, width, height};
}

QSize TAsListRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    Q_UNUSED(index);
    // Independent of the index, which the list's uniform item sizes rely on.
    return {option.rect.width(), FLook.ItemHeight};
}

void TAsListRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const QRect row = option.rect;
    // The view uses one painter for all its rows, so pens, fonts and the clip must not leak into
    // the next one.
    painter->save();
    painter->setClipRect(row);
    if (FLook.AlternateRows && index.row() % 2 == 1)
        painter->fillRect(row,
                          QColor::fromRgba(FLook.DarkTheme ? kAlternateDark : kAlternateLight));
    // Drawn over the alternate shade; being translucent, it lets that shade show through.
    if (FLook.ShowSelection && (option.state & QStyle::State_Selected))
        painter->fillRect(row, FLook.DarkTheme ? QColor::fromRgba(kDarkSelection)
                                               : WithAlpha(FLook.ThemeColor, kSelectionAlpha));

    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    if (FLook.ShowImage)
        DrawPicture(painter, PictureRect(row), index.data(Qt::DecorationRole));

    int right = row.right() - 2;
    if (FLook.MoreMark) {
        const int x = row.right() - kMarkWidth / 2 - 2;
        const int y = row.center().y();
        painter->setPen(QPen(QColor::fromRgba(FLook.DetailColor), 2));
        painter->drawPolyline(
            QPolygon({QPoint(x - 3, y - 6), QPoint(x + 3, y), QPoint(x - 3, y + 6)}));
        right -= kMarkWidth;
    }
    const QRect button = ButtonRect(row);
    if (!button.isEmpty()) {
        PaintButton(painter, button);
        // Replaces the edge worked out above instead of subtracting from it, because ButtonRect
        // has already left room for the mark.
        right = button.left() - kButtonMargin;
    }

    const int left = TextLeft(row);
    const QString text = index.data(Qt::DisplayRole).toString();
    const QString detail = index.data(AsListRole::Detail).toString();
    const QFontMetrics metrics(FLook.Font);
    painter->setFont(FLook.Font);
    const QRect lines(left, row.top(), std::max(0, right - left), row.height());
    if (detail.isEmpty()) {
        painter->setPen(QColor::fromRgba(FLook.TextColor));
        painter->drawText(lines, Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(text, Qt::ElideRight, lines.width()));
    } else {
        // The main line sits at the bottom of the upper half and the detail at the top of the
        // lower half, so the two meet mid-row: at 24 in a row 48 high.
        const QRect top = lines.adjusted(0, 0, 0, -lines.height() / 2);
        const QRect bottom = lines.adjusted(0, lines.height() / 2, 0, 0);
        painter->setPen(QColor::fromRgba(FLook.TextColor));
        painter->drawText(top, Qt::AlignLeft | Qt::AlignBottom,
                          metrics.elidedText(text, Qt::ElideRight, lines.width()));
        painter->setPen(QColor::fromRgba(FLook.DetailColor));
        const QFont detailFont = DetailFont();
        painter->setFont(detailFont);
        // Elided with the detail font's own metrics; those of the main font would cut a smaller
        // line too early.
        painter->drawText(
            bottom, Qt::AlignLeft | Qt::AlignTop,
            QFontMetrics(detailFont).elidedText(detail, Qt::ElideRight, lines.width()));
    }
    painter->restore();
}

void TAsListRowDelegate::PaintButton(QPainter* painter, const QRect& area) const {
    const QColor theme = QColor::fromRgba(FLook.ThemeColor);
    painter->setPen(QPen(theme, 1));
    painter->setBrush(Qt::NoBrush);
    // Inset by half a unit so the one-wide outline falls inside the area instead of straddling its
    // edge.
    painter->drawRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter->setFont(FLook.Font);
    painter->setPen(FLook.DarkTheme ? QColor::fromRgba(FLook.TextColor) : theme);
    painter->drawText(area, Qt::AlignCenter, FLook.ButtonText);
}

// Only the release is tested, wherever the press was. Returning true keeps it from the base class,
// and nothing after the signal uses `index`, which a slot may have made stale by refilling the
// list.
bool TAsListRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease && !FLook.ButtonText.isEmpty()) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            ButtonRect(option.rect).contains(mouse->position().toPoint())) {
            Q_EMIT ButtonClicked(index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// Drawn on the first call and kept for the life of the program, so the reference stays good. Rows
// with larger pictures show it scaled up.
const QImage& AsDefaultRowImage() {
    static const QImage picture = [] {
        QImage image(36, 36, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xD8, 0xDC, 0xE0));
        painter.drawRoundedRect(QRectF(1, 1, 34, 34), 6, 6);
        painter.setBrush(QColor(0xA0, 0xA8, 0xB0));
        painter.drawEllipse(QRectF(8, 8, 8, 8));
        QPainterPath hills;
        hills.moveTo(4, 30);
        hills.lineTo(14, 19);
        hills.lineTo(20, 25);
        hills.lineTo(25, 20);
        hills.lineTo(32, 30);
        hills.closeSubpath();
        painter.drawPath(hills);
        return image;
    }();
    return picture;
}

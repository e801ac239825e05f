/*
 * Measures and paints a label's text through one layout routine, so the height reported to Qt's
 * layouts matches what is drawn. heightForWidth takes the contents margins off, lays the text out
 * and adds them back; paintEvent repeats that layout over the contents rectangle. Nothing is
 * cached, so a new text or font counts from the next call.
 */
#include "dialogs/as_message_label.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QtMath>

TAsMessageLabel::TAsMessageLabel(QWidget* owner) : QLabel(owner) {
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The message colour is the window-text colour, wherever the label sits (a scroll
    // area's viewport would otherwise make it the base text colour).
    setForegroundRole(QPalette::WindowText);
}

qreal TAsMessageLabel::LayOut(QTextLayout& layout, int width) const {
    QString text = this->text();
    // The pair goes first: replacing single characters beforehand would turn one CRLF into two
    // line breaks.
    text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    const Qt::LayoutDirection direction = text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    QTextOption option(QStyle::visualAlignment(direction, alignment()));
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setText(text);
    layout.setFont(font());
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Margins wider than the label make `width` negative; a line still gets one pixel.
        line.setLineWidth(qMax(1, width));
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

int TAsMessageLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    QTextLayout layout;
    const qreal height = LayOut(layout, width - margins.left() - margins.right());
    // Rounded up, so a text height of 30.2 asks for 31 and the last line is not cut.
    return qCeil(height) + margins.top() + margins.bottom();
}

QSize TAsMessageLabel::sizeHint() const {
    const int width = qMax(this->width(), minimumSizeHint().width());
    return {width, heightForWidth(width)};
}

QSize TAsMessageLabel::minimumSizeHint() const {
    const QMargins margins = contentsMargins();
    const QFontMetrics metrics(font());
    return {metrics.averageCharWidth() + margins.left() + margins.right(),
            metrics.height() + margins.top() + margins.bottom()};
}

void TAsMessageLabel::paintEvent(QPaintEvent*) {
    const QRect area = contentsRect();
    QTextLayout layout;
    LayOut(layout, area.width());
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    layout.draw(&painter, area.topLeft());
}

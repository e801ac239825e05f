#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

// A colour picked by tapping or dragging: hue across and saturation down a field, and
// brightness down a strip beside it. The colour keeps the alpha it was given.
class TAsColorPanel : public QWidget {
    Q_OBJECT
public:
    explicit TAsColorPanel(QWidget* owner = nullptr);

    QColor Color() const { return FColor; }
    // Shows `value` exactly as given (Color() returns it unchanged until the next pick);
    // not reported as a pick.
    void SetColor(const QColor& value);

    // Where the field and the strip are drawn.
    QRect FieldRect() const;
    QRect StripRect() const;
    // How far in from the panel's edges the field and the strip start.
    static int Inset();

Q_SIGNALS:
    // Every tap and every step of a drag.
    void ColorPicked(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class TDrag { None, Field, Strip };
    void PickAt(QPoint pos);
    void PaintField(QPainter& painter) const;
    void PaintStrip(QPainter& painter) const;

    QColor FColor = Qt::black;
    // What the markers show, 0 to 1; the hue and saturation of a grey are kept from before.
    qreal FHue = 0;
    qreal FSaturation = 0;
    qreal FValue = 0;
    TDrag FDrag = TDrag::None;
    // The field at full brightness, made again when its size changes.
    QImage FField;
};

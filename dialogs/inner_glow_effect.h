#pragma once

#include <QGraphicsEffect>

// Draws its widget and a soft glow just inside the widget's edge; the input form marks
// a missing required input with it. Switched off means disabled.
class TInnerGlowEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit TInnerGlowEffect(QObject* parent = nullptr);

    QRgb GlowColor() const { return FGlowColor; }
    void SetGlowColor(QRgb value);
    // Depth of the glow in pixels.
    qreal Softness() const { return FSoftness; }
    void SetSoftness(qreal value);

protected:
    void draw(QPainter* painter) override;

private:
    QRgb FGlowColor = 0xFFFF0000;
    qreal FSoftness = 6;
};

#pragma once

#include <QGraphicsEffect>

// Draws the widget it is set on colour-inverted (alpha kept): white icons read on a
// light face. Switched off means disabled.
class TInvertEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit TInvertEffect(QObject* parent = nullptr);

protected:
    void draw(QPainter* painter) override;
};

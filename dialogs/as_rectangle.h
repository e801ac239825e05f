#pragma once

#include <QPixmap>
#include <QWidget>

// A filled, optionally outlined rectangle with rounded corners: the dim layer, the
// dialog box and its title and button bars. Corners can be rounded on the top side,
// the bottom side or all around.
class TAsRectangle : public QWidget {
    Q_OBJECT
public:
    enum TCorners { AllCorners, TopCorners, BottomCorners };

    explicit TAsRectangle(QWidget* owner = nullptr);

    QRgb FillColor() const { return FFillColor; }
    void SetFillColor(QRgb value);
    QRgb StrokeColor() const { return FStrokeColor; }
    void SetStrokeColor(QRgb value);
    bool StrokeVisible() const { return FStrokeVisible; }
    void SetStrokeVisible(bool value);
    qreal StrokeThickness() const { return FStrokeThickness; }
    void SetStrokeThickness(qreal value);
    qreal Radius() const { return FRadius; }
    void SetRadius(qreal value);
    TCorners Corners() const { return FCorners; }
    void SetCorners(TCorners value);
    // 0..1, applied to the fill (children are drawn as they are).
    qreal FillOpacity() const { return FOpacity; }
    void SetFillOpacity(qreal value);
    // Stretched over the whole rectangle instead of the fill colour when set.
    const QPixmap& FillBitmap() const { return FBitmap; }
    void SetFillBitmap(const QPixmap& value);

Q_SIGNALS:
    void Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRgb FFillColor = 0xFFFFFFFF;
    QRgb FStrokeColor = 0xFF000000;
    bool FStrokeVisible = false;
    qreal FStrokeThickness = 1;
    qreal FRadius = 0;
    TCorners FCorners = AllCorners;
    qreal FOpacity = 1;
    QPixmap FBitmap;
    bool FPressed = false;
};

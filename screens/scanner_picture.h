#pragma once

#include <QImage>
#include <QWidget>

// A picture drawn over the whole widget: the scanner's live camera picture (filling the
// widget, cut to keep its proportions) and its framing picture (stretched, translucent).
// Takes no input when `passive`.
class TScannerPicture : public QWidget {
    Q_OBJECT
public:
    enum TFit { fitFill, fitStretch };

    explicit TScannerPicture(TFit fit, qreal opacity, QWidget* parent = nullptr);

    const QImage& Image() const { return FImage; }
    void SetImage(const QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage FImage;
    TFit FFit;
    qreal FOpacity;
};

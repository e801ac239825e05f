#pragma once

#include <QImage>
#include <QWidget>

// A picture shown whole and centred in the widget; empty shows nothing.
class TAsPictureView : public QWidget {
    Q_OBJECT
public:
    explicit TAsPictureView(QWidget* owner = nullptr);

    const QImage& Picture() const { return FPicture; }
    void SetPicture(const QImage& value);
    void Clear() { SetPicture(QImage()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage FPicture;
};

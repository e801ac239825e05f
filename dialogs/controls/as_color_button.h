#pragma once

#include <QColor>
#include <QPushButton>

// Button that shows a colour; the input form's colour parameter.
class TAsColorButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QColor color READ Color WRITE SetColor)
public:
    explicit TAsColorButton(QWidget* owner = nullptr);

    QColor Color() const { return FColor; }
    void SetColor(const QColor& value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor FColor = Qt::black;
};

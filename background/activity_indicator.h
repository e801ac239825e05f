#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// A spinning ring of dots that shows work going on; still when not running.
class TActivityIndicator : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool running READ IsRunning WRITE SetRunning)
public:
    explicit TActivityIndicator(QWidget* parent = nullptr);

    bool IsRunning() const { return FTimer.isActive(); }
    void SetRunning(bool running);
    void SetColor(const QColor& color);

    // The smallest side of an indicator whose ring leaves a centred `content` clear.
    static int SideAround(const QSize& content);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Step();

    QTimer FTimer;
    QColor FColor{0x2d, 0x8c, 0xeb};
    int FStep = 0;
};

#pragma once

#include "visual_thread.h"

#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

class QFrame;
class QLabel;
class QGraphicsDropShadowEffect;
class TActivityIndicator;

// The window shown while a task runs: a dark veil with a box holding a spinning indicator
// and a message, over the window the user works in. Where the desktop composes no windows
// the veil would be drawn solid, so there the window is the box alone, opaque, in the
// middle of that window (see progress_box.h). Escape (or the Back key) asks whether to stop
// waiting.
//
// Controls, found by object name: rectBackground, rectProgress, LoadProgress,
// lblProgressPercent, imgIcon, MessageLabel and the timer tmrSelfDestruct.
class TVisualProgressForm : public QWidget {
    Q_OBJECT
public:
    explicit TVisualProgressForm(QWidget* parent = nullptr);

    int FontSize() const { return FFontSize; }
    void SetFontSize(int size);
    bool Shadows() const { return FShadows; }
    void SetShadows(bool on);
    // Fills the veil, stretched, from the next show on.
    const QPixmap& Background() const { return FBackground; }
    void SetBackground(const QPixmap& bitmap) { FBackground = bitmap; }
    // When true, Escape and Back never offer to stop.
    bool JustProgress() const { return FJustProgress; }
    void SetJustProgress(bool on) { FJustProgress = on; }
    // The worker whose progress is shown; stopping asks it to stop.
    TVisualThread* Thread() const { return FThread; }
    void SetThread(TVisualThread* thread) { FThread = thread; }
    // Kept for callers; the task runner does not use it.
    const std::function<void()>& OnFinish() const { return FOnFinish; }
    void SetOnFinish(std::function<void()> onFinish) { FOnFinish = std::move(onFinish); }

    void SetMessage(const QString& text);
    QString Message() const;
    void SetPercentVisible(bool visible);
    void SetIndicatorRunning(bool running);
    // Shows `icon` (a copy, 29 x 29) over the indicator.
    void SetIcon(const QPixmap& icon);
    void SetBoxColor(const QColor& color);
    void SetTextColor(const QColor& color);

    // Shows the window and lets it reach the screen before the caller goes on.
    void ShowNow();
    // Destroys the window one timer interval from now.
    void StartSelfDestruct() { FSelfDestruct->start(); }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    static bool IsStopKey(int key) { return key == Qt::Key_Escape || key == Qt::Key_Back; }
    void LayoutBox();
    void ApplyBoxStyle();
    void ApplyTextStyle();
    void AskToStop();

    QLabel* FVeil;
    QFrame* FBox;
    QGraphicsDropShadowEffect* FShadow;
    TActivityIndicator* FIndicator;
    QLabel* FPercent;
    QLabel* FIcon;
    QLabel* FMessage;
    QTimer* FSelfDestruct;

    int FFontSize = 12;
    bool FShadows = false;
    QPixmap FBackground;
    bool FJustProgress = false;
    QPointer<TVisualThread> FThread;
    std::function<void()> FOnFinish;
    QColor FBoxColor = Qt::white;
    QColor FTextColor = Qt::black;
    bool FAsking = false;
    bool FVeiled;
};

#pragma once

#include <QColor>
#include <QWidget>

class QFrame;
class QLabel;
class QProgressBar;
class QGraphicsDropShadowEffect;
class TActivityIndicator;

// The window that shows a download's progress in kilobytes and per cent. It cannot be
// closed by the user: the Back key is swallowed and a download cannot be cancelled. Where
// the desktop composes no windows it is the box alone, opaque (see progress_box.h).
//
// Controls, found by object name: rectBackground, rectProgress, AniIndicator1,
// lblProgressPercent, DownloadProgress, MessageLabel.
class TDownloadProgressForm : public QWidget {
    Q_OBJECT
public:
    explicit TDownloadProgressForm(QWidget* parent = nullptr);

    int FontSize() const { return FFontSize; }
    void SetFontSize(int size);
    bool Shadows() const { return FShadows; }
    void SetShadows(bool on);
    void SetBoxColor(const QColor& color);
    void SetTextColor(const QColor& color);
    void SetMessage(const QString& text);
    QString Message() const;
    // The announced size of the transfer in bytes, 0 when none was announced.
    qint64 WorkCountMax() const { return FAWorkCountMax; }

    // The transfer's three events; applied whether the window is shown or not.
    void WorkBegin(qint64 total);
    void Work(qint64 received);
    void WorkEnd();

    // Centres the window on the screen and shows it.
    void ShowCentred();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void LayoutBox();
    void ApplyBoxStyle();
    void ApplyTextStyle();

    QLabel* FVeil;
    QFrame* FBox;
    QGraphicsDropShadowEffect* FShadow;
    // Holds the indicator with the percentage centred over it.
    QWidget* FRing;
    TActivityIndicator* FIndicator;
    QLabel* FPercent;
    QProgressBar* FBar;
    QLabel* FMessage;

    qint64 FAWorkCountMax = 0;
    int FFontSize = 12;
    bool FShadows = false;
    QColor FBoxColor = Qt::white;
    QColor FTextColor = Qt::black;
    bool FVeiled;
};

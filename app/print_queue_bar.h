#pragma once

#include "spool/print_queue.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

// What the print queue is doing, in one line inside the label dialog, never over it: "2
// waiting, printing Rose, red, single stem 1/3". A job that did not print waits there with
// its error and Retry, Skip and "Cancel the rest"; a job of several copies can be stopped
// between copies. Fills the widget it is made in.
class TPrintQueueBar : public QWidget {
    Q_OBJECT
public:
    TPrintQueueBar(TPrintQueue& queue, QWidget* parent);

    // The line as shown, whole (the label may elide it).
    QString Text() const { return FText; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Refresh();
    void ShowText();
    void StopCurrent();

    QPointer<TPrintQueue> FQueue;
    // The printer whose job the buttons act on.
    QString FAddress;
    QString FText;
    // The job that waits for the operator, if one does.
    TPrinterQueueView FHeld;
    QLabel* lblPrintQueue = nullptr;
    QPushButton* btnQueueRetry = nullptr;
    QPushButton* btnQueueSkip = nullptr;
    QPushButton* btnQueueCancelRest = nullptr;
    QPushButton* btnQueueStop = nullptr;
};

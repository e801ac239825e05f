/*
 * Puts the state of a print queue on one line and hands the operator's button presses back to that
 * queue. The queue's Changed signal runs Refresh, which takes fresh views, picks a held and a
 * printing job, and stores the text, the held view and the one address the buttons act on.
 * ShowText then fits the stored text to the label; resizing or showing the bar repeats only that
 * step. The queue is held weakly, so it is tested for null before it is used.
 */
#include "print_queue_bar.h"

#include "background/widget_message_box.h"
#include "spool/print_queue.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TPrintQueueBar::TPrintQueueBar(TPrintQueue& queue, QWidget* parent)
    : QWidget(parent), FQueue(&queue) {
    setObjectName(QStringLiteral("PrintQueueBar"));
    // One row: the line, then the buttons of what it says.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    lblPrintQueue = new QLabel(this);
    lblPrintQueue->setObjectName(QStringLiteral("lblPrintQueue"));
    lblPrintQueue->setTextInteractionFlags(Qt::NoTextInteraction);
    // Ignored keeps a long text from widening the dialog: the label takes the width the row
    // leaves, and ShowText cuts the text to it.
    lblPrintQueue->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(lblPrintQueue, 1);
    const auto button = [&](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        // A scanner's Enter belongs to the search box, never to these.
        b->setAutoDefault(false);
        // Tab still reaches the buttons, but a click leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::TabFocus);
        layout->addWidget(b);
        return b;
    };
    btnQueueRetry = button(QStringLiteral("btnQueueRetry"), QStringLiteral("Retry"));
    btnQueueSkip = button(QStringLiteral("btnQueueSkip"), QStringLiteral("Skip"));
    btnQueueCancelRest =
        button(QStringLiteral("btnQueueCancelRest"), QStringLiteral("Cancel the rest"));
    btnQueueStop = button(QStringLiteral("btnQueueStop"), QStringLiteral("Stop"));
    // FAddress is read at the click, not captured here, so the button acts on the printer chosen
    // by the latest Refresh.
    connect(btnQueueRetry, &QPushButton::clicked, this, [this] {
        if (FQueue)
            FQueue->Retry(FAddress);
    });
    connect(btnQueueSkip, &QPushButton::clicked, this, [this] {
        if (FQueue)
            FQueue->Skip(FAddress);
    });
    connect(btnQueueCancelRest, &QPushButton::clicked, this, [this] {
        if (FQueue)
            FQueue->CancelRest(FAddress);
    });
    connect(btnQueueStop, &QPushButton::clicked, this, &TPrintQueueBar::StopCurrent);
    connect(&queue, &TPrintQueue::Changed, this, &TPrintQueueBar::Refresh);
    Refresh();
}

void TPrintQueueBar::Refresh() {
    // With the queue gone the list is empty, which clears the text and address and hides the four
    // buttons.
    const QList<TPrinterQueueView> views = FQueue ? FQueue->Views() : QList<TPrinterQueueView>();
    // Points into `views`, which must stay unchanged until the end of this method.
    QList<const TPrinterQueueView*> busy;
    for (const TPrinterQueueView& view : views)
        if (!PrinterQueueText(view).isEmpty())
            busy << &view;
    QStringList lines;
    const TPrinterQueueView* held = nullptr;
    const TPrinterQueueView* printing = nullptr;
    for (const TPrinterQueueView* view : busy) {
        // With more than one printer busy, each says which it is.
        lines << (busy.size() > 1 ? view->Printer + QStringLiteral(": ") : QString()) +
                     PrinterQueueText(*view);
        if (view->Held && !held)
            held = view;
        if (!view->Printing.isEmpty() && !printing)
            printing = view;
    }
    FText = lines.join(QStringLiteral("; "));
    // A copy, because the view pointed to dies with `views` on return.
    FHeld = held ? *held : TPrinterQueueView();
    // A held job goes before a printing one: while A prints and B is held, the buttons act on B
    // and Stop stays hidden.
    FAddress = held ? held->Address : printing ? printing->Address : QString();
    for (QPushButton* b : {btnQueueRetry, btnQueueSkip, btnQueueCancelRest})
        b->setVisible(held != nullptr);
    btnQueueStop->setVisible(!held && printing && printing->Copies > 1);
    ShowText();
}

void TPrintQueueBar::ShowText() {
    const QFontMetrics metrics = lblPrintQueue->fontMetrics();
    const int width = std::max(0, lblPrintQueue->width());
    lblPrintQueue->setToolTip(FText);
    if (FHeld.Held) {
        // Why it did not print matters most: the item's caption gives way first.
        const QString prefix = QStringLiteral("Not printed: ");
        // At a label width of 400 the caption gets at most 100; the error gets what the prefix and
        // the cut caption leave.
        const QString caption =
            metrics.elidedText(FHeld.HeldCaption, Qt::ElideRight, width / 4) + QStringLiteral(": ");
        lblPrintQueue->setText(
            prefix + caption +
            metrics.elidedText(FHeld.Error, Qt::ElideRight,
                               std::max(0, width - metrics.horizontalAdvance(prefix + caption))));
        return;
    }
    const QString text = FText.isEmpty() ? QStringLiteral("Nothing waiting") : FText;
    lblPrintQueue->setText(metrics.elidedText(text, Qt::ElideMiddle, width));
}

void TPrintQueueBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ShowText();
}

void TPrintQueueBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ShowText();
}

void TPrintQueueBar::StopCurrent() {
    // Taken before the question, since a Refresh while it is open can move FAddress to another
    // printer.
    const QString address = FAddress;
    TQuestionAnswer answer = TQuestionAnswer::qaNo;
    try {
        answer = TWidgetMessageBox::Service()->Question(QStringLiteral("Stop the process?"));
    } catch (...) {
        // A question that cannot be asked stops nothing.
    }
    if (answer == TQuestionAnswer::qaYes && FQueue)
        FQueue->StopCurrent(address);
}

/*
 * Shows a box with an indicator and a message while a task runs, and lets the user stop waiting
 * for it. The setters restyle or lay out the box at any time, and ShowNow places the window before
 * showing it. Size changes and shows lead to LayoutBox, which handles the veiled and the opaque
 * form. A stop key's release queues AskToStop, which on a yes asks the worker to interrupt itself
 * and destroys the window. Both question and task can outlast the other, so thread and window are
 * held through QPointers.
 */
#include "visual_progress_form.h"

#include "activity_indicator.h"
#include "progress_box.h"
#include "widget_message_box.h"

#include <QApplication>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

namespace {

constexpr int BoxMargin = 50;    // the box is this much narrower than the window
constexpr int OpaqueWidth = 480; // the box alone, where nothing composes windows
constexpr int IndicatorSide = 50;
constexpr int IconSide = 29;

} // namespace

// The veil is created before the box and therefore lies beneath it. The widgets made without a
// parent get one from the layouts below. FVeiled is decided once, here, and holds for the window's
// life.
TVisualProgressForm::TVisualProgressForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      FVeil(new QLabel(this)), FBox(new QFrame(this)), FShadow(new QGraphicsDropShadowEffect(FBox)),
      FIndicator(new TActivityIndicator), FPercent(new QLabel(QStringLiteral("0 %"))),
      FIcon(new QLabel), FMessage(new QLabel), FSelfDestruct(new QTimer(this)),
      FVeiled(VeiledProgressWindows()) {
    setObjectName(QStringLiteral("VisualProgressForm"));
    SetUpProgressWindow(this, FVeil, FVeiled);
    setFocusPolicy(Qt::StrongFocus);
    // The work it stands for must not be started again underneath: taps go nowhere else.
    setWindowModality(Qt::ApplicationModal);

    FVeil->setObjectName(QStringLiteral("rectBackground"));
    FVeil->setStyleSheet(
        QStringLiteral("QLabel#rectBackground { background-color: rgba(0, 0, 0, 70%); }"));
    FVeil->setScaledContents(true);

    FBox->setObjectName(QStringLiteral("rectProgress"));
    SetUpBoxShadow(FShadow);
    // The effect stays attached but off until SetShadows turns it on.
    FShadow->setEnabled(false);
    FBox->setGraphicsEffect(FShadow);
    FBox->hide();

    // Indicator, percentage and icon share one square, one over the other.
    auto* square = new QWidget;
    square->setFixedSize(IndicatorSide, IndicatorSide);
    auto* stack = new QGridLayout(square);
    stack->setContentsMargins(0, 0, 0, 0);
    FIndicator->setObjectName(QStringLiteral("LoadProgress"));
    FPercent->setObjectName(QStringLiteral("lblProgressPercent"));
    FPercent->setAlignment(Qt::AlignCenter);
    FIcon->setObjectName(QStringLiteral("imgIcon"));
    FIcon->setFixedSize(IconSide, IconSide);
    FIcon->setScaledContents(true);
    FIcon->hide();
    // Later children lie on top: the percentage over the indicator, the icon over both.
    stack->addWidget(FIndicator, 0, 0);
    stack->addWidget(FPercent, 0, 0, Qt::AlignCenter);
    stack->addWidget(FIcon, 0, 0, Qt::AlignCenter);

    FMessage->setObjectName(QStringLiteral("MessageLabel"));
    FMessage->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FMessage->setWordWrap(true);

    auto* row = new QHBoxLayout(FBox);
    row->setContentsMargins(15, 15, 15, 15);
    row->setSpacing(15);
    row->addWidget(square, 0, Qt::AlignVCenter);
    // The stretch gives the message all the width left beside the square, and that width decides
    // where it wraps.
    row->addWidget(FMessage, 1);

    FSelfDestruct->setObjectName(QStringLiteral("tmrSelfDestruct"));
    FSelfDestruct->setInterval(1000);
    FSelfDestruct->setSingleShot(true);
    connect(FSelfDestruct, &QTimer::timeout, this, [this] {
        FSelfDestruct->stop();
        deleteLater();
    });

    // Comes after the object names are set, because the style sheet selects the box by its name.
    ApplyBoxStyle();
    ApplyTextStyle();
}

void TVisualProgressForm::SetFontSize(int size) {
    FFontSize = size;
    ApplyTextStyle();
    // A different font size changes how the message wraps, and with it the height the box needs.
    LayoutBox();
}

void TVisualProgressForm::SetShadows(bool on) {
    FShadows = on;
    FShadow->setEnabled(on);
}

void TVisualProgressForm::SetMessage(const QString& text) {
    FMessage->setText(text);
    LayoutBox();
}

QString TVisualProgressForm::Message() const {
    return FMessage->text();
}

void TVisualProgressForm::SetPercentVisible(bool visible) {
    FPercent->setVisible(visible);
}

void TVisualProgressForm::SetIndicatorRunning(bool running) {
    FIndicator->SetRunning(running);
}

void TVisualProgressForm::SetIcon(const QPixmap& icon) {
    // A null pixmap clears the icon and hides its label.
    FIcon->setPixmap(icon.copy());
    FIcon->setVisible(!icon.isNull());
}

void TVisualProgressForm::SetBoxColor(const QColor& color) {
    FBoxColor = color;
    ApplyBoxStyle();
}

void TVisualProgressForm::SetTextColor(const QColor& color) {
    FTextColor = color;
    ApplyTextStyle();
}

void TVisualProgressForm::ApplyBoxStyle() {
    // No edge is asked for, so a border appears just on the opaque window.
    FBox->setStyleSheet(ProgressBoxStyle(FBox->objectName(), FBoxColor, FVeiled, false));
}

void TVisualProgressForm::ApplyTextStyle() {
    StyleBoxLabels({FMessage, FPercent}, FFontSize, FTextColor);
}

void TVisualProgressForm::ShowNow() {
    // A window with a parent keeps the geometry it has; the placing below is for top-level ones.
    if (!parentWidget()) {
        // Over the window the user works in, else in the middle of the screen.
        const QWidget* worked = WindowWorkedIn(this);
        const QScreen* screen = QGuiApplication::primaryScreen();
        // The frame geometry includes the title bar and borders, so a veil laid over it covers
        // those as well.
        const QRect over = worked   ? worked->frameGeometry()
                           : screen ? screen->availableGeometry()
                                    : QRect();
        // The opaque box is at most 480 wide and stays 50 narrower than what it lies over: above a
        // window 400 wide it becomes 350. It is fitted first, since centring uses the final size.
        if (!FVeiled && over.isValid()) {
            FitWindowToBox(this, FBox, qMin(OpaqueWidth, over.width() - BoxMargin));
            CentreWindowOn(this, over);
        } else if (worked) {
            // The veiled window takes exactly the place of the window worked in.
            setGeometry(over);
        } else if (screen) {
            // With no window to cover, the veil gets a fixed size in the middle of the screen.
            resize(480, 320);
            CentreWindowOn(this, over);
        }
    }
    show();
    activateWindow();
    setFocus();
    // Lets the window be painted even if the caller then keeps this thread busy. Other pending
    // events are handled too, so anything may have changed on return.
    QCoreApplication::processEvents();
}

void TVisualProgressForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FBox->show();
    // The background is picked up here, which is why a new one has no effect on a window already
    // showing.
    if (!FBackground.isNull())
        FVeil->setPixmap(FBackground);
    LayoutBox();
}

void TVisualProgressForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutBox();
}

void TVisualProgressForm::LayoutBox() {
    // The opaque form keeps its width and adapts its height. That resize comes back through
    // resizeEvent and stops once the size matches.
    if (FVeiled)
        LayOutVeilAndBox(this, FVeil, FBox, BoxMargin);
    else
        FitWindowToBox(this, FBox, width());
}

void TVisualProgressForm::keyPressEvent(QKeyEvent* event) {
    // The release decides; the press must not reach a parent that would close.
    if (IsStopKey(event->key())) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TVisualProgressForm::keyReleaseEvent(QKeyEvent* event) {
    if (!IsStopKey(event->key())) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    // A held key sends repeated releases, of which only the real one counts. Nothing is asked
    // either when stopping is switched off, or when no worker is set or it has been destroyed. The
    // key counts as handled in each case.
    if (event->isAutoRepeat() || FJustProgress || !FThread)
        return;
    // Asked from the event loop, not inside this handler: the task may end and destroy
    // the window while the question is open.
    QMetaObject::invokeMethod(this, &TVisualProgressForm::AskToStop, Qt::QueuedConnection);
}

void TVisualProgressForm::AskToStop() {
    // Tested again because the call was queued: a second release may have queued another question,
    // or the worker may have gone meanwhile.
    if (FAsking || !FThread)
        return;
    FAsking = true;
    // The task's closures may delete this window while the question is open, so no member may be
    // touched after it until `self` is checked.
    const QPointer<TVisualProgressForm> self(this);
    // Stays at no if asking throws, so the wait goes on.
    TQuestionAnswer answer = TQuestionAnswer::qaNo;
    try {
        answer = TWidgetMessageBox::Service()->Question(QStringLiteral("Stop the process?"));
    } catch (...) {
        // A question that cannot be asked stops nothing.
    }
    if (!self)
        return; // the task ended while the question was open
    FAsking = false;
    if (answer != TQuestionAnswer::qaYes)
        return;
    // The request is cooperative: the work runs on until it checks for the interruption, while the
    // window goes at once. The thread may have ended during the question, hence the test.
    if (FThread)
        FThread->requestInterruption();
    hide();
    // Once deleted, the task's closures find their pointer empty and leave the window alone.
    deleteLater();
}

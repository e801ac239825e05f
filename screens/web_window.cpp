/*
 * Builds the shared window frame by hand-placed geometry and runs its life from first show to
 * self-destruction. The constructor makes the bars, the content area and a stopped timer; the
 * first show queues the creation of the web view, which a subclass then places. Closing goes
 * through done(), which starts the timer, and the timer's timeout deletes the window. Two flags
 * keep the view's creation and the closing countdown from being started twice.
 */
#include "screens/web_window.h"

#include "dialogs/as_rectangle.h"
#include "screens/web_view.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr QRgb BottomColor = 0xFF303030;
constexpr int SelfDestructMs = 500;
} // namespace

TAsWebWindow::TAsWebWindow(const QString& objectName, const QString& title, QWidget* parent)
    : QDialog(parent) {
    setObjectName(objectName);
    setWindowTitle(title);
    resize(480, 800);

    rectTop = new TAsRectangle(this);
    rectTop->setObjectName(QStringLiteral("rectTop"));
    rectToolbar = new TAsRectangle(this);
    rectToolbar->setObjectName(QStringLiteral("rectToolbar"));
    lblTitle = new QLabel(title, rectToolbar);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setAlignment(Qt::AlignCenter);
    QFont titleFont = lblTitle->font();
    titleFont.setPointSize(20);
    lblTitle->setFont(titleFont);
    lblTitle->setStyleSheet(QStringLiteral("color: white;"));
    imgRight = new TAsRectangle(rectToolbar);
    imgRight->setObjectName(QStringLiteral("imgRight"));
    // Clear where no picture is set; a picture shows whole.
    imgRight->SetFillColor(0x00000000);
    imgRight->setCursor(Qt::PointingHandCursor);
    imgRight->hide();
    connect(imgRight, &TAsRectangle::Clicked, this, [this] { RightClicked(); });

    FContent = new QWidget(this);
    FContent->setObjectName(QStringLiteral("rectContent"));
    auto* layout = new QVBoxLayout(FContent);
    layout->setContentsMargins(ContentMargin, ContentMargin, ContentMargin, ContentMargin);
    layout->setSpacing(ContentMargin);
    rectBottom = new TAsRectangle(this);
    rectBottom->setObjectName(QStringLiteral("rectBottom"));
    rectBottom->SetFillColor(BottomColor);

    tmrSelfDestruct = new QTimer(this);
    tmrSelfDestruct->setObjectName(QStringLiteral("tmrSelfDestruct"));
    tmrSelfDestruct->setInterval(SelfDestructMs);
    // A QTimer repeats by default, so it is stopped first and BeforeDestroy runs once. deleteLater
    // leaves the deletion to the event loop, after this handler has returned.
    connect(tmrSelfDestruct, &QTimer::timeout, this, [this] {
        tmrSelfDestruct->stop();
        BeforeDestroy();
        deleteLater();
    });
}

TAsWebWindow::~TAsWebWindow() = default;

void TAsWebWindow::showEvent(QShowEvent* event) {
    // The colours are read here, so a theme colour set while the window is visible appears at the
    // next show.
    rectTop->SetFillColor(FThemeColor);
    rectToolbar->SetFillColor(FThemeColor);
    LayoutParts();
    QDialog::showEvent(event);
    if (FWebViewScheduled)
        return;
    // Set when the creation is queued, not when it has run: a hide and second show in between must
    // not queue another view. With `this` as context, the queued call is dropped if the window is
    // destroyed first.
    FWebViewScheduled = true;
    // After the window's first frame: making the view takes long the first time.
    QTimer::singleShot(0, this, [this] {
        FWebView = TWebView::Create(Content());
        if (FWebView) {
            PlaceWebView(FWebView);
        } else {
            auto* notice = new QLabel(TWebView::LoadError(), Content());
            notice->setObjectName(QStringLiteral("lblNoWebView"));
            notice->setWordWrap(true);
            notice->setAlignment(Qt::AlignCenter);
            Content()->layout()->addWidget(notice);
        }
        Q_EMIT WebViewCreated();
    });
}

void TAsWebWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Backspace) {
        done(QDialog::Accepted);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TAsWebWindow::RightClicked() {
    done(QDialog::Accepted);
}

// The base class hides the dialog and reports the result; the countdown starts on the first call
// and a later call does not restart it. FClosing is never cleared, so a window shown again after
// closing is still destroyed.
void TAsWebWindow::done(int result) {
    QDialog::done(result);
    if (FClosing)
        return;
    FClosing = true;
    tmrSelfDestruct->start();
}

void TAsWebWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayoutParts();
}

void TAsWebWindow::LayoutParts() {
    const int w = width();
    rectTop->setGeometry(0, 0, w, TopHeight);
    rectToolbar->setGeometry(0, TopHeight, w, ToolbarHeight);
    // Coordinates are relative to rectToolbar. One button's width stays free on both sides to keep
    // the title centred: at width 480 it starts at 50 and is 380 wide.
    lblTitle->setGeometry(ToolbarHeight, 0, qMax(0, w - 2 * ToolbarHeight), ToolbarHeight);
    imgRight->setGeometry(w - ToolbarHeight, 0, ToolbarHeight, ToolbarHeight);
    const int contentTop = TopHeight + ToolbarHeight;
    rectBottom->setGeometry(0, height() - BottomHeight, w, BottomHeight);
    // At a height of 800 the content starts at 100 and is 800 - 100 - 48 = 652 high. A window
    // lower than the bars gives 0, not a negative height.
    FContent->setGeometry(0, contentTop, w, qMax(0, height() - contentTop - BottomHeight));
}

/*
 * Shows a window over the application in which the user picks one of the pictures a web search
 * finds. Show resets the state and starts a timer; the timer runs Search, which sends a worker off
 * with copies of its inputs. The worker posts pictures through TLink, and AddPicture puts them in
 * the column on the window's own thread. FSearch ties the steps together: Show and Search both
 * raise it, and AddPicture and EndSearch ignore calls that carry an older number. A tap leads to
 * Pick, which closes the window, runs the callback and empties the column.
 */
#include "screens/picture_search_window.h"

#include "background/activity_indicator.h"
#include "background/visual_process_helper.h"
#include "dialogs/as_dialog.h"
#include "dialogs/as_rectangle.h"
#include "dialogs/controls/as_picture_view.h"
#include "screens/web_search.h"
#include "settings/app_settings.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QMutex>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int TitleHeight = 31;
constexpr int ColumnMargin = 5;
constexpr int SearchDelayMs = 200;
constexpr int IndicatorSide = 60;
constexpr QRgb TitleColor = 0xFF4682B4; // steel blue
constexpr QRgb TitleFrameColor = 0xFF808080;

// A picture of the column: a tap picks it.
class TPictureChoice : public TAsPictureView {
public:
    using TAsPictureView::TAsPictureView;
    std::function<void()> OnTap;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Qt sends the release to the widget that took the press, wherever the pointer is by then,
        // so dragging off a picture before letting go cancels the tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
            OnTap)
            OnTap();
    }
};

} // namespace

// The window's end of the workers: a worker hands its pictures over through it only while
// the window lives.
struct TPictureSearchWindow::TLink {
    // Guards Window, which workers read and the window's destructor clears.
    QMutex Lock;
    TPictureSearchWindow* Window = nullptr;

    // Runs on the worker. The lock is held while the call is queued, so the window cannot go
    // between the check and invokeMethod. Queueing does not wait for AddPicture, which keeps the
    // lock short. Qt discards calls still queued for a destroyed receiver.
    void Post(int search, const QImage& picture) {
        QMutexLocker lock(&Lock);
        if (Window)
            QMetaObject::invokeMethod(
                Window, [window = Window, search, picture] { window->AddPicture(search, picture); },
                Qt::QueuedConnection);
    }
};

TPictureSearchWindow::TPictureSearchWindow(const QString& objectName, TAddressFetch fetch,
                                           TLook look, QWidget* parent)
    : QWidget(parent, Qt::Window), FFetch(fetch), FLink(std::make_shared<TLink>()) {
    FLink->Window = this;
    setObjectName(objectName);
    setWindowTitle(QStringLiteral("Choose picture"));
    // A hidden widget gets its resize event only when it is about to be shown, so LayoutParts does
    // not run before CreateParts has made the parts it moves.
    resize(480, 800);
    CreateParts(look);
}

TPictureSearchWindow::~TPictureSearchWindow() {
    // Waits for a Post that is under way, so the pointer is not cleared in the middle of it.
    QMutexLocker lock(&FLink->Lock);
    FLink->Window = nullptr;
}

// The order sets the stacking: siblings made later lie on top, so the dim layer comes first, then
// the panel, then the indicator. Positions are left to LayoutParts.
void TPictureSearchWindow::CreateParts(TLook look) {
    rectBackground = new TAsRectangle(this);
    rectBackground->setObjectName(QStringLiteral("rectBackground"));
    rectBackground->SetFillColor(0xFF000000);
    rectBackground->SetFillOpacity(0.6);

    rectPics = new TAsRectangle(this);
    rectPics->setObjectName(QStringLiteral("rectPics"));
    rectPics->SetFillColor(0xFFFFFFFF);
    rectPics->SetRadius(look.PanelRadius);
    auto* shadow = new QGraphicsDropShadowEffect(rectPics);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 160));
    rectPics->setGraphicsEffect(shadow);

    rectTitle = new TAsRectangle(rectPics);
    rectTitle->setObjectName(QStringLiteral("rectTitle"));
    rectTitle->SetFillColor(TitleColor);
    rectTitle->SetStrokeColor(TitleFrameColor);
    rectTitle->SetStrokeVisible(true);
    rectTitle->SetRadius(look.PanelRadius);
    rectTitle->SetCorners(TAsRectangle::TopCorners);
    txtTitle = new QLabel(QStringLiteral("Choose picture"), rectTitle);
    txtTitle->setObjectName(QStringLiteral("txtTitle"));
    txtTitle->setAlignment(Qt::AlignCenter);
    txtTitle->setStyleSheet(QStringLiteral("color: white;"));

    sbPics = new QScrollArea(rectPics);
    sbPics->setObjectName(QStringLiteral("sbPics"));
    sbPics->setFrameShape(QFrame::NoFrame);
    sbPics->setWidgetResizable(true);
    sbPics->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because setWidget takes ownership; the layout has to be installed
    // before that call.
    FColumn = new QWidget;
    FColumnLayout = new QVBoxLayout(FColumn);
    FColumnLayout->setContentsMargins(ColumnMargin, ColumnMargin, ColumnMargin, ColumnMargin);
    FColumnLayout->setSpacing(ColumnMargin);
    // AddPicture counts on this stretch staying the last item of the layout.
    FColumnLayout->addStretch();
    sbPics->setWidget(FColumn);

    AniIndicator1 = new TActivityIndicator(this);
    AniIndicator1->setObjectName(QStringLiteral("AniIndicator1"));
    AniIndicator1->resize(IndicatorSide, IndicatorSide);
    AniIndicator1->hide();

    tmrSearch = new QTimer(this);
    tmrSearch->setObjectName(QStringLiteral("tmrSearch"));
    tmrSearch->setInterval(SearchDelayMs);
    // A second Show within the 200 ms restarts the wait, so the two give one search.
    tmrSearch->setSingleShot(true);
    connect(tmrSearch, &QTimer::timeout, this, &TPictureSearchWindow::Search);
}

void TPictureSearchWindow::Show(const QString& aSearhKeyWord, TOnAccept OnAccept) {
    FBitmapClicked = QImage();
    FSearchKeyWord = aSearhKeyWord;
    FOnAccept = std::move(OnAccept);
    txtTitle->setText(QStringLiteral("Choose pic for ") + aSearhKeyWord);
    // Pictures of a search still running belong to the earlier keyword.
    ++FSearch;
    ClearPictures();
    // Covers the application window, which shows dimmed through the backdrop.
    FBackdrop = QPixmap();
    if (QWidget* under = TAsDialog::ApplicationWindow;
        under && under != this && under->isVisible()) {
        // A snapshot taken once per Show: later changes in the application window do not appear in
        // it.
        FBackdrop = under->grab();
        setGeometry(under->geometry());
    }
    LayoutParts();
    show();
    raise();
    activateWindow();
    tmrSearch->start();
}

// Asked again for each search, so a changed setting applies from the next one.
QString TPictureSearchWindow::SearchHostInUse() const {
    return FSearchHost.isEmpty() ? AppSettings().WebSearchHost() : FSearchHost;
}

// The stretch has no widget, and casting its null pointer gives null, so it is passed over.
QList<TAsPictureView*> TPictureSearchWindow::Pictures() const {
    QList<TAsPictureView*> pictures;
    for (int i = 0; i < FColumnLayout->count(); ++i)
        if (auto* picture = qobject_cast<TAsPictureView*>(FColumnLayout->itemAt(i)->widget()))
            pictures << picture;
    return pictures;
}

bool TPictureSearchWindow::Searching() const {
    return FSearching;
}

void TPictureSearchWindow::Search() {
    tmrSearch->stop();
    // The first Show makes FSearch 1 and this line makes it 2. A second Show during that search
    // makes it 3, so whatever search 2 still delivers is dropped, and the new search runs as 4.
    const int search = ++FSearch;
    FSearching = true;
    AniIndicator1->show();
    AniIndicator1->raise();
    AniIndicator1->SetRunning(true);
    // Disabled widgets take no mouse input, so nothing can be picked until EndSearch enables the
    // column again.
    sbPics->setEnabled(false);

    // The worker gets copies only: it never touches the window but through the link.
    const std::shared_ptr<TLink> link = FLink;
    const TAddressFetch fetch = FFetch;
    // Settled before the worker starts, so the worker does not read the settings.
    const QString host = SearchHostInUse();
    const QString keyword = FSearchKeyWord;
    const QPointer<TPictureSearchWindow> window(this);
    auto proc = [link, fetch, host, keyword, search] {
        // Built inside the worker, since a QNetworkAccessManager must be used on the thread it
        // belongs to.
        TWebSearch web(host);
        for (const QString& address : fetch(web, keyword)) {
            try {
                link->Post(search, web.GetPicture(address));
            } catch (const TException&) {
                // A picture that cannot be had leaves no gap: the column goes on.
            }
        }
    };
    // The QPointer is null once the window is destroyed, so a late end does nothing.
    auto end = [window, search] {
        if (window)
            window->EndSearch(search);
    };
    // The error callback runs the same end, so a search that throws also stops the indicator and
    // enables the column.
    TVisualProcessHelper::Run(std::move(proc), end, [end](const TException&) { end(); });
}

void TPictureSearchWindow::AddPicture(int search, const QImage& picture) {
    if (search != FSearch)
        return;
    auto* choice = new TPictureChoice(FColumn);
    // Names start at imgPic0 for each search: ClearPictures takes old pictures out of the layout
    // at once, so those awaiting deletion are not counted.
    choice->setObjectName(QStringLiteral("imgPic%1").arg(Pictures().size()));
    choice->setFixedHeight(PictureHeight);
    choice->setCursor(Qt::PointingHandCursor);
    choice->SetPicture(picture);
    choice->OnTap = [this, choice] {
        Pick(choice);
    };
    // Before the closing stretch: pictures stack from the top in the order found.
    FColumnLayout->insertWidget(FColumnLayout->count() - 1, choice);
    Q_EMIT PictureAdded();
}

void TPictureSearchWindow::EndSearch(int search) {
    // A superseded search must not stop the indicator, which by then belongs to the newer one.
    if (search != FSearch)
        return;
    FSearching = false;
    AniIndicator1->SetRunning(false);
    AniIndicator1->hide();
    sbPics->setEnabled(true);
    Q_EMIT SearchFinished();
}

// The picture is stored before the window closes, and the callback runs from a local copy, so
// replacing FOnAccept during the call does not destroy the function being run.
void TPictureSearchWindow::Pick(TAsPictureView* picture) {
    FBitmapClicked = picture->Picture();
    close();
    // The pictures go right after the call: a caller keeps its own copy.
    if (const TOnAccept onAccept = FOnAccept)
        CallShowingErrors([&] { onAccept(FBitmapClicked); });
    ClearPictures();
}

void TPictureSearchWindow::ClearPictures() {
    // Pictures returns a separate list, so taking widgets out of the layout does not disturb the
    // loop.
    for (TAsPictureView* picture : Pictures()) {
        FColumnLayout->removeWidget(picture);
        picture->hide();
        // Not at once: the tapped one is still in its own event.
        picture->deleteLater();
    }
    FBitmapClicked = QImage();
}

void TPictureSearchWindow::LayoutParts() {
    rectBackground->setGeometry(rect());
    // A 480 x 800 window gets a 450 x 700 panel at (15, 50), with 669 left for the column below
    // the title. qMax keeps the sizes from going negative in a very small window.
    const QSize panel(qMax(0, width() - 30), qMax(0, height() - 100));
    rectPics->setGeometry(
        QRect(QPoint((width() - panel.width()) / 2, (height() - panel.height()) / 2), panel));
    rectTitle->setGeometry(0, 0, panel.width(), TitleHeight);
    txtTitle->setGeometry(rectTitle->rect());
    sbPics->setGeometry(0, TitleHeight, panel.width(), qMax(0, panel.height() - TitleHeight));
    AniIndicator1->move((width() - AniIndicator1->width()) / 2,
                        (height() - AniIndicator1->height()) / 2);
}

void TPictureSearchWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutParts();
}

void TPictureSearchWindow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (FBackdrop.isNull())
        return;
    QPainter painter(this);
    // Stretched to the present size, which may differ from the one at the time of the snapshot.
    painter.drawPixmap(rect(), FBackdrop);
}

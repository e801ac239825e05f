/*
 * Builds the operator's window in code and turns its mouse, key and window events into actions.
 * The constructor stacks the strips, title bar and scrolling content in one layout, then lays the
 * drawer over them outside it, so PlaceDrawer has to size the drawer by hand. An application-wide
 * filter catches the mouse: it tries the edge swipe first, then the list's pull, then the title
 * bar pictures, and keeps the start of a press in FEdgePressAt and FPullFrom between events. The
 * constructor leaves both lists empty; showEvent opens the store and fills them. Colours and font
 * size come from the shared ThemeParam.
 */
#include "main_form.h"

#include "main_form_images.h"

#include "app/login_form.h"
#include "app/print_history.h"
#include "app/share_printers.h"

#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"
#include "dialogs/as_rectangle.h"
#include "platform/bluez_bluetooth_manager.h"
#include "platform/message_box.h"
#include "settings/app_settings.h"
#include "settings/simple_theme_param.h"
#include "settings/theme.h"
#include "spool/print_journal.h"
#include "spool/print_queue.h"
#include "templates/database_module.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
constexpr int kStripHeight = 8;
constexpr int kTitleBarHeight = 48;
constexpr int kTitleFontSize = 16;
constexpr int kDrawerWidth = 260;
// Serves two purposes in EdgeSwipe: a press must start at x 0 to 29, and the finger must then
// travel more than half of this, 15 pixels. Changing it moves both limits.
constexpr int kDrawerEdgeWidth = 30;
constexpr int kBannerHeight = 150;
constexpr int kDrawerSlideMs = 150;
// How far the template list is pulled down from its top before letting go refreshes it.
constexpr int kPullDistance = 80;
constexpr QRgb kWhite = 0xFFFFFFFF;

// The store reports a missing file through the platform's message box.
void StoreMessage(const QString& text) {
    // With no message box service the text is dropped silently.
    if (const auto service = MessageBoxService())
        service->Message(text);
}

// The tag is a dynamic property, set by name. Here the theme-coloured bars pass 0, the shade 1 and
// the drawer 2.
TAsRectangle* NewRectangle(QWidget* parent, const QString& name, QRgb fill, int tag) {
    auto* rectangle = new TAsRectangle(parent);
    rectangle->setObjectName(name);
    rectangle->SetFillColor(fill);
    rectangle->setProperty("tag", tag);
    return rectangle;
}

// A QLabel has no clicked signal, so the title bar's pictures act only because eventFilter
// compares the watched object with their pointers. A new picture needs a branch there as well.
QLabel* NewPicture(QWidget* parent, const QString& name, const QPixmap& pixmap) {
    auto* picture = new QLabel(parent);
    picture->setObjectName(name);
    picture->setPixmap(pixmap);
    picture->setFixedSize(pixmap.size());
    picture->setCursor(Qt::PointingHandCursor);
    return picture;
}

QPushButton* NewButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setMinimumHeight(44);
    return button;
}

QLabel* NewCaption(QWidget* parent, const QString& name, const QString& text, int pointSize) {
    auto* caption = new QLabel(text, parent);
    caption->setObjectName(name);
    // Kept white on the banner whatever the theme: tag 1.
    caption->setProperty("tag", 1);
    // The getter gives the current palette, so a changed copy has to be set back; the font below
    // follows the same pattern.
    QPalette palette = caption->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    caption->setPalette(palette);
    QFont font = caption->font();
    font.setPointSize(pointSize);
    font.setBold(true);
    caption->setFont(font);
    auto* shadow = new QGraphicsDropShadowEffect(caption);
    shadow->setBlurRadius(6);
    shadow->setOffset(1, 1);
    shadow->setColor(QColor(0, 0, 0, 160));
    // The label takes ownership of the effect. An effect belongs to one widget, so each caption
    // needs its own.
    caption->setGraphicsEffect(shadow);
    return caption;
}
} // namespace

// Delegates to the constructor below with the BlueZ manager and the store at the user's database
// path, which is worked out from the folders in the settings. The store gets StoreMessage as its
// way to report.
TMainForm::TMainForm(QWidget* parent)
    : TMainForm(std::make_shared<TBluezBluetoothManager>(),
                std::make_unique<TDatabaseModule>(
                    TDatabaseModule::UserDatabasePath(AppSettings().Folders()), StoreMessage),
                parent) {}

TMainForm::TMainForm(std::shared_ptr<TBluetoothManager> bluetooth,
                     std::unique_ptr<TDatabaseModule> store, QWidget* parent)
    : QWidget(parent), FBluetooth(std::move(bluetooth)), FStore(std::move(store)) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Stikora"));
    // Qt holds back the resize event of a hidden widget until it is shown. That matters here,
    // because resizeEvent calls PlaceDrawer, which uses drawer parts that do not exist yet.
    resize(420, 760);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    rectTopStrip = NewRectangle(this, QStringLiteral("rectTopStrip"), ThemeParam().color, 0);
    rectTopStrip->setFixedHeight(kStripHeight);
    layout->addWidget(rectTopStrip);
    CreateTitleBar(this);
    layout->addWidget(rectTitleBar);
    CreateContent(this);
    // The only stretching row. The strips and title bar take 8 + 48 + 8 = 64 pixels, so at the
    // initial height of 760 the content gets 696.
    layout->addWidget(sbContent, 1);
    rectBottomStrip = NewRectangle(this, QStringLiteral("rectBottomStrip"), ThemeParam().color, 0);
    rectBottomStrip->setFixedHeight(kStripHeight);
    layout->addWidget(rectBottomStrip);
    // Comes last: it installs the event filter, which reads the list and the title bar pictures,
    // and it raises the drawer above the widgets created before it.
    CreateDrawer();
}

TMainForm::~TMainForm() {
    // The application outlives this window. Taking the filter off here stops events from reaching
    // eventFilter while the members are being destroyed.
    qApp->removeEventFilter(this);
}

const QList<QPixmap>& TMainForm::OtherImages() const {
    return MainFormOtherImages();
}

void TMainForm::CreateTitleBar(QWidget* parent) {
    rectTitleBar = NewRectangle(parent, QStringLiteral("rectTitleBar"), ThemeParam().color, 0);
    rectTitleBar->setFixedHeight(kTitleBarHeight);
    auto* row = new QHBoxLayout(rectTitleBar);
    row->setContentsMargins(4, 0, 4, 0);
    imgMenu =
        NewPicture(rectTitleBar, QStringLiteral("imgMenu"), TitleBarImage(TTitleImage::tiMenu));
    lblTitle = new QLabel(QStringLiteral("Stikora"), rectTitleBar);
    lblTitle->setObjectName(QStringLiteral("lblAppTitle"));
    // The title keeps its own size; ApplyTheme picks white or black for the bar.
    lblTitle->setProperty("tag", 1);
    QFont font = lblTitle->font();
    font.setPointSize(kTitleFontSize);
    lblTitle->setFont(font);
    QPalette palette = lblTitle->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    lblTitle->setPalette(palette);
    imgSync =
        NewPicture(rectTitleBar, QStringLiteral("imgSync"), TitleBarImage(TTitleImage::tiSync));
    imgClose =
        NewPicture(rectTitleBar, QStringLiteral("imgClose"), TitleBarImage(TTitleImage::tiClose));
    row->addWidget(imgMenu);
    // The stretch gives the title the spare width, which keeps the sync and close pictures at the
    // right edge.
    row->addWidget(lblTitle, 1);
    row->addWidget(imgSync);
    row->addWidget(imgClose);
}

QWidget* TMainForm::CreatePanel(QWidget* parent, const QString& name, const QString& header,
                                QWidget* body) {
    // A plain panel: its header takes the theme's text colour, readable in both looks.
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(header, panel);
    // The header is both the visible text and part of the object name: "Printer" gives
    // "lblPrinter". Rewording a header therefore renames its label too.
    title->setObjectName(QStringLiteral("lbl") + header);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    column->addWidget(title);
    // The callers create the body without a parent; from here on the panel owns it.
    body->setParent(panel);
    column->addWidget(body, 1);
    return panel;
}

void TMainForm::CreateContent(QWidget* parent) {
    sbContent = new QScrollArea(parent);
    sbContent->setObjectName(QStringLiteral("sbContent"));
    // Lets the content grow with the viewport, so the template panel's stretch takes effect. When
    // the window is too low for the minimum heights, the area scrolls instead.
    sbContent->setWidgetResizable(true);
    sbContent->setFrameShape(QFrame::NoFrame);
    auto* inside = new QWidget;
    inside->setObjectName(QStringLiteral("lytContent"));
    auto* column = new QVBoxLayout(inside);
    column->setContentsMargins(5, 5, 5, 5);
    column->setSpacing(5);

    cmbPrinter = new QComboBox;
    cmbPrinter->setObjectName(QStringLiteral("cmbPrinter"));
    cmbPrinter->setMinimumHeight(40);
    // This signal also fires when code changes the index, not only when the operator does, so
    // filling or clearing the box can reach PrinterChosen unless signals are blocked.
    connect(cmbPrinter, &QComboBox::currentIndexChanged, this, &TMainForm::PrinterChosen);
    column->addWidget(
        CreatePanel(inside, QStringLiteral("rectPrinter"), QStringLiteral("Printer"), cmbPrinter));

    lvTemplates = new QListWidget;
    lvTemplates->setObjectName(QStringLiteral("lvTemplates"));
    lvTemplates->setIconSize(QSize(48, 48));
    lvTemplates->setSelectionMode(QAbstractItemView::SingleSelection);
    lvTemplates->setMinimumHeight(240);
    // Activation is a double tap, or Enter on the current entry.
    connect(lvTemplates, &QListWidget::itemActivated, this, &TMainForm::ShowItemMenu);
    column->addWidget(CreatePanel(inside, QStringLiteral("rectTemplates"),
                                  QStringLiteral("Templates"), lvTemplates),
                      1);

    rectToolStrip = NewRectangle(inside, QStringLiteral("rectToolStrip"), ThemeParam().color, 0);
    auto* tools = new QHBoxLayout(rectToolStrip);
    tools->setContentsMargins(5, 5, 5, 5);
    btnNewTemplate =
        NewButton(rectToolStrip, QStringLiteral("btnNewTemplate"), QStringLiteral("New Template"));
    // The picture is found by its position in the list, so the order of the images must keep
    // matching the index constants.
    btnNewTemplate->setIcon(QIcon(OtherImages().at(miNewTemplate)));
    connect(btnNewTemplate, &QPushButton::clicked, this, &TMainForm::NewTemplateDialog);
    tools->addWidget(btnNewTemplate);
    column->addWidget(rectToolStrip);
    // Hands the content over to the scroll area, which owns it from now on. Qt wants the layout in
    // place before this call, so it stays at the end.
    sbContent->setWidget(inside);
}

void TMainForm::CreateDrawer() {
    // The window watches the mouse on its way to every widget: a swipe that starts within
    // the edge strip opens the drawer (a widget of its own there would cover the menu image
    // and the list's left part), the title bar's pictures are pressed, the list is pulled.
    qApp->installEventFilter(this);

    // Tag 1: the shade keeps its see-through black.
    rectDrawerShade = NewRectangle(this, QStringLiteral("rectDrawerShade"), 0xFF000000, 1);
    rectDrawerShade->SetFillOpacity(0.4);
    rectDrawerShade->hide();
    connect(rectDrawerShade, &TAsRectangle::Clicked, this, &TMainForm::CloseDrawer);

    rectDrawer = NewRectangle(this, QStringLiteral("rectDrawer"), kWhite, 2);
    rectDrawer->hide();
    auto* column = new QVBoxLayout(rectDrawer);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(6);

    auto* banner = new QLabel(rectDrawer);
    banner->setObjectName(QStringLiteral("imgDrawerBanner"));
    // The banner is a photograph-like picture: kept as drawn.
    banner->setProperty("tag", 1);
    // Drawn at 260 by 150, the drawer's full width, because the column around it has no side
    // margins. The banner's own layout puts the profile picture and captions on top.
    banner->setPixmap(DrawerBanner(QSize(kDrawerWidth, kBannerHeight)));
    banner->setFixedHeight(kBannerHeight);
    auto* bannerColumn = new QVBoxLayout(banner);
    bannerColumn->setContentsMargins(14, 14, 14, 10);
    auto* profile = new QLabel(banner);
    profile->setObjectName(QStringLiteral("imgProfile"));
    profile->setProperty("tag", 1);
    profile->setPixmap(TitleBarImage(TTitleImage::tiProfile));
    bannerColumn->addWidget(profile);
    bannerColumn->addStretch(1);
    bannerColumn->addWidget(
        NewCaption(banner, QStringLiteral("lblDrawerCaption"), QStringLiteral("Stikora"), 14));
    bannerColumn->addWidget(NewCaption(banner, QStringLiteral("lblDrawerSubCaption"),
                                       QStringLiteral("Labels for every shelf"), 9));
    column->addWidget(banner);

    btnSettings = NewButton(rectDrawer, QStringLiteral("btnSettings"), QStringLiteral("Settings"));
    btnGetTemplates =
        NewButton(rectDrawer, QStringLiteral("btnGetTemplates"), QStringLiteral("Get Templates"));
    btnPutTemplates = NewButton(rectDrawer, QStringLiteral("btnPutTemplates"),
                                QStringLiteral("Publish Templates"));
    Button1 = NewButton(rectDrawer, QStringLiteral("Button1"), QStringLiteral("Feed Test"));
    btnUpdate = NewButton(rectDrawer, QStringLiteral("btnUpdate"), QStringLiteral("Version"));
    // Both buttons stay hidden but are created, placed and connected like the others, so showing
    // them is enough to bring them into use.
    btnGetTemplates->hide();
    Button1->hide();
    for (QPushButton* button : {btnSettings, btnGetTemplates, btnPutTemplates}) {
        column->addWidget(button);
        button->setParent(rectDrawer);
    }
    column->addStretch(1);
    column->addWidget(Button1);
    column->addWidget(btnUpdate);
    for (QWidget* button : {btnSettings, btnGetTemplates, btnPutTemplates, Button1, btnUpdate})
        column->setAlignment(button, Qt::AlignHCenter);
    // 260 - 24 = 236 pixels, which leaves 12 on each side once the button is centred.
    for (QPushButton* button : {btnSettings, btnGetTemplates, btnPutTemplates, Button1, btnUpdate})
        button->setFixedWidth(kDrawerWidth - 24);

    connect(btnSettings, &QPushButton::clicked, this, &TMainForm::ShowSettings);
    // The drawer is closed before the action starts, so neither it nor its shade stays over the
    // window meanwhile.
    connect(btnPutTemplates, &QPushButton::clicked, this, [this] {
        CloseDrawer();
        PutTemplates();
    });
    connect(btnGetTemplates, &QPushButton::clicked, this, [this] {
        CloseDrawer();
        GetTemplates();
    });
    connect(btnUpdate, &QPushButton::clicked, this, &TMainForm::DownloadVersion);
    connect(Button1, &QPushButton::clicked, this,
            [this] { CallShowingErrors([this] { FeedTest(); }); });
    QPushButton* history =
        NewButton(rectDrawer, QStringLiteral("btnPrintHistory"), QStringLiteral("Print History"));
    history->setFixedWidth(kDrawerWidth - 24);
    // Inserted by the position of its neighbour rather than by a fixed index, so it stays right
    // below the publish button if the column changes. The share button below is placed after this
    // one in the same way.
    column->insertWidget(column->indexOf(btnPutTemplates) + 1, history, 0, Qt::AlignHCenter);
    connect(history, &QPushButton::clicked, this, [this] {
        CloseDrawer();
        CallShowingErrors([this] { TPrintHistory::Of(*this).Open(); });
    });
    QPushButton* share =
        NewButton(rectDrawer, QStringLiteral("btnSharePrinters"), QStringLiteral("Share printers"));
    share->setFixedWidth(kDrawerWidth - 24);
    column->insertWidget(column->indexOf(history) + 1, share, 0, Qt::AlignHCenter);
    connect(share, &QPushButton::clicked, this, [this] {
        CloseDrawer();
        CallShowingErrors([this] { TSharePrinters::Of(*this).Open(); });
    });
    PlaceDrawer();
}

// Fits the shade to the whole window and the drawer to its full height. Both are outside the
// layout, so nothing else does this when the window changes size.
void TMainForm::PlaceDrawer() {
    rectDrawerShade->setGeometry(rect());
    rectDrawer->resize(kDrawerWidth, height());
    // Only a hidden drawer is parked beyond the left edge; an open one keeps its place while the
    // window is resized.
    if (!rectDrawer->isVisible())
        rectDrawer->move(-kDrawerWidth, 0);
    // The order counts: the shade goes above the content first, then the drawer above the shade.
    // The other way round, the shade would cover the drawer and take its taps.
    rectDrawerShade->raise();
    rectDrawer->raise();
}

void TMainForm::OpenDrawer() {
    PlaceDrawer();
    rectDrawerShade->show();
    rectDrawer->show();
    rectDrawerShade->raise();
    rectDrawer->raise();
    // The drawer is the animation's parent and the animation deletes itself when it stops, so no
    // pointer to it is kept. It moves the drawer from x = -260 to 0 in 150 ms.
    auto* slide = new QPropertyAnimation(rectDrawer, "pos", rectDrawer);
    slide->setDuration(kDrawerSlideMs);
    slide->setStartValue(QPoint(-kDrawerWidth, 0));
    slide->setEndValue(QPoint(0, 0));
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

// Closes at once, without a slide. It may be called when the drawer is already closed.
void TMainForm::CloseDrawer() {
    rectDrawerShade->hide();
    rectDrawer->hide();
    rectDrawer->move(-kDrawerWidth, 0);
}

void TMainForm::NotAvailableYet(const QString& what) {
    TAsDialog::ShowMessage(what + QStringLiteral(" is not available yet"));
}

void TMainForm::ShowSettings() {
    CloseDrawer();
    // The answer may come after this window is gone. The guarded pointer turns null then, and the
    // callback does nothing.
    QPointer<TMainForm> self(this);
    AppSettings().Show([self](bool accepted) {
        if (!accepted || !self)
            return;
        // The dialogs and the theme each hold their own copy of the colour, so both are updated,
        // and before ApplyTheme reads the theme.
        TAsDialog::Color = AppSettings().ThemeColor();
        ThemeParam().color = AppSettings().ThemeColor();
        ThemeParam().FontSize = AppSettings().FontSize();
        // The dialogs' titles follow the new colour in the dark look too.
        if (ThemeParam().DarkTheme)
            TAsDialog::StyleBook = ThemeParam().DarkStyle = DarkStyleBook(ThemeParam().color);
        // New colours and sizes, not a new window state: a window the operator made smaller
        // stays as it is.
        const Qt::WindowStates state = self->windowState();
        // State and geometry are read before ApplyTheme runs and put back afterwards. The geometry
        // is restored only for a normal window, since a maximised or full-screen one gets its size
        // from its state.
        const QRect geometry = self->geometry();
        ApplyTheme(self, ThemeParam());
        // Printers added or removed in the settings are offered at once.
        self->LoadPrinters();
        self->setWindowState(state);
        if (!(state & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            self->setGeometry(geometry);
    });
}

void TMainForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored. The set-up below then does not run again.
    if (event->spontaneous())
        return;
    TAsDialog::ApplicationWindow = this;
    ApplyTheme(this, ThemeParam());
    if (!FBluetoothEnabled) {
        // Set before the call, so access is requested at most once per window, however often it is
        // shown.
        FBluetoothEnabled = true;
        FBluetooth->EnableAccess();
    }
    // A store that cannot be opened leaves both lists empty; it reports the cause itself.
    try {
        // Opened first on purpose: if this throws, neither list has been touched yet. A failure in
        // one of the two loads can leave a list partly filled, which is why the handler clears
        // both.
        FStore->TemplatesTable();
        LoadTemplates();
        LoadPrinters();
    } catch (const std::exception&) {
        lvTemplates->clear();
        cmbPrinter->clear();
    }
    // Outside the try block, so it runs even when the store could not be opened.
    OfferUnfinishedJobs();
    btnUpdate->hide();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // Quits only if the close was accepted. The close picture comes this way too, through close().
    if (event->isAccepted())
        QCoreApplication::quit();
}

void TMainForm::keyPressEvent(QKeyEvent* event) {
    // The same refresh as the sync picture and the list's pull. Other keys go on to the base
    // class.
    if (event->key() == Qt::Key_F5) {
        RefreshAll();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceDrawer();
}

bool TMainForm::PullToRefresh(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseButtonPress) {
        // Only a list already showing its first entry can be pulled.
        const QScrollBar* scroll = lvTemplates->verticalScrollBar();
        // Every press drops the old start first, so a press with another button, or on a scrolled
        // list, cannot leave a stale one behind.
        FPullFrom.reset();
        if (mouse->button() == Qt::LeftButton && scroll->value() == scroll->minimum())
            FPullFrom = mouse->position().toPoint();
        return false;
    }
    if (type == QEvent::MouseMove)
        // Moving down from the top keeps the list where it is while it is pulled.
        return FPullFrom && mouse->position().y() > FPullFrom->y();
    if (!FPullFrom || mouse->button() != Qt::LeftButton)
        return false;
    // A pull counts when it goes down at least 80 pixels and no further sideways than down. From
    // (50, 20) to (80, 100) it moved (30, 80) and refreshes; to (140, 100) it moved (90, 80) and
    // does not.
    const QPoint moved = mouse->position().toPoint() - *FPullFrom;
    // Forgotten before RefreshAll runs, so events handled during the refresh find no pull pending.
    FPullFrom.reset();
    // The list still sees the release, so it ends its own press.
    if (moved.y() >= kPullDistance && std::abs(moved.x()) <= moved.y())
        RefreshAll();
    return false;
}

bool TMainForm::EdgeSwipe(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return false;
    // The application filter also sees mouse events sent to objects that are not widgets, such as
    // the native window object; the cast leaves those out.
    auto* widget = qobject_cast<QWidget*>(watched);
    // Being in this window also guarantees that the parent walk below ends at this window and not
    // at null.
    if (!widget || widget->window() != this || rectDrawer->isVisible())
        return false;
    // A dialog over the window keeps its own edge.
    for (QWidget* inside = widget; inside != this; inside = inside->parentWidget())
        if (qobject_cast<TInternalAsDialogForm*>(inside))
            return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // The event's own position is relative to whichever widget is under the mouse, so the global
    // one is mapped to the window. An ignored press passes here again for each parent, and this
    // way it yields the same point.
    const QPoint at = mapFromGlobal(mouse->globalPosition().toPoint());
    if (type == QEvent::MouseButtonPress) {
        FEdgePressAt.reset();
        // With a press at (10, 300), a move to x = 25 is 15 pixels and not enough. At x = 26 it is
        // 16, and the drawer opens if the finger has drifted less than 16 pixels up or down.
        if (mouse->button() == Qt::LeftButton && at.x() >= 0 && at.x() < kDrawerEdgeWidth)
            FEdgePressAt = at;
    } else if (type == QEvent::MouseButtonRelease) {
        FEdgePressAt.reset();
    } else if (FEdgePressAt && (mouse->buttons() & Qt::LeftButton) &&
               at.x() - FEdgePressAt->x() > kDrawerEdgeWidth / 2 &&
               at.x() - FEdgePressAt->x() > std::abs(at.y() - FEdgePressAt->y())) {
        // Cleared first, so the later moves of the same drag cannot open the drawer again.
        FEdgePressAt.reset();
        OpenDrawer();
        return true;
    }
    return false;
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    // Every event of the application passes here (see CreateDrawer): only the mouse is
    // looked at.
    const QEvent::Type type = event->type();
    // This runs for every event in the application, so everything but these three mouse types
    // leaves before any other work.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    // Asked before the list, so a swipe that starts on the list's left part can still open the
    // drawer.
    if (EdgeSwipe(watched, event))
        return true;
    // A list view gets its mouse events on its viewport, not on itself. This stands before the
    // release check because a pull needs presses and moves too.
    if (watched == lvTemplates->viewport())
        return PullToRefresh(event);
    if (type != QEvent::MouseButtonRelease ||
        static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return QWidget::eventFilter(watched, event);
    if (watched == imgMenu)
        OpenDrawer();
    else if (watched == imgSync)
        RefreshAll();
    else if (watched == imgClose)
        close();
    else
        return QWidget::eventFilter(watched, event);
    // The release was used as a tap, so the picture itself does not get it.
    return true;
}

/*
 * Builds and runs the window that carries a dialog: a dim layer, a box with title, pages and
 * button bar, and the timers that show, move and delete it. The constructor makes all parts up
 * front with the pages hidden; setters then store the look and ApplyLook puts it onto the parts.
 * While shown inside a window, an application-wide event filter keeps keys and focus in the
 * topmost visible host. Taps on OK, Cancel and the dim layer, and the release of Back or Escape,
 * lead to CloseFromEvent and on to CloseDialog, which hides the host, lets the page and the
 * callbacks act, and runs the finishing step.
 */
#include "dialogs/as_dialog_form.h"
#include "dialogs/as_dialog_form_metrics.h"

#include "base/guarded_call.h"
#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_images.h"
#include "dialogs/as_dialog_page.h"
#include "dialogs/as_message_label.h"
#include "dialogs/as_rectangle.h"
#include "dialogs/controls/as_focus_mark.h"
#include "dialogs/invert_effect.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>

using namespace AsDialogMetrics;

namespace {
// Used for the box, its title and its button bar alike, so that their rounded corners lie on one
// another.
constexpr qreal kBoxRadius = 15;
// The size of a host without a window, and the stand-by size when there is no screen to measure.
constexpr int kDesignedWidth = 361;
constexpr int kDesignedHeight = 520;

// Makes a hidden, frameless and see-through scroll area with an empty content widget, named after
// the page: sbListView gets sbListViewContent. The content is not resized with the page, so
// whoever fills a page also sizes its content.
QScrollArea* NewPage(QWidget* owner, const QString& name) {
    auto* page = new QScrollArea(owner);
    page->setObjectName(name);
    page->setFrameShape(QFrame::NoFrame);
    // No tab stop of its own: the controls on it are.
    page->setFocusPolicy(Qt::NoFocus);
    page->setWidgetResizable(false);
    page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page->setAutoFillBackground(false);
    page->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setObjectName(name + QStringLiteral("Content"));
    page->setWidget(content);
    // setWidget turns the background on; the box's own fill shows through instead.
    content->setAutoFillBackground(false);
    page->hide();
    return page;
}

// The picture lets mouse events through, so a tap on it reaches the title bar beneath.
QLabel* NewPicture(QWidget* owner, const QString& name) {
    auto* picture = new QLabel(owner);
    picture->setObjectName(name);
    picture->setAlignment(Qt::AlignCenter);
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    picture->resize(34, 32);
    return picture;
}

// Sets both text roles, since labels paint with WindowText and entry widgets with Text. It starts
// from the widget's present palette, which keeps the other roles.
void SetTextColor(QWidget* widget, QRgb color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(color));
    palette.setColor(QPalette::Text, QColor::fromRgba(color));
    widget->setPalette(palette);
}
} // namespace

// With a window the host is a child that covers it and follows its resizing through the event
// filter; without one it is a translucent tool window of its own.
TInternalAsDialogForm::TInternalAsDialogForm(QWidget* window) : QWidget(window), FWindow(window) {
    setObjectName(QStringLiteral("TInternalAsDialogForm"));
    setWindowTitle(QStringLiteral("Dialog"));
    if (window) {
        setGeometry(window->rect());
        window->installEventFilter(this);
    } else {
        setWindowFlags(Qt::Tool);
        setAttribute(Qt::WA_TranslucentBackground);
        resize(kDesignedWidth, kDesignedHeight);
    }
    // An explicit hide: otherwise a child made before its window is first shown would appear along
    // with that window.
    hide();
    CreateParts();
    // Installed on the application, as keys and focus must be caught on widgets outside the host
    // too. It comes after CreateParts because eventFilter works with the parts.
    qApp->installEventFilter(this);
}

TInternalAsDialogForm::~TInternalAsDialogForm() {
    try {
        // The page goes first, while the host's widgets still exist; these are destroyed
        // afterwards by the QWidget destructor. A host without a page deletes a null pointer,
        // which does nothing.
        delete FPage;
    } catch (...) {
        // Nothing raised while tearing down may escape a destructor.
    }
}

// Siblings made later lie above earlier ones, so the order here is also the stacking order: dim
// layer, then box, and inside the box the title, the pages and the button bar. It shapes the focus
// chain as well, which TabStops walks.
void TInternalAsDialogForm::CreateParts() {
    rectBackground = new TAsRectangle(this);
    rectBackground->setObjectName(QStringLiteral("rectBackground"));
    rectBackground->SetFillColor(kBlack);
    // Lets the covered window show through; ApplyLook raises this to 1 for full screen.
    rectBackground->SetFillOpacity(0.7);
    rectBackground->setGeometry(rect());
    connect(rectBackground, &TAsRectangle::Clicked, this,
            &TInternalAsDialogForm::BackgroundClicked);

    // The focus sink sits under the dim layer: focusable, never seen.
    btnFocus = new QPushButton(this);
    btnFocus->setObjectName(QStringLiteral("btnFocus"));
    btnFocus->setGeometry(0, 0, 1, 1);
    btnFocus->setFlat(true);
    btnFocus->lower();

    rectMessageBox = new TAsRectangle(this);
    rectMessageBox->setObjectName(QStringLiteral("rectMessageBox"));
    rectMessageBox->SetFillColor(kWhite);
    // Lets eventFilter run ArrangeBox whenever the box changes size.
    rectMessageBox->installEventFilter(this);
    MessageBoxShadow = new QGraphicsDropShadowEffect(rectMessageBox);
    MessageBoxShadow->setObjectName(QStringLiteral("MessageBoxShadow"));
    // A shadow 3 away at 45 degrees: 3 times 0.7071 gives about 2.12 in each direction. The blur
    // radius comes to 6 and the alpha to 153.
    MessageBoxShadow->setOffset(3 * M_SQRT1_2, 3 * M_SQRT1_2);
    MessageBoxShadow->setBlurRadius(0.3 * 20);
    MessageBoxShadow->setColor(QColor(0, 0, 0, int(0.6 * 255)));
    // Off until showEvent or a window activation copies FShadows into it.
    MessageBoxShadow->setEnabled(false);
    rectMessageBox->setGraphicsEffect(MessageBoxShadow);

    rectTitle = new TAsRectangle(rectMessageBox);
    rectTitle->setObjectName(QStringLiteral("rectTitle"));
    rectTitle->SetCorners(TAsRectangle::TopCorners);
    rectTitle->resize(kDesignedWidth, kTitleHeight);
    connect(rectTitle, &TAsRectangle::Clicked, this, &TInternalAsDialogForm::TitleClicked);
    TitleShadow = new QGraphicsDropShadowEffect(rectTitle);
    TitleShadow->setObjectName(QStringLiteral("TitleShadow"));
    // A distance of 1 at 45 degrees, about 0.71 each way, with an alpha of 76.
    TitleShadow->setOffset(M_SQRT1_2, M_SQRT1_2);
    TitleShadow->setBlurRadius(0.3 * 20);
    TitleShadow->setColor(QColor(0, 0, 0, int(0.3 * 255)));
    TitleShadow->setEnabled(false);
    rectTitle->setGraphicsEffect(TitleShadow);
    lblTitle = new QLabel(rectTitle);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    // Titles carry record texts: shown as they are, never read as markup.
    lblTitle->setTextFormat(Qt::PlainText);
    lblTitle->setAlignment(Qt::AlignCenter);
    lblTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    imgIcon = NewPicture(rectTitle, QStringLiteral("imgIcon"));
    imgAdd = NewPicture(rectTitle, QStringLiteral("imgAdd"));
    imgShare = NewPicture(rectTitle, QStringLiteral("imgShare"));
    // Each picture gets its own effect, because a graphics effect belongs to a single widget.
    // ApplyLook switches them on when the title text is black.
    for (QLabel* picture : {imgAdd, imgShare}) {
        auto* invert = new TInvertEffect(picture);
        invert->setObjectName(picture == imgAdd ? QStringLiteral("invertAdd")
                                                : QStringLiteral("invertShare"));
        invert->setEnabled(false);
        picture->setGraphicsEffect(invert);
    }
    pbLoadProgress = new QProgressBar(rectTitle);
    pbLoadProgress->setObjectName(QStringLiteral("pbLoadProgress"));
    pbLoadProgress->setTextVisible(false);
    pbLoadProgress->hide();

    sbMessage = NewPage(rectMessageBox, QStringLiteral("sbMessage"));
    lblMessage = new TAsMessageLabel;
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    // The label replaces the content NewPage made. takeWidget hands that content back to the
    // caller, so it has to be deleted here.
    delete sbMessage->takeWidget();
    sbMessage->setWidget(lblMessage);
    // Needed again, because setWidget has just turned the label's background on.
    lblMessage->setAutoFillBackground(false);
    // A message longer than the box can be scrolled; the other pages keep the bar NewPage switched
    // off.
    sbMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    sbInputControls = NewPage(rectMessageBox, QStringLiteral("sbInputControls"));
    sbListView = NewPage(rectMessageBox, QStringLiteral("sbListView"));
    lvData = new QListWidget(sbListView->widget());
    lvData->setObjectName(QStringLiteral("lvData"));
    txtSearchData = new QLineEdit(sbListView->widget());
    txtSearchData->setObjectName(QStringLiteral("txtSearchData"));
    btnBackDir = new TAsButton(sbListView->widget());
    btnBackDir->setObjectName(QStringLiteral("btnBackDir"));
    sbColorPicker = NewPage(rectMessageBox, QStringLiteral("sbColorPicker"));
    pnlColors = new QWidget(sbColorPicker->widget());
    pnlColors->setObjectName(QStringLiteral("pnlColors"));
    bxColor = new QWidget(sbColorPicker->widget());
    bxColor->setObjectName(QStringLiteral("bxColor"));
    pnlAdvancedSearch = new QWidget(rectMessageBox);
    pnlAdvancedSearch->setObjectName(QStringLiteral("pnlAdvancedSearch"));
    // This panel sits directly on the box and not in a page, so it has to be hidden by hand.
    pnlAdvancedSearch->hide();
    sbAdvancedSearch = NewPage(rectMessageBox, QStringLiteral("sbAdvancedSearch"));
    sbDrawBoard = NewPage(rectMessageBox, QStringLiteral("sbDrawBoard"));
    pbArea = new QWidget(sbDrawBoard->widget());
    pbArea->setObjectName(QStringLiteral("pbArea"));

    rectButtons = new TAsRectangle(rectMessageBox);
    rectButtons->setObjectName(QStringLiteral("rectButtons"));
    rectButtons->SetFillColor(kWhite);
    rectButtons->SetCorners(TAsRectangle::BottomCorners);
    rectButtons->resize(kDesignedWidth, kButtonBarHeight);
    btnOK = new TAsButton(rectButtons);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new TAsButton(rectButtons);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (TAsButton* button : {btnOK, btnCancel}) {
        // Reached by Tab, where Enter or Space presses them; a tap leaves the focus
        // where it was.
        button->setFocusPolicy(Qt::TabFocus);
        button->resize(button->width(), kButtonHeight);
    }
    // Whatever holds the keyboard focus in the box is seen to hold it, whatever the style.
    KeepFocusMarked(rectMessageBox);
    connect(btnOK, &TAsButton::Clicked, this, &TInternalAsDialogForm::OkClicked);
    connect(btnCancel, &TAsButton::Clicked, this, &TInternalAsDialogForm::CancelClicked);

    auto* indicator = new QProgressBar(rectMessageBox);
    // An empty range makes the bar a busy indicator without a percentage.
    indicator->setRange(0, 0);
    indicator->setTextVisible(false);
    indicator->resize(120, 12);
    aniLoadAnimation = indicator;
    aniLoadAnimation->setObjectName(QStringLiteral("aniLoadAnimation"));
    aniLoadAnimation->hide();

    // Animates the host's BoxY property by name, so renaming the property would stop the movement
    // without a compile error.
    animPosition = new QPropertyAnimation(this, "BoxY", this);
    animPosition->setObjectName(QStringLiteral("animPosition"));
    animPosition->setDuration(100);

    // The timers repeat until stopped, so a step meant to happen once has to stop its timer
    // itself. The intervals of tmrSelfDestruct and tmrShow are just starting values:
    // StartSelfDestruction and ShowAfter set their own.
    auto newTimer = [this](const QString& name, int interval) {
        auto* timer = new QTimer(this);
        timer->setObjectName(name);
        timer->setInterval(interval);
        return timer;
    };
    tmrSelfDestruct = newTimer(QStringLiteral("tmrSelfDestruct"), 500);
    tmrShow = newTimer(QStringLiteral("tmrShow"), 100);
    tmrReposition = newTimer(QStringLiteral("tmrReposition"), 200);
    connect(tmrSelfDestruct, &QTimer::timeout, this, &TInternalAsDialogForm::SelfDestruct);
    connect(tmrShow, &QTimer::timeout, this, [this] {
        tmrShow->stop();
        ShowHost();
    });
    connect(tmrReposition, &QTimer::timeout, this, &TInternalAsDialogForm::Reposition);

    DetailImages = AsDetailImages();
    OtherImages = AsOtherImages();

    // The input method is shared by the whole application, so a hidden host ignores its signal.
    // The keyboard's top edge is turned into the host's own coordinates: with the host 40 below
    // the window's top, a keyboard at 500 is reported as 460.
    QInputMethod* inputMethod = QGuiApplication::inputMethod();
    connect(inputMethod, &QInputMethod::visibleChanged, this, [this, inputMethod] {
        if (!isVisible())
            return;
        if (inputMethod->isVisible()) {
            const QRectF keyboard = inputMethod->keyboardRectangle();
            VirtualKeyboardShown(mapFrom(window(), keyboard.topLeft().toPoint()).y());
        } else {
            VirtualKeyboardHidden();
        }
    });

    // Creation proper.
    FKeyboardY = -1;
    imgAdd->hide();
    imgShare->hide();
    ApplyLook();
    for (TAsRectangle* part : {rectMessageBox, rectTitle, rectButtons})
        part->SetRadius(kBoxRadius);
    ArrangeBox();
}

// A size of 0 or less keeps the application's font size.
QFont TInternalAsDialogForm::FormFont(bool bold) const {
    QFont font = QApplication::font();
    if (FFontSize > 0)
        font.setPointSize(FFontSize);
    font.setBold(bold);
    return font;
}

void TInternalAsDialogForm::SetDarkThemeColor(QRgb value) {
    FDarkThemeColor = value;
    ApplyLook();
}

// True turns the host into a popup of its own, filled with white. False just records the flag and
// does not undo an earlier true.
void TInternalAsDialogForm::SetTransparent(bool value) {
    FTransparent = value;
    if (!value)
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->size() : QSize(kDesignedWidth, kDesignedHeight);
    // The filter is removed while FWindow still points to the window. With FWindow null, ShowHost
    // takes its own-window path, and TakesInput and IsCovered answer false.
    if (FWindow) {
        FWindow->removeEventFilter(this);
        FWindow = nullptr;
    }
    // Changing the parent also hides a widget; ShowHost shows it later.
    setParent(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground, false);
    // Reaches past the right and bottom screen edges: a 1920 by 1080 screen gives 1925 by 1130.
    setGeometry(0, 0, size.width() + 5, size.height() + 50);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(kWhite));
    setPalette(palette);
    setAutoFillBackground(true);
}

void TInternalAsDialogForm::SetStyleBook(const QString& styleSheet) {
    setStyleSheet(styleSheet);
}

// Puts the stored settings onto the parts. It runs in the constructor with the defaults and again
// from setters, so it must stand being repeated.
void TInternalAsDialogForm::ApplyLook() {
    rectTitle->SetFillColor(FColor);
    btnOK->SetColor(FColor);
    btnCancel->SetColor(FColor);

    const QRgb titleColor = ContrastingColor(FColor);
    SetTextColor(lblTitle, titleColor);
    // The title's pictures are inverted exactly when its text is black, so that they change along
    // with the text.
    for (QLabel* picture : {imgAdd, imgShare})
        picture->graphicsEffect()->setEnabled(titleColor == kBlack);

    // dsMix makes OK solid and Cancel outlined; the other two styles treat both buttons alike.
    switch (FDialogStyle) {
    case TAsDialogStyle::dsStroke:
        btnOK->SetThemeStyle(TAsButtonStyle::bsStroke);
        btnCancel->SetThemeStyle(TAsButtonStyle::bsStroke);
        break;
    case TAsDialogStyle::dsSolid:
        btnOK->SetThemeStyle(TAsButtonStyle::bsSolid);
        btnCancel->SetThemeStyle(TAsButtonStyle::bsSolid);
        break;
    case TAsDialogStyle::dsMix:
        btnOK->SetThemeStyle(TAsButtonStyle::bsSolid);
        btnCancel->SetThemeStyle(TAsButtonStyle::bsStroke);
        break;
    }

    // An opaque background layer hides what lies beneath, so the host no longer needs to be
    // translucent.
    if (FFullScreen) {
        rectBackground->SetFillOpacity(1);
        setAttribute(Qt::WA_TranslucentBackground, false);
    }

    // Set first for the light look; the dark branch below replaces it with silver.
    SetTextColor(lblMessage, kBlack);
    if (FDarkTheme) {
        rectMessageBox->SetFillColor(FDarkThemeColor);
        rectButtons->SetFillColor(FDarkThemeColor);
        SetTextColor(lblMessage, kSilver);
        btnOK->SetBackColor(FDarkThemeColor);
        btnCancel->SetBackColor(FDarkThemeColor);
        // Entry fields on the dark box: a face a little lighter than the box, or the
        // silver (and, in search boxes, white) texts would sit on the platform's white.
        const QColor face = QColor::fromRgba(FDarkThemeColor).lighter(160);
        // The palette goes on each page's content, from which child widgets inherit it, including
        // those added later. Factor 160 multiplies the colour's brightness by 1.6, so a grey of 50
        // becomes 80, while pure black stays black.
        for (QScrollArea* page : {sbInputControls, sbAdvancedSearch, sbListView}) {
            QPalette palette = page->widget()->palette();
            for (QPalette::ColorRole role :
                 {QPalette::Base, QPalette::Button, QPalette::AlternateBase})
                palette.setColor(role, face);
            for (QPalette::ColorRole role :
                 {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
                palette.setColor(role, QColor::fromRgba(kSilver));
            page->widget()->setPalette(palette);
        }
    }

    btnOK->SetPressEffect(FPressEffect);
    btnCancel->SetPressEffect(FPressEffect);

    lblMessage->setFont(FormFont());
    lblTitle->setFont(FormFont(true));
    btnOK->SetTextFont(FormFont());
    btnCancel->SetTextFont(FormFont());

    // Without a picture the layer keeps its plain fill.
    if (!FBackground.isNull())
        rectBackground->SetFillBitmap(FBackground);
}

// Zero or a negative delay shows the host within this call; 250 shows it from the timer, about 250
// ms later.
void TInternalAsDialogForm::ShowAfter(int ShowAfterMilliseconds) {
    if (ShowAfterMilliseconds <= 0) {
        ShowHost();
        return;
    }
    tmrShow->setInterval(ShowAfterMilliseconds);
    tmrShow->start();
}

void TInternalAsDialogForm::ShowHost() {
    if (FWindow) {
        // The geometry is taken afresh, as the window may have another size than when the host was
        // made.
        setGeometry(FWindow->rect());
        // Raising also moves the host to the end of its window's child list, which is where
        // TakesInput looks for the topmost host.
        raise();
        show();
        QWidget* focused = QApplication::focusWidget();
        // Focus already inside the host is left alone, for instance on a field chosen before
        // showing; otherwise it is brought in from the window below.
        if (!focused || !isAncestorOf(focused))
            ReturnFocus();
    } else {
        show();
        raise();
        activateWindow();
        if (!focusWidget())
            ReturnFocus();
    }
}

// Forgets a key press noted before this showing, so that its release can't trigger anything on the
// page.
void TInternalAsDialogForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FKeyPressedOn = nullptr;
    FKeyPressEvent = nullptr;
    MessageBoxShadow->setEnabled(FShadows);
    TitleShadow->setEnabled(FShadows);
}

bool TInternalAsDialogForm::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        MessageBoxShadow->setEnabled(FShadows);
        TitleShadow->setEnabled(FShadows);
    }
    return QWidget::event(event);
}

// Sees the events of every widget in the application. Returning true swallows an event, which is
// done for keys and focus meant for the covered window and for the keys this host handles.
bool TInternalAsDialogForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == rectMessageBox && event->type() == QEvent::Resize) {
        ArrangeBox();
        return false;
    }
    if (watched == FWindow && event->type() == QEvent::Resize) {
        setGeometry(FWindow->rect());
        return false;
    }
    switch (event->type()) {
    case QEvent::FocusIn:
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            if (isAncestorOf(widget)) {
                // Remembered so that ReturnFocus can restore it after the focus has strayed.
                FLastFocus = widget;
            } else if (TakesInput() && IsCovered(widget)) {
                // Focus given to the covered window by other means than the keyboard:
                // it comes back, and the widget below never learns it had it.
                ReturnFocus();
                return true;
            }
        }
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod: {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Typing aimed at the covered window is dropped, and the focus comes back so that the next
        // key lands in the box.
        if (widget && TakesInput() && IsCovered(widget)) {
            ReturnFocus();
            return true;
        }
        break;
    }
    default:
        break;
    }
    // From here on just real key presses and releases count; shortcut and input method events
    // inside the box go their normal way.
    if (event->type() != QEvent::KeyRelease && event->type() != QEvent::KeyPress)
        return false;
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || !isVisible() || (target != this && !isAncestorOf(target)))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (event->type() == QEvent::KeyPress) {
        // The press is noted but passed on, so that the control still gets it.
        NoteKeyPress(key, target);
        // The release decides; the press of Back must not reach the window below.
        return key->key() == Qt::Key_Back || key->key() == Qt::Key_Escape;
    }
    // A held key sends repeated releases; the last one, when the key is really let go, is the one
    // that counts.
    if (key->isAutoRepeat())
        return false;
    return HandleKeyRelease(key->key());
}

// True for one host at a time in a window. With A shown and then B, the walk from the end meets B
// first, so A answers false until B is hidden. Hidden hosts are passed over.
bool TInternalAsDialogForm::TakesInput() const {
    if (!FWindow || !isVisible())
        return false;
    // Children are kept in stacking order: the last shown host is the topmost.
    const QObjectList& siblings = FWindow->children();
    for (auto it = siblings.crbegin(); it != siblings.crend(); ++it) {
        auto* host = qobject_cast<TInternalAsDialogForm*>(*it);
        if (host && host->isVisible())
            return host == this;
    }
    return false;
}

// Covered means the window itself or a widget in it outside this host, other hosts included.
// QWidget::isAncestorOf stops at window borders, so separate windows such as the popup list of a
// combo box don't count.
bool TInternalAsDialogForm::IsCovered(const QWidget* widget) const {
    return FWindow && widget != this && !isAncestorOf(widget) &&
           (widget == FWindow || FWindow->isAncestorOf(widget));
}

// A plain message, which has no page, puts the focus on OK so that the keyboard can press it. With
// a page, or with OK hidden, the unseen sink takes it.
QWidget* TInternalAsDialogForm::DefaultFocus() const {
    return !FPage && btnOK->isVisible() ? static_cast<QWidget*>(btnOK) : btnFocus;
}

void TInternalAsDialogForm::ReturnFocus() {
    QWidget* target = DefaultFocus();
    // The last focused control is used just while it can still take focus: visible, enabled and
    // inside this host.
    if (FLastFocus && FLastFocus->isVisible() && FLastFocus->isEnabled() &&
        isAncestorOf(FLastFocus))
        target = FLastFocus;
    target->setFocus(Qt::OtherFocusReason);
}

// A widget with a focus proxy is left out because focusing it would focus the proxy, which is a
// stop of its own. The sink is left out since nothing on screen would show the focus there.
bool TInternalAsDialogForm::IsTabStop(const QWidget* widget) const {
    return widget != btnFocus && isAncestorOf(widget) &&
           (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy() &&
           widget->isVisible() && widget->isEnabled();
}

// The focus chain is the whole window's: it is walked once round and only this host's
// controls are taken. The button bar was made before any page's controls, so it is put
// last by hand.
QList<QWidget*> TInternalAsDialogForm::TabStops() const {
    QList<QWidget*> controls;
    // The chain is a ring, so the walk ends on coming back to the sink it started from.
    for (QWidget* widget = btnFocus->nextInFocusChain(); widget && widget != btnFocus;
         widget = widget->nextInFocusChain())
        if (IsTabStop(widget) && !rectButtons->isAncestorOf(widget))
            controls << widget;
    for (TAsButton* button : {btnOK, btnCancel})
        if (IsTabStop(button))
            controls << button;
    return controls;
}

// Tab and Backtab go round the shown box only.
bool TInternalAsDialogForm::focusNextPrevChild(bool next) {
    if (!isVisible())
        return QWidget::focusNextPrevChild(next);
    const QList<QWidget*> stops = TabStops();
    // True tells Qt the move is done; otherwise it would look for the next control in the covered
    // window.
    if (stops.isEmpty()) {
        // Nothing to go to: the focus stays in the box.
        if (!isAncestorOf(QApplication::focusWidget()))
            ReturnFocus();
        return true;
    }
    const qsizetype count = stops.size();
    qsizetype at = stops.indexOf(QApplication::focusWidget());
    // From the sink (or anywhere else): the first stop forwards, the last backwards.
    if (at < 0)
        at = next ? -1 : count;
    // Adding count keeps the remainder from going negative. With three stops, Tab from the last
    // gives (2 + 1 + 3) % 3 = 0 and Backtab from the first (0 - 1 + 3) % 3 = 2; from the sink, -1
    // leads to 0 forwards and 3 leads to 2 backwards.
    stops.at((at + (next ? 1 : -1) + count) % count)
        ->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// Records where Enter, Return or Delete went down, for HandleKeyRelease to act on. Repeats are
// ignored, so a held key keeps its first control.
void TInternalAsDialogForm::NoteKeyPress(const QKeyEvent* key, QWidget* target) {
    const int code = key->key();
    if (key->isAutoRepeat() ||
        (code != Qt::Key_Return && code != Qt::Key_Enter && code != Qt::Key_Delete))
        return;
    // A key the control ignores goes on to its parents: the control it went down on is
    // the one kept.
    if (key == FKeyPressEvent && FKeyPressedOn && target->isAncestorOf(FKeyPressedOn))
        return;
    FKeyPressEvent = key;
    FKeyPressedOn = target;
}

bool TInternalAsDialogForm::HandleKeyRelease(int key) {
    switch (key) {
    case Qt::Key_Back:
    case Qt::Key_Escape: // Back on a platform without a Back key
        // With the keyboard open, Back just moves the focus to the sink, which takes no text; with
        // it closed, Back cancels the dialog.
        if (FKeyboardY != -1)
            btnFocus->setFocus();
        else
            CloseFromEvent(mrCancel);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Delete: {
        // Taken and cleared before the page is called, so that one press gives one action even if
        // the page opens another dialog. A release without a noted press does nothing but is still
        // swallowed.
        QWidget* pressedOn = FKeyPressedOn;
        FKeyPressedOn = nullptr;
        FKeyPressEvent = nullptr;
        if (FPage && pressedOn) {
            if (key == Qt::Key_Delete)
                FPage->DeleteReleased(pressedOn);
            else
                FPage->EnterReleased(pressedOn);
        }
        return true;
    }
    default:
        return false;
    }
}

// Closing from a tap, a key or a button goes through here, so that an error from CloseDialog is
// shown in a dialog of its own instead of passing through Qt's event loop.
void TInternalAsDialogForm::CloseFromEvent(TModalResult ModalResult) {
    CallShowingErrors([&] { CloseDialog(ModalResult); });
}

// Takes the same way as a tap on OK, so the page can refuse here too.
void TInternalAsDialogForm::PressOk() {
    OkClicked();
}

void TInternalAsDialogForm::OkClicked() {
    // A page that refuses keeps the dialog open; Cancel does not ask it.
    if (FPage && !FPage->AcceptsOk())
        return;
    CloseFromEvent(mrOk);
}

void TInternalAsDialogForm::CancelClicked() {
    CloseFromEvent(mrCancel);
}

// A tap beside the box cancels just when the page allows it and the host isn't transparent. In the
// other cases, a dialog without a page included, it starts the timer that runs Reposition.
void TInternalAsDialogForm::BackgroundClicked() {
    if (FPage && FPage->ClosesOnBackgroundTap() && !FTransparent)
        CloseFromEvent(mrCancel);
    else
        tmrReposition->start();
}

void TInternalAsDialogForm::TitleClicked() {
    if (IsListKind(FDialogType))
        lvData->scrollToTop();
}

// The order matters: the page's Closing comes before the close callback, Finish after it, and the
// finishing step that starts the self-destruction comes last.
void TInternalAsDialogForm::CloseDialog(TModalResult ModalResult) {
    // Steps that run caller code are guarded: what they raise is dropped and the
    // following steps still run, so the dialog always finishes.
    rectMessageBox->hide();
    // Once hidden, the host fails TakesInput, so a callback may move the focus in the window
    // without having it pulled back.
    hide();
    if (FPage)
        FPage->Closing();
    if (FCloseDialogProc)
        CallDroppingErrors([&] { FCloseDialogProc(ModalResult); });
    try {
        // Just mrOk counts as accepted; another result reaches the page as false.
        if (FPage)
            FPage->Finish(ModalResult == mrOk);
        if (FOnFinish)
            CallDroppingErrors([&] { FOnFinish(); });
    } catch (...) {
        // The box was hidden on its own above, so it is made visible again on both ways out; the
        // error then goes on to the caller.
        aniLoadAnimation->hide();
        rectMessageBox->show();
        throw;
    }
    aniLoadAnimation->hide();
    rectMessageBox->show();
}

// Starting a running timer restarts it, so with repeated calls the delay counts from the last one.
void TInternalAsDialogForm::StartSelfDestruction(int AfterMilliseconds) {
    tmrSelfDestruct->setInterval(AfterMilliseconds);
    tmrSelfDestruct->start();
}

void TInternalAsDialogForm::SelfDestruct() {
    tmrSelfDestruct->stop();
    // Deferred, because this runs inside a signal of a timer the host owns; deleting the host at
    // once would destroy that timer while it is still emitting.
    deleteLater();
}

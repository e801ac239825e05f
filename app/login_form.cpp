/*
 * Builds the login window in code and carries the user from it to the main form. Showing the
 * window fills the boxes from the settings, and its activation then applies the look, saves the
 * boxes' texts and swaps this window for the main form, so the boxes must be filled before the
 * activation arrives. A short timer started at the same time opens the settings dialog when no
 * service address is stored. The look is written to static fields and a theme parameter shared
 * with the dialogs and progress windows, so a change made here reaches them too.
 */
#include "app/login_form.h"

#include "app/main_form.h"
#include "app/main_form_images.h"

#include "background/download_progress_thread.h"
#include "background/visual_process_helper.h"
#include "base/light_color.h"
#include "dialogs/as_dialog.h"
#include "dialogs/as_rectangle.h"
#include "screens/as_permission_manager.h"
#include "settings/app_settings.h"
#include "settings/device_utilities.h"
#include "settings/theme.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Alpha comes first in a QRgb: FF is opaque, then red 2B, green 38, blue 40.
constexpr QRgb kDarkThemeColor = 0xFF2B3840;
constexpr int kIconSize = 48;
constexpr int kTitleBarHeight = 48;
constexpr int kStripHeight = 6;
constexpr int kCheckConfigMilliseconds = 300;
const TAsPermissions kLoginPermissions{TAsPermission::apStorage, TAsPermission::apCamera,
                                       TAsPermission::apBluetooth};

// The dark look's flat text boxes. The dark faces and light texts come from the look's
// palette (LookPalette): a style sheet background given to every widget would paint over
// what sits under it, such as a list row's name under the row's own widgets, and a style
// sheet colour would win over the contrast colour of a title on the theme colour.
const char* const kDarkStyle = "QLineEdit { background-color: #36454F; border: 1px solid #4A5A66;"
                               " color: #E0E0E0; }\n";
// A dialog's title sits on the theme colour. Under a style sheet Qt puts a widget's
// colours back to what they were when it was first polished, which for a dialog's title
// is before it knew the theme colour: the book names the title's colour itself.
const char* const kDialogTitleStyle = "TInternalAsDialogForm QLabel#lblTitle { color: %1; }\n";

// The pixmap is centred, not scaled, in its fixed square. The label belongs to owner, which
// deletes it.
QLabel* NewPicture(QWidget* owner, const QString& name, const QPixmap& pixmap) {
    auto* picture = new QLabel(owner);
    picture->setObjectName(name);
    picture->setPixmap(pixmap);
    picture->setFixedSize(kIconSize, kIconSize);
    picture->setAlignment(Qt::AlignCenter);
    return picture;
}

TAsRectangle* NewStrip(QWidget* owner, const QString& name, int height) {
    auto* strip = new TAsRectangle(owner);
    strip->setObjectName(name);
    strip->setFixedHeight(height);
    return strip;
}
} // namespace

// Only the title rule goes through arg(), which fills its %1. With a light theme colour it ends in
// "color: #000000;", with a dark one in "color: #FFFFFF;". The book therefore depends on the theme
// colour and has to be built again whenever that colour changes.
QString DarkStyleBook(QRgb themeColor) {
    const QString title =
        IsLightColor(themeColor) ? QStringLiteral("#000000") : QStringLiteral("#FFFFFF");
    return QString::fromLatin1(kDarkStyle) + QString::fromLatin1(kDialogTitleStyle).arg(title);
}

// Sets the shared dialog defaults at construction, so that a dialog opened before this window is
// first shown already has the user's font size and colour. ApplyAppearance sets them again later,
// with peGlow in place of peInnerGlow. The permission manager must exist before the first
// showEvent, which uses it without a null check.
TLoginForm::TLoginForm(QWidget* parent)
    : QWidget(parent), FStyleBook(DarkStyleBook(AppSettings().ThemeColor())) {
    setObjectName(QStringLiteral("LoginForm"));
    setWindowTitle(QStringLiteral("Stikora"));
    CreateParts();

    const TAppSettings& settings = AppSettings();
    TAsDialog::FontSize = settings.FontSize();
    TAsDialog::Color = settings.ThemeColor();
    TAsDialog::DialogStyle = TAsDialogStyle::dsStroke;
    TAsDialog::PressEffect = TAsPressEffect::peInnerGlow;
    TVisualProcessHelper::FontSize = settings.FontSize();
    TDownloadProgressThread::FontSize = settings.FontSize();
    FPermissionMgr = std::make_unique<TAsPermissionManager>();
}

// Defined here, where TAsPermissionManager is a complete type, as deleting it through the
// unique_ptr requires.
TLoginForm::~TLoginForm() = default;

// Runs once, from the constructor. Every widget gets a parent and the timer belongs to the form,
// so Qt deletes them with it and the plain pointers need no clean-up.
void TLoginForm::CreateParts() {
    resize(400, 700);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    rectTop = NewStrip(this, QStringLiteral("rectTop"), kStripHeight);
    layout->addWidget(rectTop);

    rectTitleBar = NewStrip(this, QStringLiteral("rectTitleBar"), kTitleBarHeight);
    auto* titleLayout = new QHBoxLayout(rectTitleBar);
    titleLayout->setContentsMargins(8, 4, 8, 4);
    imgSettings = NewPicture(rectTitleBar, QStringLiteral("imgSettings"),
                             TitleBarImage(TTitleImage::tiSettings));
    imgSettings->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter watches for the mouse release.
    imgSettings->installEventFilter(this);
    imgClose =
        NewPicture(rectTitleBar, QStringLiteral("imgClose"), TitleBarImage(TTitleImage::tiClose));
    imgClose->setVisible(false);
    imgSync =
        NewPicture(rectTitleBar, QStringLiteral("imgSync"), TitleBarImage(TTitleImage::tiSync));
    titleLayout->addWidget(imgSettings);
    titleLayout->addStretch();
    titleLayout->addWidget(imgSync);
    titleLayout->addWidget(imgClose);
    layout->addWidget(rectTitleBar);

    auto* fields = new QWidget(this);
    fields->setObjectName(QStringLiteral("pnlFields"));
    fields->setMinimumWidth(320);
    fields->setMaximumWidth(400);
    auto* fieldLayout = new QVBoxLayout(fields);
    fieldLayout->setContentsMargins(24, 24, 24, 24);
    fieldLayout->setSpacing(6);
    lblUsername = new QLabel(QStringLiteral("Username"), fields);
    lblUsername->setObjectName(QStringLiteral("lblUsername"));
    txtUsername = new QLineEdit(fields);
    txtUsername->setObjectName(QStringLiteral("txtUsername"));
    lblPassword = new QLabel(QStringLiteral("Password"), fields);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    txtPassword = new QLineEdit(fields);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    for (QLineEdit* edit : {txtUsername, txtPassword})
        edit->setMinimumHeight(36);
    fieldLayout->addWidget(lblUsername);
    fieldLayout->addWidget(txtUsername);
    fieldLayout->addSpacing(12);
    fieldLayout->addWidget(lblPassword);
    fieldLayout->addWidget(txtPassword);
    // The stretches of 1 here and 2 below the fields share the spare height: of 300 spare pixels,
    // 100 go above and 200 below, which sets the fields a little above the middle.
    layout->addStretch(1);
    layout->addWidget(fields, 0, Qt::AlignHCenter);
    layout->addStretch(2);

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    auto* buttons = new QHBoxLayout(pnlBottom);
    buttons->setContentsMargins(24, 8, 24, 8);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), pnlBottom);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnSave = new QPushButton(QStringLiteral("OK"), pnlBottom);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    for (QPushButton* button : {btnCancel, btnSave})
        button->setMinimumHeight(40);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnSave);
    layout->addWidget(pnlBottom);

    rectBottom = NewStrip(this, QStringLiteral("rectBottom"), kStripHeight);
    layout->addWidget(rectBottom);

    tmrCheckConfig = new QTimer(this);
    tmrCheckConfig->setObjectName(QStringLiteral("tmrCheckConfig"));
    // Fires once per start(); showEvent starts it, so the check runs after the window has had time
    // to appear.
    tmrCheckConfig->setSingleShot(true);
    tmrCheckConfig->setInterval(kCheckConfigMilliseconds);

    connect(tmrCheckConfig, &QTimer::timeout, this, &TLoginForm::CheckConfig);
    connect(btnSave, &QPushButton::clicked, this,
            [this] { CallShowingErrors([this] { ConfirmLogin(); }); });
    // Closing this window ends the program (start-up watches it).
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
}

// Spontaneous show events come from the window system, as when a minimised window is restored.
// They are passed over, or the stored values would replace what the user has typed.
void TLoginForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    CallShowingErrors([this] {
        const TAppSettings& settings = AppSettings();
        // Filled before activateWindow() below: ConfirmLogin saves whatever the boxes hold, and
        // empty boxes would overwrite the stored name and password.
        txtUsername->setText(settings.Username());
        txtPassword->setText(settings.Password());
        tmrCheckConfig->start();
        if (!FPermissionMgr->CheckPermissionsGranted(kLoginPermissions))
            FPermissionMgr->RequestPermissions(kLoginPermissions);
        ApplyAppearance();
    });
    // The login confirms itself once active; asking for it also where no window manager
    // hands the activation over (a bare X server, a kiosk).
    activateWindow();
}

// The base class handles the event first and its answer is returned unchanged. This runs on each
// activation, not just the first, so a login window that is shown again confirms itself again.
bool TLoginForm::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate)
        CallShowingErrors([this] { Activated(); });
    return handled;
}

// Returning true ends the release here; other events, and those of other objects, go on to the
// base class.
bool TLoginForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == imgSettings && event->type() == QEvent::MouseButtonRelease) {
        CallShowingErrors([this] { ShowConfig(); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ConfirmLogin comes last because it hides the window. A button for which FindAsButton gives null
// keeps its look.
void TLoginForm::Activated() {
    ApplyAppearance();
    for (QPushButton* button : {btnSave, btnCancel})
        if (TAsButton* themed = FindAsButton(button))
            themed->SetThemeStyle(TAsButtonStyle::bsStroke);
    ConfirmLogin();
}

// Reached from the OK button and from Activated. The settings are saved before the main form is
// shown, so it opens with the current name and password in them. Without a main form the window is
// just hidden.
void TLoginForm::ConfirmLogin() {
    TAppSettings& settings = AppSettings();
    settings.SetUsername(txtUsername->text());
    settings.SetPassword(txtPassword->text());
    settings.Save();
    hide();
    if (FMainForm)
        FMainForm->show();
}

// An address made up of blanks or control characters counts as none. ConfirmLogin does not stop
// the timer, so this check still comes when the login window is already hidden.
void TLoginForm::CheckConfig() {
    tmrCheckConfig->stop();
    if (TrimmedOfBlanksAndControls(AppSettings().URL()).isEmpty())
        CallShowingErrors([this] { ShowConfig(); });
}

void TLoginForm::ShowConfig() {
    // The answer arrives through a callback, by which time the form may have been deleted; the
    // QPointer is then null and nothing is applied.
    const QPointer<TLoginForm> self(this);
    AppSettings().Show([self](bool accepted) {
        if (!accepted || !self)
            return;
        const TAppSettings& settings = AppSettings();
        TAsDialog::Color = settings.ThemeColor();
        TSimpleThemeParam& param = ThemeParam();
        param.color = settings.ThemeColor();
        param.FontSize = settings.FontSize();
        // Rebuilt because the new theme colour may turn the dialog titles from white to black or
        // back. Just the dark look puts the book to use.
        self->FStyleBook = DarkStyleBook(param.color);
        if (param.DarkTheme)
            TAsDialog::StyleBook = param.DarkStyle = self->FStyleBook;
        ApplyTheme(self, param);
        // A network printer added on the first start is offered at once.
        if (auto* main = qobject_cast<TMainForm*>(self->FMainForm.data()))
            main->LoadPrinters();
    });
}

// Reads the settings afresh on each call, so calling it again is harmless and picks up changes.
// The static fields are set before ApplyTheme, and dialogs and progress windows opened later take
// their look from them.
void TLoginForm::ApplyAppearance() {
    const TAppSettings& settings = AppSettings();
    const bool dark = settings.DarkTheme();
    FStyleBook = DarkStyleBook(settings.ThemeColor());

    TAsDialog::Color = settings.ThemeColor();
    TAsDialog::DialogStyle = TAsDialogStyle::dsStroke;
    TAsDialog::PressEffect = TAsPressEffect::peGlow;
    TAsDialog::DarkTheme = dark;
    TAsDialog::DarkThemeColor = kDarkThemeColor;
    TAsDialog::FontSize = settings.FontSize();

    TVisualProcessHelper::FontSize = settings.FontSize();
    TVisualProcessHelper::Shadows = false;
    TVisualProcessHelper::DarkTheme = dark;
    TVisualProcessHelper::DarkThemeColor = kDarkThemeColor;

    TDownloadProgressThread::FontSize = settings.FontSize();
    TDownloadProgressThread::Shadows = false;
    TDownloadProgressThread::DarkTheme = dark;
    TDownloadProgressThread::DarkThemeColor = kDarkThemeColor;

    // The look's colours are the application's, so that every window, dialog and popup
    // reads in it whatever the desktop's own scheme; a widget under a style sheet takes
    // them from the application, not from its window.
    QApplication::setPalette(LookPalette(dark));
    // A reference to the shared parameter, not a copy: the DarkStyle set below stays in force for
    // later users of ThemeParam().
    TSimpleThemeParam& param = ThemeParam();
    if (dark) {
        // Set on this form separately from the loop below, since a form embedded in a parent is
        // not among the top-level widgets. The loop reaches just the windows that exist now.
        setStyleSheet(FStyleBook);
        TAsDialog::StyleBook = FStyleBook;
        param.DarkStyle = FStyleBook;
        for (QWidget* window : QApplication::topLevelWidgets())
            window->setStyleSheet(FStyleBook);
    } else {
        // Emptied, not left alone: these outlive the call, and a book from an earlier dark look
        // would otherwise carry over into the light one.
        param.DarkStyle.clear();
        setStyleSheet(QString());
        TAsDialog::StyleBook.clear();
    }
    ApplyTheme(this, param);
}

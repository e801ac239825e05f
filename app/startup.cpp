#include "app/startup.h"

#include "app/login_form.h"
#include "app/main_form.h"
#include "dialogs/as_dialog.h"
#include "platform/folders.h"
#include "platform/media_sound_player.h"
#include "screens/as_barcode_scanner.h"
#include "screens/as_browser_form.h"
#include "screens/as_map_view_form.h"
#include "screens/as_photo_form.h"
#include "screens/as_picture_search_form.h"
#include "screens/as_search_form.h"
#include "screens/as_web_search_form.h"
#include "service/rest_module.h"
#include "settings/app_settings.h"
#include "settings/simple_theme_param.h"
#include "templates/database_module.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>

void TStartup::SetUpModules(const TStartupOptions& options) {
    // The dialog toolkit's look defaults and the task runner's list of running threads
    // are static members, set before any code runs; the settings come next.
    TAppSettings& settings = AppSettings();
    settings.Load();
    SetUpThemeParam(settings).FullScreen = options.FullScreen;
}

TStartup::TStartup(const TStartupOptions& options, QObject* parent)
    : QObject(parent), FStationTemplateId(options.TemplateId) {
    CreateWindowsAndModules();
}

TStartup::~TStartup() {
    FWebSearchForm.reset();
    FSearchForm.reset();
    FPictureSearchForm.reset();
    // Still open, or never closed: the program's to end.
    delete FMapViewForm.data();
    delete FBrowserForm.data();
    FRestModule.reset();
    FMainForm.reset();
    FLoginForm.reset();
}

void TStartup::CreateWindowsAndModules() {
    FLoginForm = std::make_unique<TLoginForm>();
    FMainForm = std::make_unique<TMainForm>();
    FRestModule = std::make_unique<TRestModule>();
    FMainForm->SetRestModule(FRestModule.get());
    // The scanner window is made by each scan and goes when it has read: the search boxes'
    // barcode buttons open it, and its beep is looked up in the settings' documents folder.
    TAsBarcodeScanner::InstallInDialogs();
    TAsBarcodeScanner::SoundPlayer =
        std::make_shared<TMediaSoundPlayer>(QStringList{AppSettings().Folders().DocumentsPath()});
    // The picture parameters' camera tool takes a photo where there is a camera.
    TAsTakePhoto::InstallInDialogs();
    // The web windows make their web views when first shown, never here. The map and the
    // browser own themselves once shown: closed, they go 500 ms later.
    FBrowserForm = new TAsBrowserForm;
    FMapViewForm = new TAsMapViewForm;
    FPictureSearchForm = std::make_unique<TAsPictureSearchForm>();
    FSearchForm = std::make_unique<TAsSearchForm>();
    FWebSearchForm = std::make_unique<TAsWebSearchForm>();

    FLoginForm->SetMainForm(FMainForm.get());
    // Dialogs cover the login until the main window takes over; a login whose settings
    // cannot be saved stays on screen with its error over it.
    TAsDialog::ApplicationWindow = FLoginForm.get();
    // Closing the login ends the program (the main window ends it itself); the main
    // window's Show hands the dialogs over to it.
    FLoginForm->installEventFilter(this);
    FMainForm->installEventFilter(this);
}

TAsBrowserForm* TStartup::BrowserForm() const {
    return FBrowserForm;
}

TAsMapViewForm* TStartup::MapViewForm() const {
    return FMapViewForm;
}

TDatabaseModule* TStartup::DatabaseModule() const {
    return &FMainForm->Store();
}

void TStartup::Run() {
    FLoginForm->show();
}

void TStartup::OpenTemplateOfTheStation() {
    const qint64 id = *std::exchange(FStationTemplateId, std::nullopt);
    if (FMainForm->SelectTemplate(id))
        FMainForm->GenerateLabelDialog();
    else
        TAsDialog::ShowMessage(QStringLiteral("No template with ID %1").arg(id));
}

bool TStartup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched == FMainForm.get()) {
        TAsDialog::ApplicationWindow = FMainForm.get();
        // After the window's own show, which fills the list.
        if (FStationTemplateId)
            QTimer::singleShot(0, this, &TStartup::OpenTemplateOfTheStation);
    }
    if (event->type() != QEvent::Close || watched != FLoginForm.get())
        return QObject::eventFilter(watched, event);
    // The window decides first whether it closes; only a close that happens ends the
    // program. Last-window-closed alone misses the login, which is hidden by then.
    watched->event(event);
    if (event->isAccepted())
        QCoreApplication::quit();
    return true;
}

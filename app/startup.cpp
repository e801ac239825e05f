#include "app/startup.h"

#include "app/login_form.h"
#include "app/main_form.h"
#include "dialogs/as_dialog.h"
#include "service/rest_module.h"
#include "settings/app_settings.h"
#include "settings/simple_theme_param.h"
#include "templates/database_module.h"

#include <QCloseEvent>
#include <QCoreApplication>

void TStartup::SetUpModules(const TStartupOptions& options) {
    // The dialog toolkit's look defaults and the task runner's list of running threads
    // are static members, set before any code runs; the settings come next.
    TAppSettings& settings = AppSettings();
    settings.Load();
    SetUpThemeParam(settings).FullScreen = options.FullScreen;
}

TStartup::TStartup(QObject* parent) : QObject(parent) {
    CreateWindowsAndModules();
}

TStartup::~TStartup() {
    FRestModule.reset();
    FMainForm.reset();
    FLoginForm.reset();
}

void TStartup::CreateWindowsAndModules() {
    FLoginForm = std::make_unique<TLoginForm>();
    FMainForm = std::make_unique<TMainForm>();
    FRestModule = std::make_unique<TRestModule>();
    FMainForm->SetRestModule(FRestModule.get());

    FLoginForm->SetMainForm(FMainForm.get());
    // Dialogs cover the login until the main window takes over; a login whose settings
    // cannot be saved stays on screen with its error over it.
    TAsDialog::ApplicationWindow = FLoginForm.get();
    // Closing the login ends the program (the main window ends it itself); the main
    // window's Show hands the dialogs over to it.
    FLoginForm->installEventFilter(this);
    FMainForm->installEventFilter(this);
}

TDatabaseModule* TStartup::DatabaseModule() const {
    return &FMainForm->Store();
}

void TStartup::Run() {
    FLoginForm->show();
}

bool TStartup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched == FMainForm.get())
        TAsDialog::ApplicationWindow = FMainForm.get();
    if (event->type() != QEvent::Close || watched != FLoginForm.get())
        return QObject::eventFilter(watched, event);
    // The window decides first whether it closes; only a close that happens ends the
    // program. Last-window-closed alone misses the login, which is hidden by then.
    watched->event(event);
    if (event->isAccepted())
        QCoreApplication::quit();
    return true;
}

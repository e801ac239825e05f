#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

class TDatabaseModule;
class TLoginForm;
class TMainForm;
class TRestModule;
class TAsBrowserForm;
class TAsMapViewForm;
class TAsPictureSearchForm;
class TAsSearchForm;
class TAsWebSearchForm;

// How the program was asked to start.
struct TStartupOptions {
    // True full screen instead of maximised windows.
    bool FullScreen = false;
    // A print station: the label dialog of the template with this ID opens as soon as the
    // main window shows.
    std::optional<qint64> TemplateId;
};

// The program's start-up: the modules first, then its windows and modules, each created
// once, in one fixed order, and kept until the end. The login window comes first and is
// the principal window: closing it, or the main window, ends the program.
class TStartup : public QObject {
    Q_OBJECT
public:
    // Sets up the modules every window relies on: the dialog toolkit's look, the task
    // runner, the settings (loaded) and the theme parameters made from them. Needs the
    // application object.
    static void SetUpModules(const TStartupOptions& options = {});

    // Creates the windows and modules; shows nothing.
    explicit TStartup(const TStartupOptions& options = {}, QObject* parent = nullptr);
    ~TStartup() override;

    // Shows the login window; the event loop takes it from there.
    void Run();

    TLoginForm* LoginForm() const { return FLoginForm.get(); }
    TMainForm* MainForm() const { return FMainForm.get(); }
    // The template store is the main window's: made with it, opened when it is shown.
    TDatabaseModule* DatabaseModule() const;
    TRestModule* RestModule() const { return FRestModule.get(); }
    // The map and browser windows destroy themselves 500 ms after closing: none after that.
    TAsBrowserForm* BrowserForm() const;
    TAsMapViewForm* MapViewForm() const;
    TAsPictureSearchForm* PictureSearchForm() const { return FPictureSearchForm.get(); }
    TAsSearchForm* SearchForm() const { return FSearchForm.get(); }
    TAsWebSearchForm* WebSearchForm() const { return FWebSearchForm.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateWindowsAndModules();
    // The print station's label dialog, or why it cannot open.
    void OpenTemplateOfTheStation();

    // In creation order; destroyed in reverse.
    std::unique_ptr<TLoginForm> FLoginForm;
    std::unique_ptr<TMainForm> FMainForm;
    std::unique_ptr<TRestModule> FRestModule;
    QPointer<TAsBrowserForm> FBrowserForm;
    QPointer<TAsMapViewForm> FMapViewForm;
    std::unique_ptr<TAsPictureSearchForm> FPictureSearchForm;
    std::unique_ptr<TAsSearchForm> FSearchForm;
    std::unique_ptr<TAsWebSearchForm> FWebSearchForm;
    std::optional<qint64> FStationTemplateId;
};

// The QtWebEngine side of TWebView, built as the plugin stikora_web_view. It also holds the
// map page and Debian's Leaflet, so that nothing of the web engine or its pages weighs on
// programs until a web view is first made.
#include "screens/web_view.h"

#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

namespace {

class TEnginePage : public QWebEnginePage {
public:
    explicit TEnginePage(QObject* parent) : QWebEnginePage(parent) {
        // The program's own pages (resources) may show the user's place; nothing else may
        // use the camera, microphone, place or screen.
        connect(this, &QWebEnginePage::featurePermissionRequested, this,
                [this](const QUrl& origin, Feature feature) {
                    const bool granted =
                        origin.scheme() == QLatin1String("qrc") && feature == Geolocation;
                    setFeaturePermission(origin, feature,
                                         granted ? PermissionGrantedByUser
                                                 : PermissionDeniedByUser);
                });
    }
    std::function<void(const QString&, const QString&)> OnConsole;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                  const QString& sourceID) override {
        if (OnConsole)
            OnConsole(message, sourceID);
    }
};

class TEngineView : public QWidget, public TWebView {
public:
    explicit TEngineView(QWidget* parent) : QWidget(parent) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        FView = new QWebEngineView(this);
        FView->setObjectName(QStringLiteral("WebEngineView"));
        auto* page = new TEnginePage(FView);
        page->OnConsole = [this](const QString& message, const QString& source) {
            if (OnConsoleMessage)
                OnConsoleMessage(message, source);
        };
        FView->setPage(page);
        layout->addWidget(FView);
        setFocusProxy(FView);
        connect(FView, &QWebEngineView::loadFinished, this, [this](bool ok) {
            if (OnLoadFinished)
                OnLoadFinished(ok);
        });
    }

    QWidget* Widget() override { return this; }
    void Load(const QUrl& url) override { FView->load(url); }
    void Reload() override { FView->reload(); }
    QUrl Url() const override { return FView->url(); }
    QString Title() const override { return FView->title(); }
    void RunJavaScript(const QString& script, std::function<void(const QVariant&)> done) override {
        if (done)
            FView->page()->runJavaScript(script, [done](const QVariant& result) { done(result); });
        else
            FView->page()->runJavaScript(script);
    }

private:
    QWebEngineView* FView = nullptr;
};

} // namespace

class TWebViewPlugin : public QObject, public TWebViewFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TWebViewFactory_iid)
    Q_INTERFACES(TWebViewFactory)
public:
    TWebView* CreateWebView(QWidget* parent) override { return new TEngineView(parent); }
};

#include "web_view_plugin.moc"

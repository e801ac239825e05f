/*
 * Finds the web view plugin on disk and makes views through its factory. The first call for a view
 * runs the search; its outcome, a factory or a failure text, stays for the life of the process, so
 * a failed search is not repeated.
 */
#include "screens/web_view.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>

namespace {

QString& Error() {
    static QString error;
    return error;
}

// Beside the program (build tree), then where the install puts it.
TWebViewFactory* Factory() {
    static TWebViewFactory* factory = []() -> TWebViewFactory* {
        const QDir programDir(QCoreApplication::applicationDirPath());
        QStringList tried;
        for (const QString& dir :
             {programDir.path(), programDir.filePath(QStringLiteral(STIKORA_PLUGIN_DIR))}) {
            // Destroying the loader does not unload the plugin, so the factory found here outlives
            // this loop.
            QPluginLoader loader(QDir(dir).filePath(QStringLiteral("stikora_web_view")));
            if (auto* found = qobject_cast<TWebViewFactory*>(loader.instance()))
                return found;
            tried << loader.errorString();
        }
        Error() =
            QStringLiteral("The web view cannot be loaded: ") + tried.join(QStringLiteral("; "));
        return nullptr;
    }();
    return factory;
}

} // namespace

TWebView* TWebView::Create(QWidget* parent) {
    TWebViewFactory* factory = Factory();
    return factory ? factory->CreateWebView(parent) : nullptr;
}

QString TWebView::LoadError() {
    return Error();
}

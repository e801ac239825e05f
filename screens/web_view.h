#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtPlugin>

#include <functional>

class QWidget;

// A web view whose engine lives in a plugin (stikora_web_view), loaded when the first view
// is made: QtWebEngine brings about fifty shared libraries, which a program that never
// shows a web page should not load at start-up. Only Qt's own types cross the boundary.
class TWebView {
public:
    virtual ~TWebView() = default;

    // The view's widget; destroying it destroys the view.
    virtual QWidget* Widget() = 0;
    virtual void Load(const QUrl& url) = 0;
    virtual void Reload() = 0;
    virtual QUrl Url() const = 0;
    virtual QString Title() const = 0;
    // Runs `script` in the page; `done`, when given, gets its result later.
    virtual void RunJavaScript(const QString& script,
                               std::function<void(const QVariant&)> done = {}) = 0;

    // A page has finished loading, or failed to.
    std::function<void(bool ok)> OnLoadFinished;
    // A line the page's scripts wrote to the console, with the address of that script.
    std::function<void(const QString& message, const QString& source)> OnConsoleMessage;

    // Makes a view owned by `parent`, loading the engine first when needed. None when the
    // engine cannot be loaded; LoadError() then says why.
    static TWebView* Create(QWidget* parent);
    static QString LoadError();
};

// What the plugin offers.
class TWebViewFactory {
public:
    virtual ~TWebViewFactory() = default;
    virtual TWebView* CreateWebView(QWidget* parent) = 0;
};

#define TWebViewFactory_iid "org.stikora.WebViewFactory/1.0"
Q_DECLARE_INTERFACE(TWebViewFactory, TWebViewFactory_iid)

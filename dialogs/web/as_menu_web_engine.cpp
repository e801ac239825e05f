#include "dialogs/web/as_menu_web_engine.h"

#include "dialogs/as_menu_web_view.h"

#include <QUrl>
#include <QWebEngineView>

void InstallAsMenuWebEngine() {
    TAsMenuWebView::SetFactory([](QWidget* parent, const QString& url) -> QWidget* {
        auto* view = new QWebEngineView(parent);
        view->load(QUrl::fromUserInput(url));
        return view;
    });
}

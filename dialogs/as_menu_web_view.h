#pragma once

#include <QString>
#include <QWidget>

#include <functional>

// Makes the web view of browser menus. QtWebEngine is heavy (about fifty more shared
// libraries loaded at start-up), so the toolkit does not link it: a program that shows
// browser menus links stikora_dialogs_web and calls InstallAsMenuWebEngine() once.
// Without a factory a menu shows the address as plain text in the view's place.
class TAsMenuWebView {
public:
    // Creates a view owned by `parent` that starts loading `url`.
    using TFactory = std::function<QWidget*(QWidget* parent, const QString& url)>;

    static void SetFactory(TFactory factory);
    static bool HasFactory();
    static QWidget* Create(QWidget* parent, const QString& url);
};

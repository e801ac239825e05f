#pragma once

#include "screens/web_window.h"

#include <QUrl>

// A full-screen web page in the application's frame. The caller sets the address (and the
// theme colour) and shows the window; the right-hand picture button reloads the page.
class TAsBrowserForm : public TAsWebWindow {
    Q_OBJECT
public:
    explicit TAsBrowserForm(QWidget* parent = nullptr);

    // The address the web view shows: navigated to at once when the view exists, else when
    // it is made on the first show.
    QUrl Url() const;
    void SetUrl(const QUrl& value);

protected:
    void PlaceWebView(TWebView* view) override;
    void RightClicked() override;

private:
    QUrl FUrl;
};

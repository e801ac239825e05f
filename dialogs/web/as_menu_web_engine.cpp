#include "dialogs/web/as_menu_web_engine.h"

#include "dialogs/as_menu_web_view.h"

#include <QPaintEvent>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace {
// Takes the view's place at once and makes the web view only after its first frame:
// creating a QWebEngineView costs tens of milliseconds (far more the first time), and
// the menu should be on screen before that, not after.
class TDeferredWebView : public QWidget {
public:
    TDeferredWebView(QWidget* parent, QString url) : QWidget(parent), FUrl(std::move(url)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QWidget::paintEvent(event);
        if (FScheduled)
            return;
        FScheduled = true;
        QTimer::singleShot(0, this, [this] {
            auto* view = new QWebEngineView(this);
            view->setObjectName(QStringLiteral("webMenuView"));
            layout()->addWidget(view);
            view->load(QUrl::fromUserInput(FUrl));
        });
    }

private:
    QString FUrl;
    bool FScheduled = false;
};
} // namespace

void InstallAsMenuWebEngine() {
    TAsMenuWebView::SetFactory([](QWidget* parent, const QString& url) -> QWidget* {
        return new TDeferredWebView(parent, url);
    });
}

/*
 * Holds one factory for web views, shared by the whole program; while none is set, Create falls
 * back to a label, so SetFactory must run first.
 */
#include "dialogs/as_menu_web_view.h"

#include <QLabel>

namespace {
TAsMenuWebView::TFactory& Factory() {
    // Built on first call, so it is ready whenever SetFactory runs.
    static TAsMenuWebView::TFactory factory;
    return factory;
}
} // namespace

void TAsMenuWebView::SetFactory(TFactory factory) {
    Factory() = std::move(factory);
}

bool TAsMenuWebView::HasFactory() {
    return bool(Factory());
}

QWidget* TAsMenuWebView::Create(QWidget* parent, const QString& url) {
    if (Factory())
        return Factory()(parent, url);
    auto* address = new QLabel(url, parent);
    address->setAlignment(Qt::AlignCenter);
    address->setWordWrap(true);
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return address;
}

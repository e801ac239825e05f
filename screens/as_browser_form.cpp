/*
 * Holds the wanted address in FUrl until the base window hands over a web view, then passes
 * addresses straight to that view. Reading the address prefers the view's own, so it can differ
 * from the one last set.
 */
#include "screens/as_browser_form.h"

#include "dialogs/as_rectangle.h"
#include "screens/web_view.h"

#include <QLayout>
#include <QPainter>

namespace {
// The reload picture: a white circular arrow.
QPixmap ReloadPicture() {
    QImage picture(72, 72, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock. Starting
    // at 60 and sweeping 300 leaves the upper right open, where the arrowhead covers the arc's
    // start.
    p.drawArc(QRectF(18, 18, 36, 36), 60 * 16, 300 * 16);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({{44, 8}, {58, 22}, {40, 26}}));
    return QPixmap::fromImage(picture);
}
} // namespace

TAsBrowserForm::TAsBrowserForm(QWidget* parent)
    : TAsWebWindow(QStringLiteral("AsBrowserForm"), QStringLiteral("Browser"), parent) {
    imgRight->SetFillBitmap(ReloadPicture());
    imgRight->show();
}

QUrl TAsBrowserForm::Url() const {
    return WebView() ? WebView()->Url() : FUrl;
}

void TAsBrowserForm::SetUrl(const QUrl& value) {
    FUrl = value;
    if (WebView())
        WebView()->Load(value);
}

void TAsBrowserForm::PlaceWebView(TWebView* view) {
    view->Widget()->setObjectName(QStringLiteral("WebBrowser"));
    Content()->layout()->addWidget(view->Widget());
    if (!FUrl.isEmpty())
        view->Load(FUrl);
}

void TAsBrowserForm::RightClicked() {
    if (WebView())
        WebView()->Reload();
}

#include "dialogs/as_dialog_form.h"
#include "dialogs/as_dialog_form_metrics.h"

#include "dialogs/as_dialog_page.h"
#include "dialogs/as_rectangle.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

// Where the box goes: its size and place in the window, the bars and pages inside it,
// and how it follows a resized window and the virtual keyboard.

using namespace AsDialogMetrics;

namespace {
// A hidden scroll area lays out its viewport only when shown; the pages are filled
// while the host is still hidden, so lay it out now: page width = viewport width.
void LayOutViewport(QAbstractScrollArea* page) {
    QResizeEvent event(page->size(), page->size());
    QCoreApplication::sendEvent(page, &event);
}

} // namespace

// Places the bars, the pages and the indicator inside the box; runs whenever the
// box changes size.
void TInternalAsDialogForm::ArrangeBox() {
    const int w = rectMessageBox->width();
    const int h = rectMessageBox->height();
    const int titleHeight = rectTitle->height();
    rectTitle->setGeometry(0, 0, w, titleHeight);
    if (FFullScreen)
        lblTitle->setGeometry(0, titleHeight - 60, w, 60);
    else
        lblTitle->setGeometry(0, 0, w, titleHeight);
    imgIcon->move(0, (titleHeight - imgIcon->height()) / 2);
    imgShare->move(w - imgShare->width(), (titleHeight - imgShare->height()) / 2);
    imgAdd->move(w - imgShare->width() - imgAdd->width(), imgShare->y());
    pbLoadProgress->setGeometry(0, titleHeight - 3, w, 3);

    const int barHeight = rectButtons->isHidden() ? 0 : kButtonBarHeight;
    rectButtons->setGeometry(0, h - kButtonBarHeight, w, kButtonBarHeight);
    const int advancedSearchBar = pnlAdvancedSearch->isHidden() ? 0 : 50;
    pnlAdvancedSearch->setGeometry(0, titleHeight, w, 50);
    const QRect client(0, titleHeight, w, std::max(0, h - titleHeight - barHeight));
    sbMessage->setGeometry(client.adjusted(5, 5, -5, -5));
    sbInputControls->setGeometry(client.adjusted(7, 5, -7, -2));
    sbListView->setGeometry(client);
    sbColorPicker->setGeometry(client);
    sbAdvancedSearch->setGeometry(client.adjusted(0, advancedSearchBar, 0, 0));
    sbDrawBoard->setGeometry(client);
    for (QScrollArea* page :
         {sbMessage, sbInputControls, sbListView, sbColorPicker, sbAdvancedSearch, sbDrawBoard})
        LayOutViewport(page);
    FitMessage();
    // The built page follows the page's width (its controls follow the page).
    QWidget* inputs = sbInputControls->widget();
    const int pageWidth = sbInputControls->viewport()->width();
    if (pageWidth > 0 && inputs->width() != pageWidth && !inputs->children().isEmpty())
        inputs->resize(pageWidth, inputs->height());
    aniLoadAnimation->move((w - aniLoadAnimation->width()) / 2,
                           (h - aniLoadAnimation->height()) / 2);
    aniLoadAnimation->raise();
}

int TInternalAsDialogForm::BoxWidth() const {
    return width() < height() ? width() - 45 : height() - 80;
}

// The message text is as wide as its page shows it: beside the scroll bar when it is
// taller than the page, so that the scroll bar hides none of it.
void TInternalAsDialogForm::FitMessage() {
    int width = sbMessage->width();
    if (lblMessage->heightForWidth(width) > sbMessage->height())
        width -= sbMessage->verticalScrollBar()->sizeHint().width();
    if (width > 0)
        lblMessage->resize(width, lblMessage->heightForWidth(width));
}

void TInternalAsDialogForm::LayoutBox() {
    if (FFullScreen) {
        rectTitle->resize(rectTitle->width(), kFullScreenTitleHeight);
        rectMessageBox->setGeometry(0, 0, width(), height());
    } else {
        // The width the box keeps once shown, so that the message is measured at it.
        const int boxWidth = BoxWidth();
        const int y = height() / 2 - rectMessageBox->height() / 2 - 60;
        rectMessageBox->setGeometry(width() / 2 - boxWidth / 2, y, boxWidth,
                                    rectMessageBox->height());
        int messageHeight = lblMessage->height();
        if (FDialogType == TAsDialogType::dtMessage || FDialogType == TAsDialogType::dtDialog) {
            // Re-flow the text at the new width so that its height follows.
            const QString text = lblMessage->text();
            lblMessage->clear();
            const int pageWidth = boxWidth - 10;
            lblMessage->setText(text);
            messageHeight = lblMessage->heightForWidth(pageWidth);
            if (messageHeight < 0)
                messageHeight = lblMessage->sizeHint().height();
            lblMessage->resize(pageWidth, messageHeight);
        }
        int boxHeight = rectTitle->height() + kButtonBarHeight + messageHeight + 10;
        if (boxHeight + 50 > height())
            boxHeight = height() - 50;
        rectMessageBox->resize(boxWidth, boxHeight);
    }
    const int messageWidth = rectMessageBox->width() - 10;
    const int messageHeight = lblMessage->heightForWidth(messageWidth);
    lblMessage->resize(messageWidth, std::max(messageHeight, 0));
    ArrangeBox();
}

void TInternalAsDialogForm::CenterBox() {
    if (FFullScreen) {
        rectMessageBox->setGeometry(0, 0, width(), height());
    } else {
        int boxHeight = rectMessageBox->height();
        const bool capped = boxHeight > height();
        if (capped)
            boxHeight = height() - kCappedBoxMargin;
        // Centred with the height it ends up with, so a capped box keeps its title bar
        // inside the window.
        const int y = height() / 2 - boxHeight / 2 - 10;
        rectMessageBox->setGeometry(rectMessageBox->x(), y, rectMessageBox->width(), boxHeight);
        const Qt::ScrollBarPolicy policy = capped ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
        for (QScrollArea* page : {sbInputControls, sbAdvancedSearch}) {
            page->setVerticalScrollBarPolicy(policy);
            LayOutViewport(page);
        }
    }
    FNaturalHeight = rectMessageBox->height();
    // A hidden box gets its resize event only when shown: arrange it now, so that what
    // is built next sees the pages at their size.
    ArrangeBox();
}

void TInternalAsDialogForm::LayoutSingleButton() {
    const int barWidth = rectButtons->width();
    btnOK->setGeometry((barWidth - barWidth / 2) / 2, (kButtonBarHeight - kButtonHeight) / 2,
                       barWidth / 2, kButtonHeight);
}

void TInternalAsDialogForm::LayoutTwoButtons() {
    const int barWidth = rectButtons->width();
    const int y = (kButtonBarHeight - kButtonHeight) / 2;
    btnCancel->setGeometry(5, y, barWidth / 2 - 10, kButtonHeight);
    btnOK->setGeometry(btnCancel->x() + btnCancel->width() + 10, y, barWidth / 2 - 10,
                       kButtonHeight);
}

void TInternalAsDialogForm::HideAllPages() {
    pnlAdvancedSearch->hide();
    for (QScrollArea* page :
         {sbAdvancedSearch, sbMessage, sbListView, sbInputControls, sbColorPicker, sbDrawBoard})
        page->hide();
}

void TInternalAsDialogForm::PreparePage(QWidget* page, bool twoButtons) {
    rectTitle->resize(rectTitle->width(), kTitleHeight);
    rectButtons->show();
    LayoutBox();
    HideAllPages();
    page->show();
    btnOK->show();
    btnCancel->setVisible(twoButtons);
    ArrangeBox();
    if (twoButtons)
        LayoutTwoButtons();
    else
        LayoutSingleButton();
}

void TInternalAsDialogForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    rectBackground->setGeometry(rect());
    if (FFullScreen) {
        rectMessageBox->setGeometry(0, rectMessageBox->y(), width(), height());
    } else {
        const int boxWidth = BoxWidth();
        rectMessageBox->setGeometry(width() / 2 - boxWidth / 2, rectMessageBox->y(), boxWidth,
                                    rectMessageBox->height());
    }
    // The box's own resize event may still be pending (the host is being shown): the
    // bars must have the new width before the buttons are laid out in them.
    ArrangeBox();
    if (FDialogType == TAsDialogType::dtMessage ||
        FDialogType == TAsDialogType::dtListViewRowDetail)
        LayoutSingleButton();
    else
        LayoutTwoButtons();
    if (FPage)
        FPage->WindowResized();
    tmrReposition->start();
}

void TInternalAsDialogForm::VirtualKeyboardShown(qreal keyboardTop) {
    FKeyboardY = keyboardTop;
    tmrReposition->start();
}

void TInternalAsDialogForm::VirtualKeyboardHidden() {
    FKeyboardY = -1;
    tmrReposition->start();
}

qreal TInternalAsDialogForm::BoxY() const {
    return rectMessageBox->y();
}

void TInternalAsDialogForm::SetBoxY(qreal value) {
    rectMessageBox->move(rectMessageBox->x(), qRound(value));
}

void TInternalAsDialogForm::Reposition() {
    tmrReposition->stop();
    const int half = height() / 2;
    qreal start = BoxY();
    qreal stop = start;
    if (FKeyboardY != -1) {
        if (FFullScreen) {
            if (FKeyboardY > half) {
                FKeyboardY = half;
                if (rectMessageBox->height() > half)
                    rectMessageBox->resize(rectMessageBox->width(), half + 40);
            }
        } else {
            if (FKeyboardY > half) {
                FKeyboardY = half - 10;
                if (rectMessageBox->height() > half)
                    rectMessageBox->resize(rectMessageBox->width(), half - 25);
            }
            stop = FKeyboardY - rectMessageBox->height() + 45;
        }
        QScrollArea* page = FPage ? FPage->KeyboardPage() : nullptr;
        QWidget* focused = QApplication::focusWidget();
        if (page && focused && page->widget()->isAncestorOf(focused) &&
            !page->widget()
                 ->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)
                 .isEmpty()) {
            // A multi-line box sits in its frame: the frame is what is placed on the page.
            QWidget* placed = focused;
            if (qobject_cast<QPlainTextEdit*>(focused) && focused->parentWidget() &&
                focused->parentWidget() != page->widget())
                placed = focused->parentWidget();
            const int y = placed->mapTo(page->widget(), QPoint(0, 0)).y();
            if (y - page->verticalScrollBar()->value() > page->height())
                page->verticalScrollBar()->setValue(y - 20);
        }
    } else {
        if (FFullScreen) {
            rectMessageBox->resize(rectMessageBox->width(), height());
        } else {
            int boxHeight = FNaturalHeight;
            if (IsListKind(FDialogType))
                boxHeight = height() - 100;
            rectMessageBox->resize(rectMessageBox->width(), boxHeight);
            // Whole pixels: the box's top is where the centred box starts.
            const int top = half - boxHeight / 2;
            stop = top;
        }
    }
    if (!FFullScreen) {
        animPosition->stop();
        animPosition->setStartValue(start);
        animPosition->setEndValue(stop);
        animPosition->start();
    }
}

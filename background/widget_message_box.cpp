/*
 * Shows questions and messages in QMessageBox windows that stay on top: a question holds its
 * caller in a nested event loop until answered, a message returns at once, and Service() registers
 * an instance of this class only when no service is installed.
 */
#include "widget_message_box.h"

#include <QApplication>
#include <QMessageBox>

TQuestionAnswer TWidgetMessageBox::Question(const QString& text) {
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), text,
                    QMessageBox::Yes | QMessageBox::No);
    box.setObjectName(QStringLiteral("rectMessageBox"));
    // With No as both default and escape button, a stray Enter or closing the window never
    // confirms anything.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return box.exec() == QMessageBox::Yes ? TQuestionAnswer::qaYes : TQuestionAnswer::qaNo;
}

void TWidgetMessageBox::Message(const QString& text) {
    // Owned by itself: deleted on close.
    auto* box = new QMessageBox(QMessageBox::Information, QApplication::applicationDisplayName(),
                                text, QMessageBox::Ok);
    box->setObjectName(QStringLiteral("rectMessageBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->open();
}

std::shared_ptr<TMessageBoxService> TWidgetMessageBox::Service() {
    if (auto service = MessageBoxService())
        return service;
    auto service = std::make_shared<TWidgetMessageBox>();
    InstallMessageBoxService(service);
    return service;
}

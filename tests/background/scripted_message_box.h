#pragma once

// Message boxes whose answers the test scripts; installed for the life of the object.

#include "platform/message_box.h"

#include <QList>
#include <QStringList>

class TScriptedMessageBox : public TMessageBoxService {
public:
    TQuestionAnswer Question(const QString& text) override {
        Questions << text;
        return Answers.isEmpty() ? TQuestionAnswer::qaNo : Answers.takeFirst();
    }
    void Message(const QString& text) override { Messages << text; }

    QList<TQuestionAnswer> Answers; // given in turn; No once they run out
    QStringList Questions;
    QStringList Messages;
};

class TScopedMessageBox {
public:
    TScopedMessageBox()
        : FBox(std::make_shared<TScriptedMessageBox>()), FPrevious(InstallMessageBoxService(FBox)) {
    }
    ~TScopedMessageBox() { InstallMessageBoxService(FPrevious); }
    TScopedMessageBox(const TScopedMessageBox&) = delete;
    TScopedMessageBox& operator=(const TScopedMessageBox&) = delete;

    TScriptedMessageBox* operator->() const { return FBox.get(); }

private:
    std::shared_ptr<TScriptedMessageBox> FBox;
    std::shared_ptr<TMessageBoxService> FPrevious;
};

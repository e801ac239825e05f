#pragma once

#include "platform/message_box.h"

// Message boxes shown with the toolkit's QMessageBox.
class TWidgetMessageBox : public TMessageBoxService {
public:
    // Modal: returns when the user has pressed Yes or No (Escape answers No).
    TQuestionAnswer Question(const QString& text) override;
    // Not modal: shows the box and returns; the box frees itself when closed.
    void Message(const QString& text) override;

    // The installed service; installs this one first when none is.
    static std::shared_ptr<TMessageBoxService> Service();
};

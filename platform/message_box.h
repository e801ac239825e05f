#pragma once

#include <QString>
#include <memory>

// The answer to a Yes/No question.
enum class TQuestionAnswer { qaYes, qaNo };

// Message boxes and questions the application shows the user. Widgets never call a
// toolkit message box themselves: they go through the installed service, so a test can
// script the answers and a hand-held build can show its own boxes.
class TMessageBoxService {
public:
    virtual ~TMessageBoxService() = default;

    // Asks `text` with the buttons Yes and No; returns when the user has answered.
    virtual TQuestionAnswer Question(const QString& text) = 0;
    // Shows `text` with an OK button; returns at once.
    virtual void Message(const QString& text) = 0;
};

// The process-wide service, or null while none is installed. The platform layer has no
// widgets, so the user-interface layer installs the real one (tests install a scripted one).
std::shared_ptr<TMessageBoxService> MessageBoxService();
// Installs `service` (null uninstalls) and returns the one it replaces.
std::shared_ptr<TMessageBoxService>
InstallMessageBoxService(std::shared_ptr<TMessageBoxService> service);

#pragma once

#include "secret_store.h"

#include <functional>

namespace QKeychain {
class Job;
}

// Secrets in the desktop keyring (the freedesktop secret service) through QtKeychain.
// Each call waits for the keyring in a local event loop, so it needs an application
// object and must run on the thread that owns it. A keyring that does not answer within
// the time limit (a locked one waiting for a prompt nobody sees) is not asked again by
// this object, so later saves do not stall as well.
class TKeychainSecretStore : public TSecretStore {
public:
    explicit TKeychainSecretStore(QString service = QStringLiteral("Stikora"),
                                  int timeoutMs = 5000);

    bool Write(const QString& name, const QString& secret) override;
    std::optional<QString> Read(const QString& name) override;
    bool Remove(const QString& name) override;

private:
    // Starts the job and waits for it; `onFinished` runs while the job still exists.
    bool Run(QKeychain::Job* job, const std::function<void(QKeychain::Job&)>& onFinished);

    QString FService;
    int FTimeoutMs;
    bool FUnresponsive = false;
};

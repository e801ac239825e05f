#pragma once

#include <QString>
#include <optional>

// A place outside the settings file that keeps named secrets: the desktop keyring, or a
// platform key store. Each call either completes or reports failure; none throws.
class TSecretStore {
public:
    virtual ~TSecretStore() = default;

    // False when the store cannot take the secret (no service, locked, refused).
    virtual bool Write(const QString& name, const QString& secret) = 0;
    // Nothing when the secret is not there or the store does not answer.
    virtual std::optional<QString> Read(const QString& name) = 0;
    virtual bool Remove(const QString& name) = 0;
};

#pragma once

#include "base/exception.h"

#include <QString>
#include <memory>

class TSecretStore;

// Raised when a password can be put in neither protected form.
class TPasswordVaultException : public TException {
public:
    using TException::TException;
};

// Turns the login password into the text the settings file keeps, and back. The text
// never holds the password in a readable form; its marker tells which form it is:
//   "keychain:<name>"     the password is in the secret store under <name>;
//   "sodium:<Base64>"     nonce and crypto_secretbox ciphertext under the device key, 32
//                         random bytes in "device.key" in the key folder (mode 0600);
//   anything else         a password from an older file, taken as it is.
// Messages never contain the password or the stored text.
class TPasswordVault {
public:
    static inline const QString KeychainMarker = QStringLiteral("keychain:");
    static inline const QString SodiumMarker = QStringLiteral("sodium:");

    // `keyFolder` holds the device key. Without a secret store (none on the platform, or
    // a test that wants the key file) every password goes under the device key.
    TPasswordVault(QString keyFolder, std::shared_ptr<TSecretStore> secretStore);

    // The secret store when it takes the password, else the device key. An empty
    // password is stored as an empty text (and any copy in the secret store removed).
    QString Protect(const QString& plain);
    // The password, or an empty text when it cannot be recovered (key file gone, text
    // altered, secret store silent); LastError then says why.
    QString Reveal(const QString& stored);
    const QString& LastError() const { return FLastError; }

    QString KeyFilePath() const;

private:
    QString ProtectWithDeviceKey(const QString& plain) const;
    QString RevealWithDeviceKey(const QString& encoded);

    QString FKeyFolder;
    std::shared_ptr<TSecretStore> FSecretStore;
    QString FLastError;
};

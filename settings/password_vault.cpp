/*
 * Protects the login password for the settings file and recovers it. Protect offers it to the
 * secret store and, if there is none or it refuses, seals it under a device key that is created on
 * first use. Reveal chooses the way back by the marker at the start of the stored text. The
 * helpers report failure by throwing; Reveal turns that into an empty result plus FLastError,
 * whereas Protect lets it reach the caller.
 */
#include "password_vault.h"

#include "secret_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

namespace {

// The one name the password has in the secret store.
const QString SecretName = QStringLiteral("Password");
constexpr qsizetype KeySize = crypto_secretbox_KEYBYTES;

void InitSodium() {
    // sodium_init returns 1 when the library is running already, so repeated calls are fine and
    // only a negative result is a failure.
    if (sodium_init() < 0)
        throw TPasswordVaultException(QStringLiteral("The encryption library cannot start"));
}

// Key bytes that are wiped when they go out of scope.
class TDeviceKey {
public:
    // Locking asks the system to keep the key's memory out of swap.
    TDeviceKey() { sodium_mlock(FBytes, sizeof FBytes); }
    ~TDeviceKey() { sodium_munlock(FBytes, sizeof FBytes); } // also wipes
    // Not copyable, so the key is handed on by reference and no second copy needs wiping.
    TDeviceKey(const TDeviceKey&) = delete;
    TDeviceKey& operator=(const TDeviceKey&) = delete;
    unsigned char* Data() { return FBytes; }

private:
    unsigned char FBytes[KeySize];
};

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Reads the key; false when there is no key file.
bool ReadKey(const QString& path, TDeviceKey& key) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only an absent file gives false. A key that exists but cannot be opened throws, so the
        // caller does not go on to create one.
        if (errno == ENOENT)
            return false;
        throw TPasswordVaultException(
            QStringLiteral("Cannot read the device key %1: %2").arg(path, SystemError(errno)));
    }
    unsigned char extra = 0;
    const ssize_t got = ::read(fd, key.Data(), KeySize);
    // Tries one byte past the key to notice a file that is too long: 33 bytes give 32 and then 1,
    // and are refused; 31 bytes fail on the first count.
    const ssize_t more = got == KeySize ? ::read(fd, &extra, 1) : 0;
    ::close(fd);
    if (got != KeySize || more != 0)
        throw TPasswordVaultException(QStringLiteral("The device key %1 is damaged").arg(path));
    return true;
}

// Creates the key file with owner-only access from the start; if another process won
// the race, its key is the one to use.
void CreateKey(const QString& path, TDeviceKey& key) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw TPasswordVaultException(
            QStringLiteral("Cannot create the folder %1 for the device key").arg(folder));
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST && ReadKey(path, key))
            return;
        throw TPasswordVaultException(
            QStringLiteral("Cannot create the device key %1: %2").arg(path, SystemError(errno)));
    }
    randombytes_buf(key.Data(), KeySize);
    // fsync puts the key on the disk before any password sealed under it is handed out; losing the
    // key would make that text useless.
    const bool written = ::write(fd, key.Data(), KeySize) == KeySize && ::fsync(fd) == 0;
    // Saved now, because close and unlink may overwrite errno.
    const int error = errno;
    ::close(fd);
    // A partly written key is removed, or later calls to ReadKey would find it and report it as
    // damaged.
    if (!written) {
        ::unlink(native.constData());
        throw TPasswordVaultException(
            QStringLiteral("Cannot write the device key %1: %2").arg(path, SystemError(error)));
    }
}

} // namespace

TPasswordVault::TPasswordVault(QString keyFolder, std::shared_ptr<TSecretStore> secretStore)
    : FKeyFolder(std::move(keyFolder)), FSecretStore(std::move(secretStore)) {}

QString TPasswordVault::KeyFilePath() const {
    return QDir(FKeyFolder).filePath(QStringLiteral("device.key"));
}

QString TPasswordVault::Protect(const QString& plain) {
    if (plain.isEmpty()) {
        if (FSecretStore)
            FSecretStore->Remove(SecretName);
        return {};
    }
    // The entry's name, then the password it keeps.
    // NOLINTNEXTLINE(readability-suspicious-call-argument)
    if (FSecretStore && FSecretStore->Write(SecretName, plain))
        return KeychainMarker + SecretName;
    return ProtectWithDeviceKey(plain);
}

QString TPasswordVault::ProtectWithDeviceKey(const QString& plain) const {
    // Comes before TDeviceKey, whose constructor already calls into the library.
    InitSodium();
    TDeviceKey key;
    if (!ReadKey(KeyFilePath(), key))
        CreateKey(KeyFilePath(), key);
    const QByteArray message = plain.toUtf8();
    // Laid out as nonce, then authentication code and ciphertext: a password of 8 bytes takes 24 +
    // 16 + 8 = 48 bytes, or 64 Base64 characters.
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(),
                      Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    // A fresh nonce for each call, since one must not be used twice with the same key. It is no
    // secret and travels in front of the ciphertext, where RevealWithDeviceKey finds it.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.constData()),
                          quint64(message.size()), nonce, key.Data());
    return SodiumMarker + QString::fromLatin1(sealed.toBase64());
}

QString TPasswordVault::Reveal(const QString& stored) {
    // LastError speaks only for the latest call, so an earlier failure is cleared first.
    FLastError.clear();
    try {
        if (stored.startsWith(SodiumMarker))
            return RevealWithDeviceKey(stored.sliced(SodiumMarker.size()));
        if (stored.startsWith(KeychainMarker)) {
            // The name comes from the stored text, not from SecretName, so the text alone decides
            // which entry is read.
            const QString name = stored.sliced(KeychainMarker.size());
            const auto secret = FSecretStore ? FSecretStore->Read(name) : std::nullopt;
            if (!secret)
                FLastError = QStringLiteral("The password is not in the keyring");
            return secret.value_or(QString());
        }
        return stored;
    } catch (const TPasswordVaultException& e) {
        FLastError = e.Message();
        return {};
    }
}

QString TPasswordVault::RevealWithDeviceKey(const QString& encoded) {
    const auto decoded =
        QByteArray::fromBase64Encoding(encoded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray& sealed = decoded.decoded;
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // The size is checked before the subtraction below: 39 bytes are refused, while 40, just nonce
    // and code, stand for an empty message.
    if (!decoded || sealed.size() < overhead)
        throw TPasswordVaultException(QStringLiteral("The stored password is damaged"));
    InitSodium();
    TDeviceKey key;
    // Unlike in ProtectWithDeviceKey, no key is created here: a new one could not open a text
    // sealed under the old.
    if (!ReadKey(KeyFilePath(), key))
        throw TPasswordVaultException(
            QStringLiteral("The device key %1 is missing").arg(KeyFilePath()));
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    QByteArray message(sealed.size() - overhead, Qt::Uninitialized);
    // The authentication code is verified as part of opening, so an altered text or another key
    // ends in the error, not in a garbled password.
    if (crypto_secretbox_open_easy(
            reinterpret_cast<unsigned char*>(message.data()), nonce + crypto_secretbox_NONCEBYTES,
            quint64(sealed.size() - crypto_secretbox_NONCEBYTES), nonce, key.Data()) != 0)
        throw TPasswordVaultException(
            QStringLiteral("The stored password does not match the device key"));
    QString plain = QString::fromUtf8(message);
    // Wipes the decrypted bytes once they are converted; the returned string is the caller's to
    // look after.
    sodium_memzero(message.data(), size_t(message.size()));
    return plain;
}

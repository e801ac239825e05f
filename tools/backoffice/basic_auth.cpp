/*
 * Checks an HTTP Basic Authorization value against SHA-256 digests of the expected user and
 * password. Accepts() decodes the value, splits it, hashes both halves and compares them with the
 * digests made in the constructor; a default-built object accepts everything.
 */
#include "basic_auth.h"

#include <QCryptographicHash>

TBasicAuth::TBasicAuth(const QString& user, const QString& password)
    : FEnabled(true), FUserDigest(Digest(user.toUtf8())),
      FPasswordDigest(Digest(password.toUtf8())) {}

QByteArray TBasicAuth::Digest(const QByteArray& text) {
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256);
}

bool TBasicAuth::SameDigest(const QByteArray& a, const QByteArray& b) {
    // Both are 32-byte digests: every byte is looked at whatever the first difference.
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

bool TBasicAuth::Accepts(const QByteArray& authorization) const {
    if (!FEnabled)
        return true;
    const QByteArray value = authorization.trimmed();
    const qsizetype space = value.indexOf(' ');
    if (space < 0 || value.left(space).compare("Basic", Qt::CaseInsensitive) != 0)
        return false;
    // Strict decoding: a character outside the Base64 alphabet refuses the header instead of being
    // skipped.
    const auto decoded = QByteArray::fromBase64Encoding(value.mid(space + 1).trimmed(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    const QByteArray& pair = *decoded;
    // The first colon divides the pair, so a password may contain colons: "ann:a:b" gives "ann"
    // and "a:b".
    const qsizetype colon = pair.indexOf(':');
    if (colon < 0)
        return false;
    // Both checks always run, so a right user name takes no longer to refuse.
    const bool user = SameDigest(Digest(pair.left(colon)), FUserDigest);
    const bool password = SameDigest(Digest(pair.mid(colon + 1)), FPasswordDigest);
    return user & password;
}

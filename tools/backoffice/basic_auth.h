#pragma once

#include <QByteArray>
#include <QString>

// HTTP Basic credentials the service asks for. The expected user name and password are
// kept only as SHA-256 digests and compared in constant time, so neither the timing of an
// answer nor a memory dump of a long-running service gives the password away.
class TBasicAuth {
public:
    TBasicAuth() = default; // asks for nothing
    TBasicAuth(const QString& user, const QString& password);

    bool Enabled() const { return FEnabled; }
    // True when the Authorization header value carries the expected user and password.
    bool Accepts(const QByteArray& authorization) const;

    // The challenge header value sent with 401.
    static QByteArray Challenge() { return QByteArrayLiteral("Basic realm=\"Stikora\""); }

private:
    static QByteArray Digest(const QByteArray& text);
    static bool SameDigest(const QByteArray& a, const QByteArray& b);

    bool FEnabled = false;
    QByteArray FUserDigest;
    QByteArray FPasswordDigest;
};

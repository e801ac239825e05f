/*
 * Turns an asynchronous HTTP exchange into a blocking call that returns a plain value. Every
 * request goes through Send, which keeps processing events on the calling thread while it waits
 * and copies what the tests compare into a TReply before the network reply is released. The other
 * request methods only encode their arguments and pass them on.
 */
#pragma once

// Real HTTP to a back-office on 127.0.0.1 for the tests, through QNetworkAccessManager.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QUrl>

struct TReply {
    int Status = 0; // 0: no HTTP answer
    // Stays NoError when the wait runs out, so Status 0 is the sign that no answer came.
    QNetworkReply::NetworkError Error = QNetworkReply::NoError;
    QByteArray Body;
    QByteArray ContentType;
    QByteArray Challenge; // WWW-Authenticate
    QByteArray Allow;

    // Empty when the body is not JSON or its top level is not an array.
    QJsonArray Array() const { return QJsonDocument::fromJson(Body).array(); }
};

class TBackOfficeClient {
public:
    explicit TBackOfficeClient(quint16 port) : FPort(port) {}

    // pathAndQuery is sent exactly as given: the caller has percent-encoded it.
    TReply Send(const QByteArray& method, const QByteArray& pathAndQuery,
                const QByteArray& body = QByteArray(),
                const QByteArray& authorization = QByteArray()) {
        // pathAndQuery must start with a slash, as it follows the port directly.
        QNetworkRequest request(QUrl::fromEncoded(
            "http://127.0.0.1:" + QByteArray::number(FPort) + pathAndQuery, QUrl::StrictMode));
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
        if (!authorization.isEmpty())
            request.setRawHeader("Authorization", authorization);
        QNetworkReply* reply = FManager.sendCustomRequest(request, method, body);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        TReply result;
        // A reply that finished before the spy was attached would not signal again and would cost
        // the full 30 seconds, hence the check first.
        if (!reply->isFinished() && !finished.wait(30000)) {
            reply->abort();
            reply->deleteLater();
            return result;
        }
        // Without an HTTP answer the attribute is an invalid variant, which converts to 0.
        result.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.Error = reply->error();
        result.Body = reply->readAll();
        result.ContentType = reply->rawHeader("Content-Type");
        result.Challenge = reply->rawHeader("WWW-Authenticate");
        result.Allow = reply->rawHeader("Allow");
        reply->deleteLater();
        return result;
    }

    TReply Get(const QByteArray& pathAndQuery) { return Send("GET", pathAndQuery); }

    // A GetData request with each value percent-encoded, so it arrives verbatim.
    TReply Items(const QString& values, const QString& names,
                 const QString& procedure = QStringLiteral("GetItems")) {
        // A value such as "a&b" travels as a%26b and so cannot split the query.
        return Get("/GetData?ProcName=" + QUrl::toPercentEncoding(procedure) +
                   "&ParamValue=" + QUrl::toPercentEncoding(values) +
                   "&ParamName=" + QUrl::toPercentEncoding(names));
    }

    // Published the way the application publishes: the document URL-encoded into the
    // templates parameter, and again as form lines in the body.
    TReply Publish(const QByteArray& document) {
        QList<QByteArray> lines;
        for (const QByteArray& line : document.split('\n')) {
            // Splits at the first equals sign only: "Name=A=B" becomes Name=A%3DB. A line without
            // one is encoded whole.
            const qsizetype equals = line.indexOf('=');
            lines << (equals < 0
                          ? QUrl::toPercentEncoding(QString::fromUtf8(line))
                          : QUrl::toPercentEncoding(QString::fromUtf8(line.left(equals))) + '=' +
                                QUrl::toPercentEncoding(QString::fromUtf8(line.mid(equals + 1))));
        }
        return Send("POST",
                    "/PutTemplates?templates=" +
                        QUrl::toPercentEncoding(QString::fromUtf8(document)),
                    lines.join('&'));
    }

private:
    quint16 FPort;
    QNetworkAccessManager FManager;
};

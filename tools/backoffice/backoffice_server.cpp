/*
 * Serves a small HTTP interface on the loopback address over a store of items and templates.
 * Listen() opens the port; from then on each request goes through handleRequest() to Answer(),
 * which checks the credentials and turns exceptions into status codes, and on to Route(), which
 * picks the handler. Handlers touch the store and return a TAnswer without writing to the socket;
 * Send() alone does that.
 */
#include "backoffice_server.h"

#include "backoffice_exception.h"
#include "guarded_tcp_server.h"
#include "item_search.h"
#include "json_text.h"
#include "request_query.h"
#include "template_document.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>
#include <QtDebug>

namespace {

using TMethod = QHttpServerRequest::Method;

// Credentials are set up as soon as one of the two is given; only when both are empty is the
// default object used.
TBasicAuth AuthOf(const QString& user, const QString& password) {
    if (user.isEmpty() && password.isEmpty())
        return {};
    return {user, password};
}

} // namespace

TBackOfficeServer::TBackOfficeServer(const QString& databasePath, QObject* parent)
    : TBackOfficeServer(databasePath, TOptions(), parent) {}

// FAuth is built from FOptions, so FOptions must stay declared before it in the class: members are
// initialised in the order of declaration, not in the order written here.
TBackOfficeServer::TBackOfficeServer(const QString& databasePath, TOptions options, QObject* parent)
    : QAbstractHttpServer(parent), FStore(std::make_unique<TBackOfficeStore>(databasePath)),
      FOptions(std::move(options)), FAuth(AuthOf(FOptions.User, FOptions.Password)) {
    // The auth object keeps digests only; the clear password need not stay around.
    FOptions.Password.clear();
}

TBackOfficeServer::~TBackOfficeServer() = default;

// Returns the port really in use, which matters when 0 was asked for. After a failure FTcpServer
// is still null, so Listen() may be called again; after a success a second call throws.
quint16 TBackOfficeServer::Listen(quint16 port) {
    if (FTcpServer)
        throw TBackOfficeException(QStringLiteral("The back-office is already listening"));
    const TConnectionGuard::TLimits limits{FOptions.MaxHeadBytes, FOptions.MaxBodyBytes,
                                           FOptions.IdleMs, FOptions.RequestMs,
                                           FOptions.MaxUnsentBytes};
    auto* server = new TGuardedTcpServer(limits, FOptions.MaxConnections, this);
    // Loopback only: the demo service has no business on other interfaces.
    if (!server->listen(QHostAddress::LocalHost, port)) {
        // Copied first, because the server that holds the error is deleted before the message is
        // built.
        const QString error = server->errorString();
        delete server;
        throw TBackOfficeException(
            QStringLiteral("Cannot listen on 127.0.0.1:%1: %2").arg(port).arg(error));
    }
    bind(server);
    // Has to follow bind(), and FTcpServer is set only when both are done.
    server->WatchAfterBinding();
    FTcpServer = server;
    return server->serverPort();
}

quint16 TBackOfficeServer::Port() const {
    return FTcpServer ? FTcpServer->serverPort() : 0;
}

// Returning true tells Qt that the request has been dealt with, also when the answer is an error.
bool TBackOfficeServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    Send(request, socket, Answer(request));
    return true;
}

void TBackOfficeServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    Send(request, socket, Text(404, QStringLiteral("Not found.")));
}

// Credentials come before the path, so a caller without them gets 401 for unknown addresses too.
TBackOfficeServer::TAnswer TBackOfficeServer::Answer(const QHttpServerRequest& request) {
    if (!FAuth.Accepts(request.value("Authorization"))) {
        TAnswer answer = Text(401, QStringLiteral("Credentials required."));
        answer.Challenge = true;
        return answer;
    }
    // Nothing may escape into the event loop: a failure is an answer.
    try {
        return Route(request);
    } catch (const TBadRequestException& e) {
        // The caller sees the message of a bad request. For other failures below, the details go
        // to the log and the caller gets a fixed sentence.
        return Text(400, e.Message());
    } catch (const std::exception& e) {
        qWarning("stikora-backoffice: %s", e.what());
        return Text(500, QStringLiteral("The back-office failed to answer."));
    }
}

// Paths must match exactly, including case. A known path with the wrong method gives 405 and an
// unknown one 404; HEAD is refused as well, since only Get counts as reading.
TBackOfficeServer::TAnswer TBackOfficeServer::Route(const QHttpServerRequest& request) {
    const QString path = request.url().path();
    const bool get = request.method() == TMethod::Get;
    const bool post = request.method() == TMethod::Post;
    if (path == QLatin1String("/GetData"))
        return get ? GetData(request) : NotAllowed("GET");
    if (path == QLatin1String("/GetTemplates"))
        return get ? GetTemplates() : NotAllowed("GET");
    if (path == QLatin1String("/PutTemplates"))
        return post ? PutTemplates(request) : NotAllowed("POST");
    return Text(404, QStringLiteral("Not found."));
}

TBackOfficeServer::TAnswer TBackOfficeServer::NotAllowed(const QByteArray& allow) {
    TAnswer answer = Text(405, QStringLiteral("Method not allowed."));
    answer.Allow = allow;
    return answer;
}

TBackOfficeServer::TAnswer TBackOfficeServer::GetData(const QHttpServerRequest& request) {
    const TItemSearch search = TItemSearch::FromQuery(TRequestQuery(request.url()));
    return Json(TJsonText::Items(FStore->FindItems(search, FOptions.MaxItems)));
}

TBackOfficeServer::TAnswer TBackOfficeServer::GetTemplates() {
    return Json(TJsonText::Templates(FStore->Templates()));
}

TBackOfficeServer::TAnswer TBackOfficeServer::PutTemplates(const QHttpServerRequest& request) {
    // The client sends the document twice, in the address and as form lines in the body;
    // the address copy is the one that is complete and unambiguous.
    const std::optional<QString> document =
        TRequestQuery(request.url()).Value(QStringLiteral("templates"));
    // Only a parameter that is absent is refused here; an empty one goes on to the parser.
    if (!document)
        throw TBadRequestException(QStringLiteral("The templates parameter is missing"));
    // Parsed in full before the store is touched, so a document the parser rejects with an
    // exception leaves the stored templates as they were.
    const QList<TTemplateRecord> templates = TTemplateDocument::Parse(document->toUtf8());
    FStore->ReplaceTemplates(templates);
    // Three templates give {"Saved":3}.
    return Json("{\"Saved\":" + QByteArray::number(templates.size()) + '}');
}

// Sets the body only; status and content type keep the defaults of TAnswer.
TBackOfficeServer::TAnswer TBackOfficeServer::Json(const QByteArray& body) {
    TAnswer answer;
    answer.Body = body;
    return answer;
}

TBackOfficeServer::TAnswer TBackOfficeServer::Text(int status, const QString& message) {
    TAnswer answer;
    answer.Status = status;
    answer.Body = message.toUtf8();
    answer.ContentType = "text/plain; charset=utf-8";
    return answer;
}

// The order is fixed by HTTP: status line, headers, then body.
void TBackOfficeServer::Send(const QHttpServerRequest& request, QTcpSocket* socket,
                             const TAnswer& answer) {
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.writeStatusLine(QHttpServerResponder::StatusCode(answer.Status));
    responder.writeHeader("Content-Type", answer.ContentType);
    // Counts the bytes of the encoded body, not characters, so text outside ASCII is not cut
    // short.
    responder.writeHeader("Content-Length", QByteArray::number(answer.Body.size()));
    if (!answer.Allow.isEmpty())
        responder.writeHeader("Allow", answer.Allow);
    if (answer.Challenge)
        responder.writeHeader("WWW-Authenticate", TBasicAuth::Challenge());
    responder.writeBody(answer.Body);
}

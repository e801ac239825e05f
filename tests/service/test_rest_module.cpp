// The back-office client against a real HTTP peer on 127.0.0.1 that records every
// request as it arrived on the wire and answers from a script.

#include "base/exception.h"
#include "data/mem_data_set.h"
#include "data/templates_json.h"
#include "service/rest_module.h"
#include "settings/data_set_json_text.h"

#include <QJsonDocument>
#include <QLocale>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>
#include <deque>

namespace {

// The target stays percent-encoded so that the tests can check the client's escaping byte by byte.
struct TRequest {
    QByteArray Method;
    QByteArray Target;                    // path and query exactly as sent
    // If a header is repeated, the last value stays.
    QMap<QByteArray, QByteArray> Headers; // names in lower case
    QByteArray Body;
};

// The defaults, status 200 with an empty array, are what a server without a script answers.
// ExtraHeaders is pasted in as it stands, so each line in it must end with its own CR LF.
struct TReply {
    int Status = 200;
    QByteArray Body = "[]";
    QByteArray ExtraHeaders;
};

// A minimal HTTP/1.1 peer: one request per connection, answered from the script in order
// (the last answer repeats).
class TScriptedServer : public QObject {
public:
    // Port 0 lets the system pick a free port, so runs side by side do not collide. The server
    // lives in the test's own thread, so it can answer only while the client's call keeps an event
    // loop running.
    TScriptedServer() {
        connect(&FServer, &QTcpServer::newConnection, this, &TScriptedServer::Accept);
        FServer.listen(QHostAddress::LocalHost, 0);
    }
    QString Address() const { return QStringLiteral("127.0.0.1:%1").arg(FServer.serverPort()); }
    // The test writes the script and the credential and reads the requests.
    // NOLINTBEGIN(misc-non-private-member-variables-in-classes)
    std::deque<TReply> Script;
    // In order of arrival, including the requests that were answered with 401.
    QList<TRequest> Requests;
    // Answers 401 with a challenge until this Basic credential arrives (empty: no check).
    QByteArray RequiredCredential;
    // NOLINTEND(misc-non-private-member-variables-in-classes)

private:
    void Accept() {
        // One signal may stand for several waiting connections, so the loop takes them until none
        // is left.
        while (QTcpSocket* socket = FServer.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
        }
    }
    // Runs for each chunk that arrives. A request may come in pieces, so the method returns
    // without answering until the head and the whole body are in the buffer.
    void Read(QTcpSocket* socket) {
        // A reference into the hash: it must not be used after FBuffers.remove(socket) below.
        QByteArray& buffer = FBuffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        TRequest request;
        // Splitting at the line feed leaves a carriage return at the end of each line, which the
        // trimmed calls take off.
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.first().trimmed().split(' ');
        // value gives an empty array for a missing word, so a malformed first line is recorded
        // instead of stopping the test.
        request.Method = first.value(0);
        request.Target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.Headers[lines[i].left(colon).trimmed().toLower()] =
                    lines[i].mid(colon + 1).trimmed();
        }
        // A request without this header, such as a plain GET, counts as having no body and is
        // complete at the blank line.
        const qsizetype length = request.Headers.value("content-length", "0").toLongLong();
        // The 4 is the blank line's CR LF CR LF. With the head ending at 100 and a length of 20,
        // nothing is answered before 124 bytes are there.
        if (buffer.size() < end + 4 + length)
            return;
        request.Body = buffer.mid(end + 4, length);
        FBuffers.remove(socket);
        Requests << request;

        TReply reply;
        const QByteArray authorization = request.Headers.value("authorization");
        // The credential is checked before the script is touched, so a refused request uses up no
        // scripted answer.
        if (!RequiredCredential.isEmpty() &&
            authorization != "Basic " + RequiredCredential.toBase64()) {
            reply = {401, "no", "WWW-Authenticate: Basic realm=\"Stikora\"\r\n"};
        } else if (!Script.empty()) {
            reply = Script.front();
            // The last answer is never removed: with the answers A and B, three requests get A, B
            // and B.
            if (Script.size() > 1)
                Script.pop_front();
        }
        socket->write("HTTP/1.1 " + QByteArray::number(reply.Status) + " Status\r\n" +
                      reply.ExtraHeaders + "Content-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(reply.Body.size()) + "\r\nConnection: close\r\n\r\n" +
                      reply.Body);
        // Bytes still waiting to be written are sent before the connection closes.
        socket->disconnectFromHost();
    }

    QTcpServer FServer;
    // Bytes received so far for each connection whose request is not complete yet.
    QHash<QTcpSocket*, QByteArray> FBuffers;
};

// User and password are filled in for every test, so a request without an authorization header
// shows that the client held them back, not that it had none.
TServiceSettings Settings(const QString& url, const QString& names = QStringLiteral("Search")) {
    return {url, QStringLiteral("GetItems"), names, QStringLiteral("clerk"),
            QStringLiteral("s3cret")};
}

// A template table as the store has it.
void FillTemplates(TMemDataSet& table, int count, const QString& name = QStringLiteral("Shelf")) {
    AddTemplateFields(table);
    table.Open();
    for (int i = 0; i < count; ++i)
        table.AppendRecord({QVariant(), count > 1 ? name + QString::number(i) : name, 25.5, 450, 10,
                            QStringLiteral("No,20,CENTER,NORMAL,NONE\r\nPrice,24,LEFT,THIN,NONE"),
                            QByteArray("\x89PNG")});
}

// A macro and not a function, because QFAIL and QVERIFY2 return from the function they stand in,
// which has to be the test itself. Exceptions of other types are not caught here.
#define QVERIFY_THROWS_CONTAINING(statement, expected)                                             \
    do {                                                                                           \
        try {                                                                                      \
            statement;                                                                             \
            QFAIL("no exception from " #statement);                                                \
        } catch (const TException& e) {                                                            \
            QVERIFY2(e.Message().contains(QString(expected)), qPrintable(e.Message()));            \
        }                                                                                          \
    } while (false)

} // namespace

// Each test makes its own server and client, so no state passes from one to the next. A slot
// ending in _data supplies the rows for the slot of the same name without that ending.
class TestRestModule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fieldNameRequests_data();
    void fieldNameRequests();
    void itemSearch_data();
    void itemSearch();
    void templatesDownload();
    void publishSendsTheDocumentTwice();
    void publishedDocumentIsValidJsonWhateverTheLocale();
    void errorsAreReported_data();
    void errorsAreReported();
    void loginChallengeAnsweredOnce();
    void baseAddress_data();
    void baseAddress();
};

void TestRestModule::fieldNameRequests_data() {
    QTest::addColumn<QString>("names");
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("one name") << "Search"
                              << QByteArray(
                                     "/GetData?ProcName=GetItems&ParamValue=&ParamName=Search");
    QTest::newRow("two names")
        << "Code,Name" << QByteArray("/GetData?ProcName=GetItems&ParamValue=,&ParamName=Code,Name");
    // ParamValue carries one comma fewer than there are names, so the empty values line up with
    // them. An empty name in the middle still takes its place: three names give two commas.
    QTest::newRow("three names, one empty")
        << "A,,C" << QByteArray("/GetData?ProcName=GetItems&ParamValue=,,&ParamName=A,,C");
}

void TestRestModule::fieldNameRequests() {
    QFETCH(QString, names);
    QFETCH(QByteArray, target);
    TScriptedServer server;
    server.Script = {{200, R"([{"No":"1","Description":"Rose","Price":"2.50"}])", {}}};
    TRestModule client([&] { return Settings(server.Address(), names); });
    // The names come in the order the answer has them. A parser that sorts the members would give
    // Description, No, Price.
    QCOMPARE(client.GetFieldNames(), (QStringList{"No", "Description", "Price"}));
    QCOMPARE(server.Requests.size(), 1);
    const TRequest& request = server.Requests.first();
    QCOMPARE(request.Method, QByteArray("GET"));
    QCOMPARE(request.Target, target);
    QCOMPARE(request.Headers.value("accept"),
             QByteArray("application/json, text/plain; q=0.9, text/html;q=0.8,"));
    QCOMPARE(request.Headers.value("accept-charset"), QByteArray("utf-8, *;q=0.8"));
    QVERIFY(!request.Headers.contains("authorization")); // nothing asked, nothing sent
}

void TestRestModule::itemSearch_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QByteArray>("paramValue");
    QTest::newRow("number") << "342015" << QByteArray("342015");
    QTest::newRow("two texts") << "34,Rose" << QByteArray("34,Rose");
    // Left as they are, & and # would end the value and + could be read as a blank. The blank
    // becomes %20, and each accented letter becomes its two UTF-8 bytes, so Ü is %C3%9C. The comma
    // in the row above stays as it is, since it separates the search texts.
    QTest::newRow("hostile") << QStringLiteral("a&b=c #1+2 Ünï")
                             << QByteArray("a%26b%3Dc%20%231%2B2%20%C3%9Cn%C3%AF");
    QTest::newRow("path and quote") << "../x'?%" << QByteArray("..%2Fx%27%3F%25");
}

void TestRestModule::itemSearch() {
    QFETCH(QString, search);
    QFETCH(QByteArray, paramValue);
    TScriptedServer server;
    // The first answer serves the request for the field names and fixes the columns. The second
    // has its members in another order, a number where text is expected, a null, a member that is
    // no column and a record with one missing.
    server.Script = {{200, R"([{"No":"1","Description":"Rose","Price":"2.50"}])", {}},
                     {200,
                      R"([{"Description":"Red rose","No":342015,"Colour":"red","Price":null},
                               {"No":"342016","Description":"Tulip"}])",
                      {}}};
    TRestModule client([&] { return Settings(server.Address()); });
    TMemDataSet& items = client.GetData(search);
    QCOMPARE(server.Requests.size(), 2); // the field names first
    QCOMPARE(server.Requests[1].Target,
             "/GetData?ProcName=GetItems&ParamValue=" + paramValue + "&ParamName=Search");
    // Decoding with Qt's own query parser checks the round trip independently of the expected
    // bytes above. The path /x only makes the text a complete relative URL.
    const QUrlQuery received(QUrl::fromEncoded("/x?" + server.Requests[1].Target.split('?')[1]));
    QCOMPARE(received.queryItemValue(QStringLiteral("ParamValue"), QUrl::FullyDecoded), search);

    // GetData hands out the client's own data set, not a copy.
    QCOMPARE(&items, &client.ResponseData());
    QCOMPARE(items.FieldNames(), (QStringList{"No", "Description", "Price"}));
    for (int i = 0; i < items.FieldCount(); ++i) {
        // Columns are wide text of size 1000 whatever the JSON kind of the value, so the number
        // 342015 is read back as text.
        QCOMPARE(items.Fields(i).DataType(), TFieldType::ftWideString);
        QCOMPARE(items.Fields(i).Size(), 1000);
    }
    QCOMPARE(items.RecordCount(), 2);
    items.First();
    QCOMPARE(items.FieldByName(QStringLiteral("No")).AsString(), QStringLiteral("342015"));
    QVERIFY(items.FieldByName(QStringLiteral("Price")).IsNull());
}

void TestRestModule::templatesDownload() {
    TScriptedServer server;
    server.Script = {{200,
                      R"([{"ID":1,"Name":"Shelf","Height":350,"Width":450.5,"FontSize":10,
                                "DataFields":"No,20,CENTER,NORMAL,NONE\r\n","Image":null}])",
                      {}}};
    // The path in the configured address has to survive in front of the method name.
    TRestModule client([&] { return Settings(server.Address() + QStringLiteral("/api")); });
    TMemDataSet& templates = client.GetOnlineTemplates();
    QCOMPARE(server.Requests.first().Target, QByteArray("/api/GetTemplates"));
    QCOMPARE(templates.FieldNames(),
             (QStringList{"ID", "Name", "Height", "Width", "FontSize", "DataFields", "Image"}));
    // Read without a call to First: the set comes back positioned on its first record.
    QCOMPARE(templates.FieldByName(QStringLiteral("Width")).AsFloat(), 450.5);
    QVERIFY(templates.FieldByName(QStringLiteral("Image")).IsNull());

    // A template whose member has the wrong kind refuses the whole answer.
    server.Script = {{200,
                      R"([{"Name":"Box","Height":-5,"Width":1,"FontSize":1,"DataFields":"",)"
                      R"("Image":null}])",
                      {}}};
    // The message counts records from 1 and names the template, so a user can find it.
    QVERIFY_THROWS_CONTAINING(client.GetOnlineTemplates(),
                              "Template 1 'Box': Height must be a number greater than 0");
}

void TestRestModule::publishSendsTheDocumentTwice() {
    TScriptedServer server;
    server.Script = {{200, "OK", {}}};
    TRestModule client([&] { return Settings(server.Address()); });
    TMemDataSet table;
    // With two rows the names become "A&B=C #10" and "A&B=C #11", so the characters that matter in
    // a query are in both.
    FillTemplates(table, 2, QStringLiteral("A&B=C #1"));
    const QString document = DataSetToJsonText(table);
    client.PutOnlineTemplates(table);

    const TRequest& request = server.Requests.first();
    QCOMPARE(request.Method, QByteArray("POST"));
    QVERIFY(request.Target.startsWith("/PutTemplates?templates="));
    const QByteArray encoded = request.Target.mid(qsizetype(strlen("/PutTemplates?templates=")));
    // A raw & or # would end the value early and the service would receive only part of the
    // document.
    QVERIFY(!encoded.contains('&') && !encoded.contains('#') && !encoded.contains('"'));
    QCOMPARE(QString::fromUtf8(QByteArray::fromPercentEncoding(encoded)), document);
    QCOMPARE(request.Headers.value("content-type"),
             QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(request.Headers.value("accept"),
             QByteArray("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));
    // The body is encoded differently from the query: each line of the document is encoded by
    // itself and the lines are joined with &. The expected value comes from the client's own
    // FormBody, so the loop below also decodes it independently.
    QCOMPARE(request.Body, TRestModule::FormBody(document));
    // The body decodes line by line back into the document.
    QStringList lines;
    for (const QByteArray& pair : request.Body.split('&'))
        lines << QString::fromUtf8(QByteArray::fromPercentEncoding(pair));
    QCOMPARE(lines.join(QLatin1Char('\n')), document);
}

void TestRestModule::publishedDocumentIsValidJsonWhateverTheLocale() {
    const QLocale previous;
    // German writes 25.5 with a comma, which would break the JSON if a number were formatted with
    // the default locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TScriptedServer server;
    server.Script = {{200, "OK", {}}};
    TRestModule client([&] { return Settings(server.Address()); });
    TMemDataSet table;
    FillTemplates(table, 1, QStringLiteral("Say \"cheese\""));
    client.PutOnlineTemplates(table);
    // Restored before the first check, because a failing check returns at once and would leave the
    // later tests with the German locale.
    QLocale::setDefault(previous);
    const QByteArray target = server.Requests.first().Target;
    const QByteArray document =
        QByteArray::fromPercentEncoding(target.mid(target.indexOf('=') + 1));
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(document, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(json[0][QStringLiteral("Name")].toString(), QStringLiteral("Say \"cheese\""));
    // Looks at the raw text, since a parsed value would no longer show how the number was written.
    QVERIFY(document.contains("\"Height\": 25.5,"));

    // An empty table publishes an empty array.
    TMemDataSet empty;
    FillTemplates(empty, 0);
    client.PutOnlineTemplates(empty);
    // last, because the first request in the list is still the one from the table above.
    const QByteArray emptyTarget = server.Requests.last().Target;
    QCOMPARE(QByteArray::fromPercentEncoding(emptyTarget.mid(emptyTarget.indexOf('=') + 1)),
             QByteArray("[\n\n]"));
}

void TestRestModule::errorsAreReported_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("server error") << 500 << QByteArray("database down")
                                  << "The service answered 500";
    QTest::newRow("not found") << 404 << QByteArray("no") << "The service answered 404";
    QTest::newRow("not JSON") << 200 << QByteArray("<html>oops</html>")
                              << "Expected a JSON array of objects, received: <html>oops</html>";
    QTest::newRow("an object") << 200 << QByteArray(R"({"error":"x"})")
                               << "Expected a JSON array of objects";
}

void TestRestModule::errorsAreReported() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    TScriptedServer server;
    server.Script = {{status, body, {}}};
    TRestModule client([&] { return Settings(server.Address()); });
    // The only scripted answer repeats, so this call already fails at its request for the field
    // names.
    QVERIFY_THROWS_CONTAINING(client.GetData(QStringLiteral("rose")), message);
    QVERIFY_THROWS_CONTAINING(client.GetOnlineTemplates(), message);
    // Publishing accepts a plain OK as its answer, as the tests above show, so the rows with
    // status 200 have no error for it to report.
    if (status >= 400) {
        TMemDataSet table;
        FillTemplates(table, 1);
        QVERIFY_THROWS_CONTAINING(client.PutOnlineTemplates(table), message);
    }
}

void TestRestModule::loginChallengeAnsweredOnce() {
    TScriptedServer server;
    // The pair as plain text; the server encodes it itself before it compares.
    server.RequiredCredential = "clerk:s3cret";
    server.Script = {{200, R"([{"No":"1"}])", {}}};
    TServiceSettings settings = Settings(server.Address());
    // The client asks this function again for later calls, so changes to settings below take
    // effect without a new client.
    TRestModule client([&] { return settings; });
    QCOMPARE(client.GetFieldNames(), QStringList{"No"});
    QCOMPARE(server.Requests.size(), 2); // challenged, then answered
    QVERIFY(!server.Requests[0].Headers.contains("authorization"));

    settings.Password = QStringLiteral("wrong");
    // Cleared so that the count below covers only the attempt with the wrong password.
    server.Requests.clear();
    QVERIFY_THROWS_CONTAINING(client.GetFieldNames(), "Login failed");
    QCOMPARE(server.Requests.size(), 2); // one answer to the challenge, no more

    // No service at the address, and no address at all.
    settings.URL = QStringLiteral("127.0.0.1:1");
    QVERIFY_THROWS_EXCEPTION(TException, client.GetFieldNames());
    settings.URL.clear();
    QVERIFY_THROWS_EXCEPTION(TException, client.GetData(QStringLiteral("x")));
}

void TestRestModule::baseAddress_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("base");
    QTest::newRow("host and port") << "10.0.0.5:8080"
                                   << "http://10.0.0.5:8080";
    QTest::newRow("host and path") << "example.invalid/api"
                                   << "http://example.invalid/api";
    QTest::newRow("https as given") << "https://example.invalid"
                                    << "https://example.invalid";
    QTest::newRow("http gets another") << "http://example.invalid"
                                       << "http://http://example.invalid";
    QTest::newRow("empty") << ""
                           << "http://";
}

void TestRestModule::baseAddress() {
    QFETCH(QString, url);
    QFETCH(QString, base);
    QCOMPARE(TRestModule::BaseAddress(url), base);
}

// No display is needed: the sockets only want an application object with an event loop.
QTEST_GUILESS_MAIN(TestRestModule)
#include "test_rest_module.moc"

// The back-office server class in-process on a free loopback port, over a real SQLite file
// in a temporary folder, spoken to with real HTTP.

#include "backoffice_client.h"
#include "backoffice_exception.h"
#include "backoffice_server.h"
#include "demo_data.h"
#include "item_search.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Checks the server object against two independent witnesses: its HTTP answers, fetched with
// TBackOfficeClient, and its SQLite file, read directly through TDirectDb or compared by digest.
// Each test gets a fresh folder from init, and most call Start, which builds a server on that
// folder's database and notes its port in FPort for the clients. Tests of refused requests record
// the templates or the file beforehand and compare them afterwards, so that an error answer that
// still changed something is caught. The order of the names here matters: it is the column order
// of Items, and rows are indexed by it.
const QStringList ItemFields{"No", "Description", "Price", "Barcode", "Unit"};
// The members a served template must have, no more and no fewer.
const QStringList TemplateMembers{"ID",       "Name",       "Height", "Width",
                                  "FontSize", "DataFields", "Image"};

// Rows a test adds to the seeded items, for searches whose answer must be exact.
const QList<QStringList> OddItems{
    {"900001", "a&b=c #1+2 Ünï", "1.00", "2000000900016", "pc"},
    {"900002", "x' OR '1'='1", "2.00", "2000000900023", "pc"},
    {"900003", "100% cotton_bag", "3.00", "2000000900030", "pc"},
    {"900004", "a b c 1 2 Uni", "4.00", "2000000900047", "pc"},
};

// Search conditions: a value and the fields any of which must contain it.
using TConditions = QList<QPair<QString, QStringList>>;

// Any write to the file that changes a byte shows here, even one that leaves the rows as they
// were. A file that cannot be read gives an empty array.
QByteArray FileDigest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The test's own connection to the server's file: an oracle independent of the server.
class TDirectDb {
public:
    // SQLite creates a file that does not exist yet, which lets a test prepare a database before
    // any server has run. The connection name is fixed, so only one object of this class may live
    // at a time. The result of open is not kept; a failure shows in the queries that follow.
    explicit TDirectDb(const QString& path) {
        FDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FName);
        FDb.setDatabaseName(path);
        FDb.open();
    }
    ~TDirectDb() {
        FDb.close();
        // Assigning an empty handle drops the last reference to the connection; removeDatabase
        // would otherwise warn that it is still in use.
        FDb = QSqlDatabase();
        QSqlDatabase::removeDatabase(FName);
    }

    // Gives the rows in the order of the query, each column as text. A failed query leaves a
    // warning in the log and gives an empty list, since next() then returns false at once.
    QList<QStringList> Rows(const QString& sql) {
        QList<QStringList> rows;
        QSqlQuery query(FDb);
        if (!query.exec(sql))
            qWarning() << query.lastError().text();
        while (query.next()) {
            QStringList row;
            for (int i = 0; i < query.record().count(); ++i)
                row << query.value(i).toString();
            rows << row;
        }
        return rows;
    }

    // Binds the values to the question marks in order, as text, so quotes and other special
    // characters need no escaping. False when the statement fails.
    bool Exec(const QString& sql, const QStringList& values) {
        QSqlQuery query(FDb);
        query.prepare(sql);
        for (const QString& value : values)
            query.addBindValue(value);
        return query.exec();
    }

private:
    QString FName = QStringLiteral("test-direct");
    QSqlDatabase FDb;
};

// Keeps the order of the records, so comparing two such lists checks the sorting as well as the
// choice. A record without No gives an empty text.
QStringList Nos(const QJsonArray& records) {
    QStringList nos;
    for (const QJsonValue record : records)
        nos << record.toObject().value(QLatin1String("No")).toString();
    return nos;
}

// What the application publishes: tabs, line feeds, CR after each field line.
QByteArray ClientDocument(const QList<TTemplateRecord>& templates) {
    // Turns a text into a JSON string with its quotes. QJsonDocument writes only arrays and
    // objects at the top, so the text goes into an array of one and the brackets are cut off:
    // ["ab"] has 6 bytes, and the 4 from position 1 are "ab".
    const auto quoted = [](const QString& text) {
        const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        return array.mid(1, array.size() - 2);
    };
    QList<QByteArray> objects;
    for (const TTemplateRecord& record : templates) {
        // All field lines share one JSON string, so each is escaped alone, stripped of its own
        // quotes and followed by the two characters of the escape for CR. The lines "No,20" and
        // "Price,30" become "No,20\rPrice,30\r". Skipping empty parts drops the piece after the
        // last line feed.
        QByteArray fields = "\"";
        for (const QString& line : record.DataFields.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            fields += quoted(line).mid(1).chopped(1) + "\\r";
        fields += '"';
        // 17 significant digits are enough to bring any double back unchanged, so the test may
        // compare heights and widths exactly.
        const QList<QByteArray> members{"\"ID\": " + QByteArray::number(record.Id),
                                        "\"Name\": " + quoted(record.Name),
                                        "\"Height\": " + QByteArray::number(record.Height, 'g', 17),
                                        "\"Width\": " + QByteArray::number(record.Width, 'g', 17),
                                        "\"FontSize\": " + QByteArray::number(record.FontSize),
                                        "\"DataFields\":" + fields,
                                        "\"Image\": null"};
        QByteArray object = "\t{";
        // The last member gets no comma, which JSON does not allow before the closing brace.
        for (qsizetype i = 0; i < members.size(); ++i)
            object += "\n\t\t" + members[i] + (i + 1 < members.size() ? "," : "");
        objects << object + "\n\t}";
    }
    // With no templates this gives a bracket, two line feeds and a bracket, the same empty
    // document that publishesTemplates sends.
    return "[\n" + objects.join("\n,\n") + "\n]";
}

// A missing fixture gives an empty array, so callers must check for that before they use it.
QByteArray Fixture(const char* name) {
    QFile file(QStringLiteral(STIKORA_TEST_DATA "/backoffice/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// QTest calls init before and cleanup after each test, and around each single row of a data-driven
// one. Every row therefore begins with an empty folder and no server, and may change the database
// freely.
class TestBackOfficeServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void seedsANewDatabase();
    void emptySearchAnswersOneRecordInFieldOrder();
    void searchesItems_data();
    void searchesItems();
    void limitsTheAnswer();
    void hostileSearchTextsMatchLiterally_data();
    void hostileSearchTextsMatchLiterally();
    void refusesBadSearches_data();
    void refusesBadSearches();
    void answersTemplates();
    void publishesTemplates();
    void refusesBadDocuments_data();
    void refusesBadDocuments();
    void publishesAndFetchesAHundredTemplates();
    void capsRequestSize_data();
    void capsRequestSize();
    void keepsFramingOnKeptConnections();
    void routesAndMethods_data();
    void routesAndMethods();
    void asksForCredentials_data();
    void asksForCredentials();
    void refusesAForeignDatabase();

private:
    // The same path throughout a test, so a second Start and a TDirectDb meet the file that the
    // first server wrote.
    QString DbPath() const { return FDir->filePath(QStringLiteral("backoffice.db")); }
    void Start(const TBackOfficeServer::TOptions& options = {});
    // The raw bytes of the answer, not the parsed records, so a comparison also notices a change
    // in order or formatting.
    QByteArray TemplatesNow() { return TBackOfficeClient(FPort).Get("/GetTemplates").Body; }

    // Declared before the server, so it is destroyed after it: the folder must not be removed
    // while the server still has its database open. The cleanup slot keeps the same order.
    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<TBackOfficeServer> FServer;
    quint16 FPort = 0;
};

void TestBackOfficeServer::init() {
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

void TestBackOfficeServer::cleanup() {
    FServer.reset();
    FDir.reset();
    FPort = 0;
}

void TestBackOfficeServer::Start(const TBackOfficeServer::TOptions& options) {
    // The old server has to go first. The assignment below builds the new one before it would
    // destroy the old, and both would then have the same file open.
    FServer.reset();
    FServer = std::make_unique<TBackOfficeServer>(DbPath(), options);
    // Port 0 lets the system pick a free port, so test runs do not collide; the result is 0 only
    // on failure.
    FPort = FServer->Listen(0);
    QVERIFY(FPort != 0);
    QCOMPARE(FServer->Port(), FPort);
}

void TestBackOfficeServer::seedsANewDatabase() {
    QVERIFY(!QFile::exists(DbPath()));
    Start();
    QVERIFY(FServer->DatabaseWasCreated());
    QVERIFY(QFile::exists(DbPath()));

    TDirectDb db(DbPath());
    const QList<QStringList> items = db.Rows(QStringLiteral("SELECT * FROM Items ORDER BY No"));
    // Bounds rather than an exact count, so the demo data may grow or shrink a little without
    // breaking the test.
    QVERIFY2(items.size() >= 200 && items.size() <= 1000,
             qPrintable(QString::number(items.size())));
    QSet<QString> nos;
    for (const QStringList& item : items) {
        // The row was selected with *, so the positions used below are the table's own columns:
        // number, description, price, barcode, unit.
        QCOMPARE(item.size(), ItemFields.size());
        nos << item[0];
        QVERIFY(!item[1].isEmpty());
        bool priceOk = false;
        // The conversion on the left sets priceOk before it is read on the right. A text that is
        // no number gives 0 and fails the first half already.
        QVERIFY2(item[2].toDouble(&priceOk) > 0 && priceOk, qPrintable(item[2]));
        // A valid EAN-13: weights 1,3,1,... over all thirteen digits give a multiple of 10.
        const QString& barcode = item[3];
        QCOMPARE(barcode.size(), 13);
        // For 4006381333931 the digits at even indexes add up to 21 and those at odd indexes to
        // 23; 21 + 3 * 23 = 90, a multiple of 10.
        int sum = 0;
        for (int i = 0; i < 13; ++i)
            sum += barcode[i].digitValue() * (i % 2 == 0 ? 1 : 3);
        QVERIFY2(sum % 10 == 0, qPrintable(barcode));
        QVERIFY(!item[4].isEmpty());
    }
    // The set drops duplicates, so equal sizes mean that no item number occurs twice.
    QCOMPARE(nos.size(), items.size());
    // Made the same way every time.
    QCOMPARE(TDemoData::Items(), TDemoData::Items());
    // The twelve digits give a weighted sum of 89, and 1 is missing to 90; those of the next line
    // give 83, and 7 is missing.
    QCOMPARE(TDemoData::Ean13CheckDigit(u"400638133393"), 1);
    QCOMPARE(TDemoData::Ean13CheckDigit(u"590123412345"), 7);

    const QList<QStringList> templates = db.Rows(QStringLiteral("SELECT Name FROM Templates"));
    QCOMPARE(templates.size(), 3);

    // A second start finds the data and leaves it as it is.
    const QByteArray before = FileDigest(DbPath());
    Start();
    QVERIFY(!FServer->DatabaseWasCreated());
    QCOMPARE(FileDigest(DbPath()), before);
}

void TestBackOfficeServer::emptySearchAnswersOneRecordInFieldOrder() {
    Start();
    TBackOfficeClient client(FPort);
    // One name with an empty value and two names with a lone comma, which splits into two empty
    // values, must both count as an empty search.
    for (const QString& names : {QStringLiteral("Search"), QStringLiteral("No,Description")}) {
        const QString values = names.contains(QLatin1Char(',')) ? QStringLiteral(",") : QString();
        const TReply reply = client.Items(values, names);
        QCOMPARE(reply.Status, 200);
        QCOMPARE(reply.ContentType, QByteArray("application/json; charset=utf-8"));
        const QJsonArray records = reply.Array();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].toObject().keys().size(), ItemFields.size());
        // Member order on the wire is the field order.
        qsizetype at = 0;
        // QJsonObject sorts its keys, so the order has to be looked up in the raw body. Quotes and
        // colon tie the search to a member name rather than a value. Each search starts at the
        // previous hit and must land beyond it; a missing member gives -1 and fails. The first hit
        // is above 0 because the array and object brackets come before it.
        for (const QString& field : ItemFields) {
            const qsizetype next = reply.Body.indexOf('"' + field.toLatin1() + "\":", at);
            QVERIFY2(next > at, qPrintable(field));
            at = next;
        }
        // Every value travels as a JSON string, the price included.
        for (const QJsonValue value : records[0].toObject())
            QVERIFY(value.isString());
    }
}

void TestBackOfficeServer::searchesItems_data() {
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("names");
    QTest::addColumn<TConditions>("conditions");

    // The fields that the name Search stands for; a hit in one of them is enough.
    const QStringList search{"No", "Description", "Barcode"};
    QTest::newRow("Search in descriptions") << "tulip"
                                            << "Search" << TConditions{{"tulip", search}};
    QTest::newRow("Search by number") << "100017"
                                      << "Search" << TConditions{{"100017", search}};
    QTest::newRow("Search by barcode digits") << "0000000152"
                                              << "Search" << TConditions{{"0000000152", search}};
    QTest::newRow("Description only, any case")
        << "ROSE"
        << "Description" << TConditions{{"ROSE", {"Description"}}};
    QTest::newRow("Unit") << "tray"
                          << "Unit" << TConditions{{"tray", {"Unit"}}};
    // The name is written in lower case on purpose: parameter names are accepted in any case,
    // while the condition uses the column's own spelling.
    QTest::newRow("Price") << "3.9"
                           << "price" << TConditions{{"3.9", {"Price"}}};
    // The first value belongs to the first name and the second to the second, and an item must
    // meet both conditions.
    QTest::newRow("two names, both given")
        << "white,bunch"
        << "Description,Unit" << TConditions{{"white", {"Description"}}, {"bunch", {"Unit"}}};
    // An empty piece sets no condition, but it keeps its place, so the pieces after it still match
    // their own names.
    QTest::newRow("two names, second empty") << "lily,"
                                             << "Search,Unit" << TConditions{{"lily", search}};
    QTest::newRow("two names, first empty") << ",pot"
                                            << "Search,Unit" << TConditions{{"pot", {"Unit"}}};
    QTest::newRow("nothing matches") << "edelweiss"
                                     << "Search" << TConditions{{"edelweiss", search}};
    // The upper limit itself must still be answered; refusesBadSearches has the row with one more.
    QTest::newRow("as many pieces as a search may have")
        << QStringList(TItemSearch::MaxPieces, "rose").join(',')
        << QStringList(TItemSearch::MaxPieces, "Description").join(',')
        << TConditions(TItemSearch::MaxPieces, {"rose", {"Description"}});
}

void TestBackOfficeServer::searchesItems() {
    QFETCH(QString, values);
    QFETCH(QString, names);
    QFETCH(TConditions, conditions);
    Start();

    QStringList expected;
    TDirectDb db(DbPath());
    // Works out the expected numbers without the server: all rows are read and filtered here in
    // C++, in the order the service must use.
    for (const QStringList& row : db.Rows(QStringLiteral("SELECT * FROM Items ORDER BY No"))) {
        bool all = true;
        // Every condition must hold, and each holds when any of its fields contains the text. For
        // "white,bunch" an item needs "white" in its description and "bunch" in its unit.
        for (const auto& [text, fields] : conditions) {
            bool any = false;
            for (const QString& field : fields)
                any = any || row[ItemFields.indexOf(field)].contains(text, Qt::CaseInsensitive);
            all = all && any;
        }
        if (all)
            expected << row[0];
    }

    const TReply reply = TBackOfficeClient(FPort).Items(values, names);
    QCOMPARE(reply.Status, 200);
    QCOMPARE(Nos(reply.Array()), expected);
    // Two empty lists would compare equal and prove nothing, so each row except the one meant to
    // find nothing must have hits.
    if (values != QLatin1String("edelweiss"))
        QVERIFY(!expected.isEmpty());
}

void TestBackOfficeServer::limitsTheAnswer() {
    TBackOfficeServer::TOptions options;
    // All five numbers expected below contain "1000". The cap must keep the lowest ones in order,
    // not just any five hits.
    options.MaxItems = 5;
    Start(options);
    const TReply reply =
        TBackOfficeClient(FPort).Items(QStringLiteral("1000"), QStringLiteral("No"));
    QCOMPARE(reply.Status, 200);
    QCOMPARE(Nos(reply.Array()), QStringList({"100001", "100002", "100003", "100004", "100005"}));
}

void TestBackOfficeServer::hostileSearchTextsMatchLiterally_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // The numbers are those of OddItems. Item 900004 has the same description with the special
    // characters as blanks or plain letters; it would turn up if the text were damaged on its way.
    QTest::newRow("query delimiters, plus, Unicode") << "a&b=c #1+2 Ünï" << QStringList{"900001"};
    QTest::newRow("quote injection") << "x' OR '1'='1" << QStringList{"900002"};
    QTest::newRow("statement injection") << "'; DROP TABLE Items; --" << QStringList{};
    // Only 900003 contains a percent sign. Taken as a wildcard it would match every item.
    QTest::newRow("LIKE percent") << "%" << QStringList{"900003"};
    // Found inside "cotton_bag". As a wildcard the underscore would stand for any one character.
    QTest::newRow("LIKE underscore") << "n_b" << QStringList{"900003"};
    QTest::newRow("LIKE escape character") << "\\" << QStringList{};
    // A plus decoded as a blank would search for "1 2" and find 900004 instead of 900001.
    QTest::newRow("plus alone") << "1+2" << QStringList{"900001"};
    // Decoding the text once too often would turn it into a plus and find 900001.
    QTest::newRow("percent escape look-alike") << "%2B" << QStringList{};
    // Every character here needs escaping, so this is the permitted piece whose pattern grows the
    // most.
    QTest::newRow("longest piece, all escaped")
        << QString(TItemSearch::MaxPieceLength, QLatin1Char('%')) << QStringList{};
}

void TestBackOfficeServer::hostileSearchTextsMatchLiterally() {
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    Start();
    {
        // The rows are added while the server is running, and it must see them without a restart.
        // The block closes this connection before the digest is taken and the searches begin.
        TDirectDb db(DbPath());
        for (const QStringList& item : OddItems)
            QVERIFY(db.Exec(QStringLiteral("INSERT INTO Items VALUES (?, ?, ?, ?, ?)"), item));
    }
    // Taken after the insertions, so that any later difference comes from the searches.
    const QByteArray before = FileDigest(DbPath());

    TBackOfficeClient client(FPort);
    TReply reply = client.Items(text, QStringLiteral("Search"));
    QCOMPARE(reply.Status, 200);
    QCOMPARE(Nos(reply.Array()), expected);
    reply = client.Items(text, QStringLiteral("Description"));
    QCOMPARE(reply.Status, 200);
    QCOMPARE(Nos(reply.Array()), expected);

    QCOMPARE(FileDigest(DbPath()), before);
    // Shows that the Items table survived the search text and still answers.
    QCOMPARE(client.Items(QString(), QStringLiteral("Search")).Array().size(), 1);
}

void TestBackOfficeServer::refusesBadSearches_data() {
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown procedure") << "GetUsers"
                                       << ""
                                       << "Search"
                                       << "Unknown procedure";
    // Procedure names, unlike parameter names, must match in case.
    QTest::newRow("procedure in other case") << "getitems"
                                             << ""
                                             << "Search"
                                             << "Unknown procedure";
    QTest::newRow("no procedure") << ""
                                  << "rose"
                                  << "Search"
                                  << "Unknown procedure";
    QTest::newRow("unknown name") << "GetItems"
                                  << "red"
                                  << "Colour"
                                  << "Unknown parameter";
    // An empty piece sets no condition, yet its name is still checked, so a misspelt name does not
    // pass unnoticed.
    QTest::newRow("unknown name, empty value") << "GetItems"
                                               << ","
                                               << "Search,Colour"
                                               << "Unknown parameter";
    // A value without a name has nothing to apply to. Fewer values than names is not the fault
    // tested here.
    QTest::newRow("more values than names") << "GetItems"
                                            << "rose,red"
                                            << "Search"
                                            << "more pieces";
    QTest::newRow("injection as a name") << "GetItems"
                                         << "x"
                                         << "No) OR (1=1"
                                         << "Unknown parameter";
    // Beyond what SQLite takes: an expression tree too deep, a LIKE pattern too long.
    QTest::newRow("996 pieces") << "GetItems" << QStringList(996, "rose").join(',')
                                << QStringList(996, "Search").join(',')
                                << "ParamValue has 996 comma-separated pieces; at most 100";
    QTest::newRow("a piece of 50000 characters")
        << "GetItems" << QString(50000, QLatin1Char('x')) << "Search"
        << "A ParamValue piece of 50000 characters is too long; at most 1000";
    // Only one value is given, so the count of the names must be checked by itself, apart from
    // that of the values.
    QTest::newRow("one name more than allowed")
        << "GetItems"
        << "rose" << QStringList(TItemSearch::MaxPieces + 1, "Search").join(',')
        << "ParamName has 101 comma-separated pieces";
    QTest::newRow("one character more than allowed")
        << "GetItems" << QString(TItemSearch::MaxPieceLength + 1, QLatin1Char('x')) << "Search"
        << "piece of 1001 characters is too long";
}

void TestBackOfficeServer::refusesBadSearches() {
    QFETCH(QString, procedure);
    QFETCH(QString, values);
    QFETCH(QString, names);
    QFETCH(QString, message);
    Start();
    const TReply reply = TBackOfficeClient(FPort).Items(values, names, procedure);
    QCOMPARE(reply.Status, 400);
    // Only a part of the message is compared, so its wording may grow around that part.
    QVERIFY2(QString::fromUtf8(reply.Body).contains(message), reply.Body.constData());
}

void TestBackOfficeServer::answersTemplates() {
    Start();
    const TReply reply = TBackOfficeClient(FPort).Get("/GetTemplates");
    QCOMPARE(reply.Status, 200);
    QCOMPARE(reply.ContentType, QByteArray("application/json; charset=utf-8"));
    const QJsonArray templates = reply.Array();
    QCOMPARE(templates.size(), 3);
    QSet<QString> barcodes;
    for (const QJsonValue value : templates) {
        const QJsonObject object = value.toObject();
        // Both lists are sorted, so this checks which members are there, not their order.
        QStringList keys = object.keys();
        QStringList wanted = TemplateMembers;
        keys.sort();
        wanted.sort();
        QCOMPARE(keys, wanted);
        QVERIFY(object.value("ID").isDouble());
        QVERIFY(object.value("Name").isString());
        QVERIFY(object.value("Height").toDouble() > 0);
        QVERIFY(object.value("Width").toDouble() > 0);
        QVERIFY(object.value("FontSize").isDouble());
        // toInt() gives 0 for a number that is not whole, so 10.5 would be compared with 0 and
        // fail.
        QCOMPARE(object.value("FontSize").toDouble(), double(object.value("FontSize").toInt()));
        QVERIFY(object.value("Image").isNull());
        const QString fields = object.value("DataFields").toString();
        // Finds a CR without an LF after it or an LF without a CR before it; lines must be
        // separated by the pair alone.
        QVERIFY(!fields.contains(QRegularExpression(QStringLiteral("\r(?!\n)|(?<!\r)\n"))));
        // A line such as "Description,24,LEFT,NORMAL,NONE" has five parts: the first must name an
        // item field, and the last is the barcode kind gathered here.
        for (const QString& line : fields.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            const QStringList parts = line.split(QLatin1Char(','));
            QCOMPARE(parts.size(), 5);
            QVERIFY2(ItemFields.contains(parts[0]), qPrintable(line));
            barcodes << parts[4];
        }
    }
    // Together the seeded templates must use each of these three kinds and no other.
    QCOMPARE(barcodes, QSet<QString>({"NONE", "Code128", "QRCode"}));
}

void TestBackOfficeServer::publishesTemplates() {
    Start();
    TBackOfficeClient client(FPort);
    // Two templates whose values sit at the edges: special characters, fractions and a name of the
    // greatest length.
    const QByteArray document = Fixture("published_templates.json");
    QVERIFY(!document.isEmpty());
    const TReply put = client.Publish(document);
    QCOMPARE(put.Status, 200);

    const QJsonArray templates = client.Get("/GetTemplates").Array();
    QCOMPARE(templates.size(), 2);
    const QJsonObject first = templates[0].toObject();
    QCOMPARE(first.value("ID").toInt(), 1);
    // Quotes, plus, percent sign, blank and ampersand each mean something in JSON or in a web
    // address, and must come back unchanged.
    QCOMPARE(first.value("Name").toString(), QStringLiteral("Price \"big\" +20% & Co"));
    QCOMPARE(first.value("Height").toDouble(), 25.5);
    QCOMPARE(first.value("Width").toDouble(), 400.0);
    QCOMPARE(first.value("FontSize").toInt(), 10);
    QCOMPARE(first.value("DataFields").toString(),
             QStringLiteral("Description,24,LEFT,NORMAL,NONE\r\nPrice,30,RIGHT,NORMAL,NONE\r\n"));
    QVERIFY(first.value("Image").isNull());
    const QJsonObject second = templates[1].toObject();
    QCOMPARE(second.value("ID").toInt(), 2);
    // Counted in code points: a character beyond the basic plane takes two QChars and would count
    // twice with size(). 50 is the most a name may have.
    QCOMPARE(second.value("Name").toString().toUcs4().size(), 50);
    QCOMPARE(second.value("Width").toDouble(), 450.25);

    // An empty table empties the service.
    QCOMPARE(client.Publish("[\n\n]").Status, 200);
    QCOMPARE(client.Get("/GetTemplates").Array().size(), 0);
}

void TestBackOfficeServer::refusesBadDocuments_data() {
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QString>("message");
    // Wraps the members in an array with one object and encodes it for the address. The row "not
    // JSON" thus sends [{"ID": 1, "Name": }], which has no value after the colon.
    const auto doc = [](const char* members) {
        return "templates=" + QUrl::toPercentEncoding(
                                  QStringLiteral("[{\"ID\": 1, %1}]").arg(QLatin1String(members)));
    };
    // Everything a template needs except its name. In a raw literal the \r stays two characters,
    // which is the JSON escape the service expects.
    const char* const good =
        R"("Height": 10, "Width": 20, "FontSize": 10, "DataFields": "No,20\r", "Image": null)";
    QTest::newRow("no parameter") << QByteArray("other=1") << "missing";
    QTest::newRow("not JSON") << doc("\"Name\": ") << "not valid JSON";
    QTest::newRow("not an array") << ("templates=" + QUrl::toPercentEncoding("{}")) << "array";
    QTest::newRow("element not an object")
        << ("templates=" + QUrl::toPercentEncoding("[1]")) << "not an object";
    QTest::newRow("no Name") << doc(good) << "Name";
    QTest::newRow("Name a number")
        << doc(R"("Name": 5, "Height": 10, "Width": 20, "FontSize": 10, "DataFields": "")")
        << "Name";
    // 51 times the letter Ü, one character more than allowed; in UTF-8 it would be 102 bytes.
    QTest::newRow("Name of 51 characters")
        << ("templates=" +
            QUrl::toPercentEncoding(
                QStringLiteral(R"([{"Name": "%1", "Height": 10, "Width": 20, "FontSize": 10, )"
                               R"("DataFields": ""}])")
                    .arg(QString(51, QChar(0xDC)))))
        << "longer than 50";
    // The raw literal sends the escape itself. D800 is the first half of a pair, and with no
    // second half after it there is no character it could stand for.
    QTest::newRow("Name with half a surrogate pair")
        << doc(R"("Name": "A\ud800x", "Height": 10, "Width": 20, "FontSize": 10, "DataFields": "")")
        << "not valid JSON: invalid escape sequence";
    QTest::newRow("Height a text")
        << doc(R"("Name": "A", "Height": "10", "Width": 20, "FontSize": 10, "DataFields": "")")
        << "Height";
    QTest::newRow("Width negative")
        << doc(R"("Name": "A", "Height": 10, "Width": -1, "FontSize": 10, "DataFields": "")")
        << "Width";
    // A double ends near 1.8e308, so this number cannot be held and the document is refused while
    // it is parsed.
    QTest::newRow("Height beyond double")
        << doc(R"("Name": "A", "Height": 1e999, "Width": 20, "FontSize": 10, "DataFields": "")")
        << "not valid JSON";
    QTest::newRow("FontSize fractional")
        << doc(R"("Name": "A", "Height": 10, "Width": 20, "FontSize": 10.5, "DataFields": "")")
        << "FontSize";
    // A whole number, but far above 2147483647, the most a 32-bit integer holds.
    QTest::newRow("FontSize too big")
        << doc(R"("Name": "A", "Height": 10, "Width": 20, "FontSize": 1e10, "DataFields": "")")
        << "FontSize";
    QTest::newRow("no DataFields")
        << doc(R"("Name": "A", "Height": 10, "Width": 20, "FontSize": 10)") << "DataFields";
    QTest::newRow("Image not Base64")
        << doc(R"("Name": "A", "Height": 10, "Width": 20, "FontSize": 10, "DataFields": "", "Image": "@@")")
        << "Base64";
    // The first template is good, yet nothing of the document may be stored. The message counts
    // from 1.
    QTest::newRow("second template bad")
        << ("templates=" +
            QUrl::toPercentEncoding(
                R"([{"Name": "A", "Height": 10, "Width": 20, "FontSize": 10, "DataFields": ""},)"
                R"( {"Name": "B", "Height": 10, "Width": 20, "FontSize": "x", "DataFields": ""}])"))
        << "Template 2";
    // Encoded by hand to keep the plus bare, since toPercentEncoding would make it %2B. Kept as a
    // plus it breaks the JSON; read as a blank it would leave a valid document, and the answer
    // would be 200.
    QTest::newRow("plus taken as blank would be valid")
        << QByteArray("templates=[{\"Name\":+\"A\",\"Height\":10,\"Width\":20,\"FontSize\":10,"
                      "\"DataFields\":\"\"}]")
               .replace("\"", "%22")
               .replace("[", "%5B")
               .replace("]", "%5D")
               .replace("{", "%7B")
               .replace("}", "%7D")
        << "not valid JSON";
}

void TestBackOfficeServer::refusesBadDocuments() {
    QFETCH(QByteArray, query);
    QFETCH(QString, message);
    Start();
    // Two records of the state: what clients see, and the bytes of the file, which would also show
    // a write that was made and then undone.
    const QByteArray before = TemplatesNow();
    const QByteArray file = FileDigest(DbPath());

    // The document travels in the address; the body of the POST stays empty.
    const TReply reply = TBackOfficeClient(FPort).Send("POST", "/PutTemplates?" + query);
    QCOMPARE(reply.Status, 400);
    QVERIFY2(QString::fromUtf8(reply.Body).contains(message), reply.Body.constData());

    QCOMPARE(TemplatesNow(), before);
    QCOMPARE(FileDigest(DbPath()), file);
}

void TestBackOfficeServer::publishesAndFetchesAHundredTemplates() {
    Start();
    QList<TTemplateRecord> sent;
    for (int i = 1; i <= 100; ++i) {
        TTemplateRecord record;
        record.Id = qint64(i) * 3; // the client's own numbers; the service numbers anew
        record.Name = QStringLiteral("Label %1 \"Ü\" & +%2").arg(i).arg(i % 7);
        // Halves have an exact binary form, so heights can be compared for equality; the first is
        // 101.5, the last 200.5.
        record.Height = 100 + i + 0.5;
        record.Width = 200 + i;
        record.FontSize = 8 + i % 5;
        record.DataFields = QStringLiteral("Description,%1,LEFT,NORMAL,NONE\nNo,20,CENTER,NORMAL,"
                                           "QRCode\nPrice,%2,RIGHT,THIN,NONE\n")
                                .arg(10 + i % 20)
                                .arg(20 + i % 9);
        sent << record;
    }
    TBackOfficeClient client(FPort);
    const TReply put = client.Publish(ClientDocument(sent));
    QCOMPARE(put.Status, 200);

    const QJsonArray received = client.Get("/GetTemplates").Array();
    QCOMPARE(received.size(), sent.size());
    for (qsizetype i = 0; i < sent.size(); ++i) {
        const QJsonObject object = received[i].toObject();
        // The service numbers from 1 in the order sent: the first template went out with 3 and
        // comes back with 1, the last went out with 300 and comes back with 100.
        QCOMPARE(object.value("ID").toInt(), int(i + 1));
        QCOMPARE(object.value("Name").toString(), sent[i].Name);
        QCOMPARE(object.value("Height").toDouble(), sent[i].Height);
        QCOMPARE(object.value("Width").toDouble(), sent[i].Width);
        QCOMPARE(object.value("FontSize").toInt(), sent[i].FontSize);
        // A copy, because replace() changes the text in place. Lines went out ending in CR alone
        // and come back ending in CR and LF.
        QString fields = sent[i].DataFields;
        QCOMPARE(object.value("DataFields").toString(), fields.replace("\n", "\r\n"));
    }
}

void TestBackOfficeServer::capsRequestSize_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<qint64>("addressBytes");
    QTest::addColumn<qint64>("bodyBytes");
    QTest::addColumn<int>("status");
    // The defaults, which Start() uses as well, so the rows follow when the limits are changed.
    const TBackOfficeServer::TOptions limits;
    QTest::newRow("body over the cap")
        << QByteArray("POST") << qint64(0) << limits.MaxBodyBytes + 1 << 413;
    QTest::newRow("body at the cap")
        << QByteArray("POST") << qint64(0) << limits.MaxBodyBytes << 200;
    // The padding alone is already over the limit, whatever the rest of the request head adds to
    // it.
    QTest::newRow("address over the cap")
        << QByteArray("GET") << limits.MaxHeadBytes + 1 << qint64(0) << 413;
    // The 4096 bytes leave room for the path and the header lines, which count towards the same
    // limit.
    QTest::newRow("long address under the cap")
        << QByteArray("GET") << limits.MaxHeadBytes - 4096 << qint64(0) << 200;
}

void TestBackOfficeServer::capsRequestSize() {
    QFETCH(QByteArray, method);
    QFETCH(qint64, addressBytes);
    QFETCH(qint64, bodyBytes);
    QFETCH(int, status);
    Start();
    const QByteArray before = TemplatesNow();
    // The template list, an encoded empty array, stands in the address, so the body is mere
    // ballast. It also makes a wrongly accepted request visible, because publishing an empty list
    // would remove the seeded templates.
    const QByteArray path = method == "POST" ? QByteArray("/PutTemplates?templates=%5B%5D")
                                             : QByteArray("/GetTemplates?x=1");
    const QByteArray padding =
        addressBytes > 0 ? "&pad=" + QByteArray(addressBytes, 'x') : QByteArray();
    TBackOfficeClient client(FPort);
    const TReply reply = client.Send(method, path + padding, QByteArray(bodyBytes, 'b'));
    QCOMPARE(reply.Status, status);
    if (status == 413)
        QCOMPARE(TemplatesNow(), before);
    // The service goes on serving.
    QCOMPARE(client.Get("/GetTemplates").Status, 200);
}

void TestBackOfficeServer::keepsFramingOnKeptConnections() {
    Start();
    TBackOfficeClient client(FPort);
    // Bodies that contain what looks like request heads must be counted as bodies.
    const QByteArray lookalike =
        QByteArray("GET /x HTTP/1.1\r\nContent-Length: 99999999\r\n\r\n").repeated(20000);
    // The body is 45 bytes repeated 20000 times, 900000 in all. If the server stopped reading it
    // too early, the rest would be taken for a request to /x and the following GET would not get
    // its 200. Three rounds show that no bytes are left over from one to the next.
    for (int round = 0; round < 3; ++round) {
        const TReply put = client.Send("POST", "/PutTemplates?templates=%5B%5D", lookalike);
        QCOMPARE(put.Status, 200);
        QCOMPARE(client.Get("/GetTemplates").Status, 200);
    }
}

void TestBackOfficeServer::routesAndMethods_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("allow");
    QTest::newRow("unknown path") << QByteArray("GET") << QByteArray("/GetUsers") << 404
                                  << QByteArray();
    QTest::newRow("root") << QByteArray("GET") << QByteArray("/") << 404 << QByteArray();
    // Paths are compared with their case, unlike the parameter names of a search.
    QTest::newRow("other case") << QByteArray("GET") << QByteArray("/gettemplates") << 404
                                << QByteArray();
    QTest::newRow("POST GetData") << QByteArray("POST") << QByteArray("/GetData") << 405
                                  << QByteArray("GET");
    QTest::newRow("DELETE GetTemplates")
        << QByteArray("DELETE") << QByteArray("/GetTemplates") << 405 << QByteArray("GET");
    // The request carries a valid empty list, so carrying it out despite the wrong method would
    // empty the templates, which the test would notice.
    QTest::newRow("GET PutTemplates")
        << QByteArray("GET") << QByteArray("/PutTemplates?templates=%5B%5D") << 405
        << QByteArray("POST");
}

void TestBackOfficeServer::routesAndMethods() {
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(int, status);
    QFETCH(QByteArray, allow);
    Start();
    const QByteArray before = TemplatesNow();
    const TReply reply = TBackOfficeClient(FPort).Send(method, path);
    QCOMPARE(reply.Status, status);
    // Allow names the permitted method with a 405 and must be absent, read as empty, with a 404.
    QCOMPARE(reply.Allow, allow);
    QCOMPARE(TemplatesNow(), before);
}

void TestBackOfficeServer::asksForCredentials_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("authorization");
    QTest::addColumn<int>("status");
    const QByteArray items = "/GetData?ProcName=GetItems&ParamValue=&ParamName=Search";
    // Encodes the bytes of the literal as they stand, so the last letter goes out as UTF-8.
    const auto basic = [](const char* pair) {
        return "Basic " + QByteArray(pair).toBase64();
    };
    QTest::newRow("none") << items << QByteArray() << 401;
    // Credentials come before the path: without them an unknown path is answered like a known one,
    // and the 404 appears only in the last row.
    QTest::newRow("none, unknown path") << QByteArray("/Nothing") << QByteArray() << 401;
    QTest::newRow("wrong password") << items << basic("clerk:s3cret!") << 401;
    QTest::newRow("wrong user") << items << basic("Clerk:s3cret:ü") << 401;
    // This is also what would remain if the pair were split at its last colon or the password cut
    // at its own.
    QTest::newRow("password prefix") << items << basic("clerk:s3cret") << 401;
    QTest::newRow("no colon") << items << basic("clerks3cret:ü") << 401;
    QTest::newRow("not Base64") << items << QByteArray("Basic !!!") << 401;
    QTest::newRow("other scheme") << items << QByteArray("Bearer abc") << 401;
    QTest::newRow("right") << items << basic("clerk:s3cret:ü") << 200;
    // The name of the scheme is not case-sensitive in HTTP.
    QTest::newRow("right, scheme in lower case")
        << items << "basic " + QByteArray("clerk:s3cret:ü").toBase64() << 200;
    QTest::newRow("right, unknown path")
        << QByteArray("/Nothing") << basic("clerk:s3cret:ü") << 404;
}

void TestBackOfficeServer::asksForCredentials() {
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, authorization);
    QFETCH(int, status);
    TBackOfficeServer::TOptions options;
    options.User = QStringLiteral("clerk");
    options.Password = QStringLiteral("s3cret:ü"); // a colon belongs to the password
    Start(options);
    const TReply reply = TBackOfficeClient(FPort).Send("GET", path, {}, authorization);
    QCOMPARE(reply.Status, status);
    if (status == 401) {
        QCOMPARE(reply.Challenge, QByteArray("Basic realm=\"Stikora\""));
        // The refusal must not repeat any of the password to the client.
        QVERIFY(!reply.Body.contains("s3cret"));
    } else {
        QVERIFY(reply.Challenge.isEmpty());
    }
}

void TestBackOfficeServer::refusesAForeignDatabase() {
    {
        // The table has a name the server uses too, but other columns, so finding the name alone
        // is not enough to accept the file. The block closes the connection before the digest is
        // taken.
        TDirectDb db(DbPath());
        QVERIFY(db.Exec(QStringLiteral("CREATE TABLE Templates (ID INTEGER PRIMARY KEY, Name "
                                       "TEXT)"),
                        {}));
    }
    const QByteArray before = FileDigest(DbPath());
    // The constructor itself must throw, before anything listens, and leave the foreign file byte
    // for byte as it was.
    QVERIFY_THROWS_EXCEPTION(TBackOfficeException, TBackOfficeServer server(DbPath()));
    QCOMPARE(FileDigest(DbPath()), before);

    QFile text(FDir->filePath(QStringLiteral("notes.db")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("These are not the droids.\n");
    text.close();
    // A plain text file is refused in the same way as a database with other tables.
    QVERIFY_THROWS_EXCEPTION(TBackOfficeException, TBackOfficeServer server(text.fileName()));
}

// The server and its clients run in this process on the event loop of a QCoreApplication; no
// display is needed.
QTEST_GUILESS_MAIN(TestBackOfficeServer)
#include "test_backoffice_server.moc"

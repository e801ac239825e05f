// The back-office client against the reference back-office, in-process on a free
// loopback port over real SQLite files.

#include "backoffice_server.h"

#include "base/exception.h"
#include "data/mem_data_set.h"
#include "data/templates_json.h"
#include "service/rest_module.h"
#include "templates/database_module.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray FileHash(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so no case sees
// the templates or settings that an earlier one left behind.
class TestRestModuleBackOffice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void itemSearch_data();
    void itemSearch();
    void publishThenFetchAHundredTemplates();
    void storeSyncsWithTheBackOffice();
    void credentials();

private:
    // Reads the port from the running server on every call, so Listen() must have been called
    // first. User and password stay empty here; credentials() fills them in on its own copy.
    TServiceSettings Settings() const {
        return {QStringLiteral("127.0.0.1:%1").arg(FServer->Port()), QStringLiteral("GetItems"),
                QStringLiteral("Search"), QString(), QString()};
    }
    // Declared before FServer, because members are destroyed in reverse order and the server has
    // to go before the folder that holds its database.
    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<TBackOfficeServer> FServer;
};

void TestRestModuleBackOffice::init() {
    FDir = std::make_unique<QTemporaryDir>();
    FServer = std::make_unique<TBackOfficeServer>(FDir->filePath(QStringLiteral("office.db")));
    FServer->Listen(0);
}

void TestRestModuleBackOffice::cleanup() {
    FServer.reset();
    FDir.reset();
}

void TestRestModuleBackOffice::itemSearch_data() {
    QTest::addColumn<QString>("search");
    // Zero or more is the exact row count, -1 means GetData must throw, and -2 means more than one
    // row without fixing the number.
    QTest::addColumn<int>("found");
    QTest::newRow("number") << "100001" << 1;
    QTest::newRow("word") << "Tulip, white" << -1; // a comma splits the texts: refused
    QTest::newRow("description part") << "single stem" << -2;
    QTest::newRow("nothing") << "no such flower" << 0;
    // Pasted into SQL as it stands, the quotes would close the text and add a condition that is
    // true for every row. Zero rows shows it is looked up as plain text.
    QTest::newRow("injection") << "x' OR '1'='1" << 0;
    // Cut at the ampersand this would shrink to a search for "a", and an unescaped # or + would
    // also change its meaning in a URL.
    QTest::newRow("separators") << "a&b=c #1+2 Ünï" << 0;
    // In a SQL LIKE pattern a bare % matches any text and would return the whole list.
    QTest::newRow("wildcard is literal") << "%" << 0;
}

void TestRestModuleBackOffice::itemSearch() {
    QFETCH(QString, search);
    QFETCH(int, found);
    const QString database = FDir->filePath(QStringLiteral("office.db"));
    const QByteArray before = FileHash(database);
    TRestModule client([this] { return Settings(); });
    if (found == -1) {
        QVERIFY_THROWS_EXCEPTION(TException, client.GetData(search));
        return;
    }
    TMemDataSet& items = client.GetData(search);
    // Checked before the count, so a search that finds nothing must still deliver the five
    // columns.
    QCOMPARE(items.FieldNames(), (QStringList{"No", "Description", "Price", "Barcode", "Unit"}));
    if (found >= 0)
        QCOMPARE(items.RecordCount(), found);
    else
        QVERIFY(items.RecordCount() > 1);
    for (items.First(); !items.Eof(); items.Next())
        QVERIFY(items.FieldByName(QStringLiteral("No")).AsString().contains(search) ||
                items.FieldByName(QStringLiteral("Description"))
                    .AsString()
                    .contains(search, Qt::CaseInsensitive));
    QCOMPARE(FileHash(database), before); // a search never writes
}

void TestRestModuleBackOffice::publishThenFetchAHundredTemplates() {
    TMemDataSet table;
    AddTemplateFields(table);
    table.Open();
    // The values differ by row so that a mix-up shows: row 7 is named Shelf "7" & 50% + more, with
    // height 32.5 and font size 11. Only %1 is a place marker for arg(); the % before the blank
    // stays.
    for (int i = 0; i < 100; ++i)
        table.AppendRecord(
            {QVariant(), QStringLiteral("Shelf \"%1\" & 50% + more").arg(i), 25.5 + i, 450,
             10 + i % 3,
             QStringLiteral("Description,24,LEFT,NORMAL,NONE\r\nNo,%1,CENTER,NORMAL,QRCode\r\n")
                 .arg(20 + i),
             QVariant()});
    TRestModule client([this] { return Settings(); });
    client.PutOnlineTemplates(table);

    TMemDataSet& fetched = client.GetOnlineTemplates();
    QCOMPARE(fetched.RecordCount(), 100);
    int i = 0;
    // Rows are matched by position, so they must come back in the order in which they were
    // published.
    for (fetched.First(); !fetched.Eof(); fetched.Next(), ++i) {
        QCOMPARE(fetched.FieldByName(QStringLiteral("Name")).AsString(),
                 QStringLiteral("Shelf \"%1\" & 50% + more").arg(i));
        QCOMPARE(fetched.FieldByName(QStringLiteral("Height")).AsFloat(), 25.5 + i);
        QCOMPARE(fetched.FieldByName(QStringLiteral("FontSize")).AsInteger(), 10 + i % 3);
        // Each line comes back as a line; the field lines read the same.
        const std::vector<TFieldLine> lines =
            ReadFieldLines(fetched.FieldByName(QStringLiteral("DataFields")).AsString());
        QCOMPARE(lines.size(), std::size_t(2));
        QCOMPARE(lines[1].FontSize, 20 + i);
        QCOMPARE(lines[1].Barcode, TPrintLabelBarcodeType::QRCode);
    }
}

// The administrator's round: push the shipped templates, change nothing locally, pull
// them into another store.
void TestRestModuleBackOffice::storeSyncsWithTheBackOffice() {
    const QString shipped = FDir->filePath(QStringLiteral("Stikora.db"));
    QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/Stikora.db"),
                        shipped));
    // QFile::copy takes over the permissions of the source. A read-only original would give a copy
    // that the store cannot write to.
    QFile::setPermissions(shipped, QFile::ReadOwner | QFile::WriteOwner);
    TDatabaseModule store(shipped);
    TRestModule client([this] { return Settings(); });
    client.PutOnlineTemplates(store.TemplatesTable());
    // The same store is emptied and refilled from the download, so the names below have been
    // through the server and back, in their old order.
    store.ClearAndInsertData(client.GetOnlineTemplates());
    QStringList names;
    for (store.TemplatesTable().First(); !store.TemplatesTable().Eof();
         store.TemplatesTable().Next())
        names << store.TemplatesTable().FieldByName(QStringLiteral("Name")).AsString();
    QCOMPARE(names, (QStringList{"Text label", "Code 128 label", "QR label"}));
}

void TestRestModuleBackOffice::credentials() {
    // Stops the open server from init() first, as the new one uses the same database file.
    FServer.reset();
    TBackOfficeServer::TOptions options;
    options.User = QStringLiteral("clerk");
    options.Password = QStringLiteral("s3cret");
    FServer =
        std::make_unique<TBackOfficeServer>(FDir->filePath(QStringLiteral("office.db")), options);
    FServer->Listen(0);
    // Taken after Listen(), since the new server has a port of its own.
    TServiceSettings settings = Settings();
    // Captured by reference: the changes to settings below reach the client without building a new
    // one.
    TRestModule client([&] { return settings; });
    QVERIFY_THROWS_EXCEPTION(TException, client.GetFieldNames()); // none stored
    settings.Username = QStringLiteral("clerk");
    settings.Password = QStringLiteral("s3cret");
    QCOMPARE(client.GetFieldNames().size(), 5);
    // The call before succeeded, so this also shows that an earlier login does not carry a wrong
    // password through.
    settings.Password = QStringLiteral("guess");
    try {
        client.GetFieldNames();
        QFAIL("accepted a wrong password");
    } catch (const TException& e) {
        QCOMPARE(e.Message(), QStringLiteral("Login failed"));
    }
}

// Creates a QCoreApplication without a GUI, which applicationDirPath() needs to find the shipped
// database.
QTEST_GUILESS_MAIN(TestRestModuleBackOffice)
#include "test_rest_module_backoffice.moc"

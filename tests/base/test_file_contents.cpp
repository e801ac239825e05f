/*
 * FileContents must return a file's bytes unchanged, and for a file that does not exist must throw
 * an error with the path and the system's reason.
 */
#include "base/file_contents.h"

#include "../support/throws_message.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestFileContents : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsEveryByte();
    void missingFileNamesPathAndCause();
};

void TestFileContents::readsEveryByte() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("samples.json"));
    // The length is given because a zero byte sits inside the text and would otherwise end it.
    const QByteArray bytes("\xEF\xBB\xBF[\r\n\0{}]", 9);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    // Closing flushes buffered bytes before the file is read by path.
    file.close();
    QCOMPARE(FileContents(path), bytes);
}

void TestFileContents::missingFileNamesPathAndCause() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("none.sql"));
    QVERIFY_THROWS_MESSAGE(FileContents(path),
                           QStringLiteral("Cannot read %1: No such file or directory").arg(path));
}

QTEST_GUILESS_MAIN(TestFileContents)
#include "test_file_contents.moc"

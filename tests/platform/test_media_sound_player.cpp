// TMediaSoundPlayer over the real QtMultimedia back end: where a bare sound name is found,
// and that the built-in notice really plays here.

#include "platform/media_sound_player.h"

#include <QDir>
#include <QFile>
#include <QMediaPlayer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestMediaSoundPlayer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void builtInSoundIsAnMp3();
    void resolve_data();
    void resolve();
    void playsTheBuiltInSound();
    void missingSoundIsSkipped();
};

void TestMediaSoundPlayer::builtInSoundIsAnMp3() {
    QFile sound(QStringLiteral(":/sounds/notification.mp3"));
    QVERIFY(sound.open(QIODevice::ReadOnly));
    const QByteArray bytes = sound.readAll();
    QVERIFY(bytes.size() > 1000);
    // An MPEG audio frame starts with 11 set sync bits (or an ID3 tag comes first).
    QVERIFY(bytes.startsWith("ID3") ||
            (quint8(bytes.at(0)) == 0xFF && (quint8(bytes.at(1)) & 0xE0) == 0xE0));
}

void TestMediaSoundPlayer::resolve_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("inDocuments");
    QTest::addColumn<QString>("expected"); // "docs:" + name: the copy in the documents folder
    QTest::newRow("built in") << "notification.mp3" << false << ":/sounds/notification.mp3";
    QTest::newRow("the operator's copy first")
        << "notification.mp3" << true << "docs:notification.mp3";
    QTest::newRow("only in documents") << "beep.mp3" << true << "docs:beep.mp3";
    QTest::newRow("nowhere") << "beep.mp3" << false << "";
    QTest::newRow("empty") << "" << false << "";
}

void TestMediaSoundPlayer::resolve() {
    QFETCH(QString, name);
    QFETCH(bool, inDocuments);
    QFETCH(QString, expected);
    QTemporaryDir documents;
    QVERIFY(documents.isValid());
    if (inDocuments) {
        QFile copy(documents.filePath(name));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write("not played here");
    }
    const TMediaSoundPlayer player({documents.path()});
    if (expected.startsWith(QLatin1String("docs:")))
        expected = QDir(documents.path()).filePath(expected.mid(5));
    QCOMPARE(player.Resolve(name), expected);
}

void TestMediaSoundPlayer::playsTheBuiltInSound() {
    TMediaSoundPlayer player;
    player.Play(QStringLiteral("notification.mp3"));
    auto* media = player.findChild<QMediaPlayer*>();
    QVERIFY(media);
    QCOMPARE(media->source(), QUrl(QStringLiteral("qrc:/sounds/notification.mp3")));
    QList<QMediaPlayer::MediaStatus> statuses{media->mediaStatus()};
    connect(media, &QMediaPlayer::mediaStatusChanged, this,
            [&statuses](QMediaPlayer::MediaStatus status) { statuses << status; });
    // Decoded: the length is known and the status moves on to loaded or further.
    QTRY_VERIFY_WITH_TIMEOUT(media->mediaStatus() == QMediaPlayer::LoadedMedia ||
                                 media->mediaStatus() == QMediaPlayer::BufferingMedia ||
                                 media->mediaStatus() == QMediaPlayer::BufferedMedia ||
                                 media->mediaStatus() == QMediaPlayer::EndOfMedia ||
                                 media->error() != QMediaPlayer::NoError,
                             10000);
    QVERIFY2(media->error() == QMediaPlayer::NoError, qPrintable(media->errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(media->duration() > 0, 10000);
    QVERIFY2(media->duration() < 500, qPrintable(QString::number(media->duration())));
    // Also without an audio device (GStreamer then plays into a sink of its own choosing).
    QTRY_COMPARE_WITH_TIMEOUT(media->mediaStatus(), QMediaPlayer::EndOfMedia, 10000);
    QCOMPARE(media->error(), QMediaPlayer::NoError);
}

void TestMediaSoundPlayer::missingSoundIsSkipped() {
    QTemporaryDir documents;
    TMediaSoundPlayer player({documents.path()});
    player.Play(QStringLiteral("no-such-sound.mp3"));
    // Nothing to play: no player is even made.
    QVERIFY(!player.findChild<QMediaPlayer*>());
}

QTEST_MAIN(TestMediaSoundPlayer)
#include "test_media_sound_player.moc"

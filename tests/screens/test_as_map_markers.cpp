/*
 * Tests how map markers turn their text into a title and a note, and how one marker list is copied
 * into another. The text test is table-driven: each row gives a text with bars and the two strings
 * expected from it. The copy tests fill a source list, call Assign() on a target and then change
 * one side to show that the other keeps its own data.
 */
#include "screens/as_map_markers.h"

#include <QGuiApplication>
#include <QTest>

class TTestAsMapMarkers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void titleAndNote_data();
    void titleAndNote();
    void assignCopiesInOrder();
    void assignGivesOwnIcons();
};

void TTestAsMapMarkers::titleAndNote_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("note");
    // Of n parts the first n / 2, rounded down, go to the title and the rest to the note, each
    // followed by a space. Three parts give 3 / 2 = 1, so "A " and "B C ".
    QTest::newRow("three parts") << "A|B|C"
                                 << "A "
                                 << "B C ";
    QTest::newRow("shop and street") << "Shop|Main Street 5"
                                     << "Shop "
                                     << "Main Street 5 ";
    QTest::newRow("no bar") << "Main Street 5"
                            << ""
                            << "Main Street 5 ";
    QTest::newRow("four parts") << "A|B|C|D"
                                << "A B "
                                << "C D ";
    // Bars at both ends give the parts "", "x" and "". The last empty part still adds its space,
    // hence the two blanks after x.
    QTest::newRow("empty parts kept") << "|x|"
                                      << " "
                                      << "x  ";
    QTest::newRow("empty") << ""
                           << ""
                           << " ";
}

void TTestAsMapMarkers::titleAndNote() {
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QString, note);
    const auto [gotTitle, gotNote] = TAsMapMarker::TitleAndNote(text);
    QCOMPARE(gotTitle, title);
    QCOMPARE(gotNote, note);
}

void TTestAsMapMarkers::assignCopiesInOrder() {
    TAsMapMarkers source;
    TAsMapMarker& first = source.Add();
    first.Latitude = 52.52;
    first.Longitude = 13.405;
    first.Title = QStringLiteral("Shop|Main Street 5");
    // The first marker is written again after this Add(), so the list must keep references to
    // earlier markers valid when it grows.
    TAsMapMarker& second = source.Add();
    second.Latitude = -33.86;
    second.Longitude = 151.2;
    second.Title = QStringLiteral("Depot");
    TAsMapMarkers target;
    // The target starts with three markers, so a Count() of 2 shows that Assign() replaces the old
    // content and does not append.
    target.Add().Title = QStringLiteral("left over");
    target.Add();
    target.Add();

    target.Assign(source);
    QCOMPARE(target.Count(), 2);
    QCOMPARE(target[0].Latitude, 52.52);
    QCOMPARE(target[0].Longitude, 13.405);
    QCOMPARE(target[0].Title, QStringLiteral("Shop|Main Street 5"));
    QCOMPARE(target[1].Latitude, -33.86);
    QCOMPARE(target[1].Title, QStringLiteral("Depot"));
    QVERIFY(target[0].Icon.isNull());
    QVERIFY(target[1].Icon.isNull());
    // Copies, not the source's markers.
    first.Title = QStringLiteral("changed");
    QCOMPARE(target[0].Title, QStringLiteral("Shop|Main Street 5"));
    QVERIFY(&target[0] != &source[0]);
}

void TTestAsMapMarkers::assignGivesOwnIcons() {
    TAsMapMarkers source;
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    source.Add().Icon = icon;
    source.Add();
    TAsMapMarkers target;
    target.Assign(source);
    QCOMPARE(target[0].Icon, icon);
    QVERIFY(target[1].Icon.isNull());
    // Painting over the source's icon leaves the copy's as it was.
    source[0].Icon.fill(Qt::blue);
    QCOMPARE(target[0].Icon.pixelColor(3, 3), QColor(Qt::red));
    // And the other way round.
    target[0].Icon.fill(Qt::green);
    QCOMPARE(source[0].Icon.pixelColor(3, 3), QColor(Qt::blue));
}

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    TTestAsMapMarkers test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_as_map_markers.moc"

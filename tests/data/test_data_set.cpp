/*
 * The cursor, editing, filter and search rules of an in-memory data set are pinned down here,
 * along with the exact texts of its errors. Many tests fill the same five records, move the cursor
 * and read the effect through RecNo, Bof, Eof, State and the fields. A TField reference follows
 * the cursor, and shows the pending record during an edit or insert. Changes go from Edit, Insert
 * or Append through the field setters to Post or Cancel. Record numbers count from 1 within the
 * visible records, and 0 means there is no record.
 */
#include "../support/throws_message.h"

#include "base/exception.h"
#include "data/mem_data_set.h"

#include <QDate>
#include <QLocale>
#include <QTest>

// Five items; ID runs 1..5 in record order. Item 4 has no name and no price.
static void FillItems(TMemDataSet& ds) {
    // Fields have to be added before Open, as AddField throws on an open set.
    ds.AddField(QStringLiteral("ID"), TFieldType::ftInteger);
    ds.AddField(QStringLiteral("Name"), TFieldType::ftWideString, 40);
    ds.AddField(QStringLiteral("Price"), TFieldType::ftFloat);
    ds.Open();
    ds.AppendRecord({1, QStringLiteral("Rose"), 2.5});
    ds.AppendRecord({2, QStringLiteral("Tulip"), 1.25});
    ds.AppendRecord({3, QStringLiteral("rosemary"), 10});
    // An invalid QVariant is stored as null.
    ds.AppendRecord({4, QVariant(), QVariant()});
    ds.AppendRecord({5, QStringLiteral("Lily"), 4});
    // Appending leaves the cursor on the newest record, so it is put back on record 1, where the
    // tests start.
    ds.First();
}

// Walks from the first record to Eof, so an active filter limits the list. The cursor ends on the
// last visible record, so a caller that cares about the position has to set it again.
static QList<int> VisibleIds(TDataSet& ds) {
    QList<int> ids;
    for (ds.First(); !ds.Eof(); ds.Next())
        ids << ds.FieldByName(QStringLiteral("ID")).AsInteger();
    return ids;
}

class TestDataSet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void navigationFlagsAndRecordNumbers();
    void emptyAndClosedSets();
    void recordNumbersAcrossFilterChanges();
    void editPostAndCancel();
    void insertAndAppendPositions();
    void editUnderFilterMovesRecordOut();
    void postRefusals();
    void movingPostsAPendingEdit();
    void deleteAtTheEnds_data();
    void deleteAtTheEnds();
    void deleteUnderFilterKeepsRowsAligned();
    void nullHandling();
    void fieldLookupByName();
    void locate_data();
    void locate();
    void locateSearchesVisibleRecordsOnly();
    void lookupText_data();
    void lookupText();
    void valueConversions_data();
    void valueConversions();
    void memorySetKeepsRecordsAndNumbersAutoInc();
    void setKeyAndGotoKey();
};

void TestDataSet::navigationFlagsAndRecordNumbers() {
    TMemDataSet ds;
    FillItems(ds);
    QCOMPARE(ds.RecordCount(), 5);
    QCOMPARE(ds.RecNo(), 1);
    QVERIFY(ds.Bof());
    QVERIFY(!ds.Eof());

    ds.Next();
    QCOMPARE(ds.RecNo(), 2);
    QVERIFY(!ds.Bof() && !ds.Eof());

    ds.Last();
    QCOMPARE(ds.RecNo(), 5);
    // Last sets Eof at once. Arriving on the last record with Next does not: there Eof waits for
    // the Next that cannot move.
    QVERIFY(ds.Eof());
    ds.Next(); // stays on the last record
    QCOMPARE(ds.RecNo(), 5);
    QVERIFY(ds.Eof());

    // Eof is a flag on the last record, not a place behind it, so one step back from 5 gives 4.
    ds.Prior();
    QCOMPARE(ds.RecNo(), 4);
    QVERIFY(!ds.Eof());
    ds.First();
    ds.Prior();
    QCOMPARE(ds.RecNo(), 1);
    QVERIFY(ds.Bof());

    ds.SetRecNo(3);
    QCOMPARE(ds.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("rosemary"));
    QVERIFY(!ds.Bof() && !ds.Eof());
    QVERIFY_THROWS_MESSAGE(ds.SetRecNo(6), "Record number 6 is out of range (1 to 5)");
    QVERIFY_THROWS_MESSAGE(ds.SetRecNo(0), "Record number 0 is out of range (1 to 5)");
    // The two refused numbers must not have moved the cursor.
    QCOMPARE(ds.RecNo(), 3);

    QCOMPARE(VisibleIds(ds), (QList<int>{1, 2, 3, 4, 5}));
}

void TestDataSet::emptyAndClosedSets() {
    TMemDataSet ds;
    ds.AddField(QStringLiteral("ID"), TFieldType::ftInteger);
    // A closed set answers 0 here, while moving in it or reading a field throws.
    QCOMPARE(ds.RecordCount(), 0);
    QVERIFY_THROWS_MESSAGE(ds.First(), "Cannot perform this operation on a closed dataset");
    QVERIFY_THROWS_MESSAGE(ds.Fields(0).AsString(),
                           "Cannot perform this operation on a closed dataset");

    ds.Open();
    QVERIFY(ds.IsEmpty());
    QCOMPARE(ds.RecNo(), 0);
    QVERIFY(ds.Bof() && ds.Eof());
    // Moves in an open but empty set are allowed and change nothing, and a field without a current
    // record reads as null.
    ds.Next();
    ds.Last();
    QVERIFY(ds.Bof() && ds.Eof());
    QVERIFY(ds.Fields(0).IsNull());
    QVERIFY_THROWS_MESSAGE(ds.AddField(QStringLiteral("X"), TFieldType::ftString),
                           "Cannot perform this operation on an open dataset");
    QVERIFY_THROWS_MESSAGE(ds.Delete(), "Cannot perform this operation on an empty dataset");

    // Edit on an empty set inserts.
    ds.Edit();
    QCOMPARE(ds.State(), TDataSetState::dsInsert);
    // The inserted record was never posted, so Cancel leaves the set as empty as before.
    ds.Cancel();
    QCOMPARE(ds.State(), TDataSetState::dsBrowse);
    QVERIFY(ds.IsEmpty());
}

void TestDataSet::recordNumbersAcrossFilterChanges() {
    TMemDataSet ds;
    FillItems(ds);
    ds.SetRecNo(3); // rosemary, price 10

    ds.SetFilter(QStringLiteral("Price > 2"));
    QCOMPARE(ds.RecNo(), 3); // unfiltered until switched on
    ds.SetFiltered(true);
    // Prices are 2.5, 1.25, 10, null and 4. Null fails the comparison just as 1.25 does, which
    // leaves records 1, 3 and 5.
    QCOMPARE(ds.RecordCount(), 3); // 1, 3, 5
    QCOMPARE(ds.FieldByName(QStringLiteral("ID")).AsInteger(), 3);
    QCOMPARE(ds.RecNo(), 2); // the same record, at its place in the filtered view

    ds.Next();
    QCOMPARE(ds.FieldByName(QStringLiteral("ID")).AsInteger(), 5);
    QCOMPARE(ds.RecNo(), 3);
    // Eof must still be false on arrival at the last record, or a loop that runs until Eof would
    // miss it.
    QVERIFY(!ds.Eof());
    ds.Next();
    QVERIFY(ds.Eof());

    // The current record (5) is filtered out: the set goes to its first record.
    ds.SetFilter(QStringLiteral("Price < 3"));
    // The new filter works at once because filtering is already on.
    QCOMPARE(ds.RecordCount(), 2); // 1, 2
    QCOMPARE(ds.RecNo(), 1);
    QVERIFY(ds.Bof());
    QCOMPARE(ds.FieldByName(QStringLiteral("ID")).AsInteger(), 1);
    ds.Next();
    QCOMPARE(ds.FieldByName(QStringLiteral("ID")).AsInteger(), 2);

    // Switching the filter off keeps the current record.
    ds.SetFiltered(false);
    QCOMPARE(ds.RecordCount(), 5);
    // ID 2 happens to be the second record in both views, so the number stays the same.
    QCOMPARE(ds.RecNo(), 2);
    QCOMPARE(ds.FieldByName(QStringLiteral("ID")).AsInteger(), 2);

    // A filter that nothing passes leaves an empty view.
    ds.SetFilter(QStringLiteral("Price > 1000"));
    ds.SetFiltered(true);
    QCOMPARE(ds.RecordCount(), 0);
    QCOMPARE(ds.RecNo(), 0);
    QVERIFY(ds.Bof() && ds.Eof());
    QVERIFY(ds.FieldByName(QStringLiteral("Name")).IsNull());

    // An empty filter text shows everything even while filtered.
    ds.SetFilter(QString());
    QCOMPARE(ds.RecordCount(), 5);
}

void TestDataSet::editPostAndCancel() {
    TMemDataSet ds;
    FillItems(ds);
    // Taken once and used throughout: the reference stays good across moves, Cancel and Post.
    TField& name = ds.FieldByName(QStringLiteral("Name"));
    ds.SetRecNo(2);

    ds.Edit();
    QCOMPARE(ds.State(), TDataSetState::dsEdit);
    // Entering the edit state is not yet a change; the first write to a field sets Modified.
    QVERIFY(!ds.Modified());
    name.SetAsString(QStringLiteral("Tulipa"));
    QVERIFY(ds.Modified());
    // The pending value can be read before Post, and Cancel brings the stored one back.
    QCOMPARE(name.AsString(), QStringLiteral("Tulipa"));
    ds.Cancel();
    QCOMPARE(ds.State(), TDataSetState::dsBrowse);
    QCOMPARE(name.AsString(), QStringLiteral("Tulip"));

    ds.Edit();
    name.SetAsString(QStringLiteral("Tulipa"));
    ds.Post();
    QCOMPARE(ds.State(), TDataSetState::dsBrowse);
    QCOMPARE(ds.RecNo(), 2);
    // Moving away and back makes sure the value comes from the stored record.
    ds.First();
    ds.Next();
    QCOMPARE(name.AsString(), QStringLiteral("Tulipa"));

    // Post ended the edit, and in the browse state a field refuses writes.
    QVERIFY_THROWS_MESSAGE(name.SetAsString(QStringLiteral("x")),
                           "Dataset not in edit or insert mode");
}

void TestDataSet::insertAndAppendPositions() {
    TMemDataSet ds;
    FillItems(ds);
    TField& id = ds.FieldByName(QStringLiteral("ID"));

    ds.SetRecNo(3);
    // The new record takes number 3 and pushes the old third record to 4, which the ID list below
    // shows as 30 before 3.
    ds.Insert();
    QCOMPARE(ds.State(), TDataSetState::dsInsert);
    QCOMPARE(ds.RecNo(), 3);
    QVERIFY(id.IsNull());
    id.SetAsInteger(30);
    ds.Post();
    QCOMPARE(ds.RecNo(), 3);
    QCOMPARE(id.AsInteger(), 30);
    QCOMPARE(VisibleIds(ds), (QList<int>{1, 2, 30, 3, 4, 5}));

    // Starting from record 2 shows that Append goes to the end wherever the cursor is.
    ds.SetRecNo(2);
    ds.Append();
    // Six records are stored, so the pending one is already number 7 before Post.
    QCOMPARE(ds.RecNo(), 7);
    id.SetAsInteger(60);
    ds.Post();
    QCOMPARE(ds.RecNo(), 7);
    QCOMPARE(ds.RecordCount(), 7);

    // A cancelled insert returns to the record that was current.
    ds.SetRecNo(2);
    ds.Append();
    id.SetAsInteger(99);
    ds.Cancel();
    QCOMPARE(ds.RecNo(), 2);
    QCOMPARE(id.AsInteger(), 2);
    QCOMPARE(ds.RecordCount(), 7);

    // Insert into an empty set.
    TMemDataSet empty;
    empty.AddField(QStringLiteral("ID"), TFieldType::ftInteger);
    empty.Open();
    // There is no record to insert in front of, so the new one becomes record 1.
    empty.Insert();
    empty.Fields(0).SetAsInteger(1);
    empty.Post();
    QCOMPARE(empty.RecordCount(), 1);
    QCOMPARE(empty.RecNo(), 1);
}

void TestDataSet::editUnderFilterMovesRecordOut() {
    TMemDataSet ds;
    FillItems(ds);
    ds.SetFilter(QStringLiteral("Price >= 2.5"));
    ds.SetFiltered(true);
    // Price 2.5 is exactly on the limit, so ID 1 passes.
    QCOMPARE(VisibleIds(ds), (QList<int>{1, 3, 5}));

    // Record 3 no longer passes after the edit: the next visible one becomes current.
    ds.SetRecNo(2);
    ds.Edit();
    ds.FieldByName(QStringLiteral("Price")).SetAsFloat(1);
    ds.Post();
    QCOMPARE(ds.RecordCount(), 2);
    // ID 5 was third in the view and moves up to second when ID 3 leaves it.
    QCOMPARE(ds.RecNo(), 2);
    QCOMPARE(ds.FieldByName(QStringLiteral("ID")).AsInteger(), 5);

    // A new record that does not pass stays hidden but is kept.
    ds.Append();
    ds.FieldByName(QStringLiteral("ID")).SetAsInteger(7);
    ds.FieldByName(QStringLiteral("Price")).SetAsFloat(0.5);
    ds.Post();
    QCOMPARE(ds.RecordCount(), 2);
    // The hidden record cannot be current, so the cursor is back on ID 5 after Post.
    QCOMPARE(ds.FieldByName(QStringLiteral("ID")).AsInteger(), 5);

    // One that passes shows where it was inserted.
    ds.First();
    ds.Insert();
    ds.FieldByName(QStringLiteral("ID")).SetAsInteger(8);
    ds.FieldByName(QStringLiteral("Price")).SetAsFloat(8);
    ds.Post();
    QCOMPARE(ds.RecNo(), 1);
    QCOMPARE(VisibleIds(ds), (QList<int>{8, 1, 5}));

    ds.SetFiltered(false);
    // Without the filter the stored order shows: 8 went in before 1, 3 is back among the others,
    // and 7 was kept at the end.
    QCOMPARE(VisibleIds(ds), (QList<int>{8, 1, 2, 3, 4, 5, 7}));
}

void TestDataSet::postRefusals() {
    TMemDataSet ds;
    // The last argument makes the field required, which is checked by Post and not while the
    // record is being filled.
    ds.AddField(QStringLiteral("Code"), TFieldType::ftString, 10, true);
    TField& qty = ds.AddField(QStringLiteral("Qty"), TFieldType::ftSmallint);
    TField& fixed = ds.AddField(QStringLiteral("Fixed"), TFieldType::ftString);
    fixed.SetReadOnly(true);
    ds.Open();

    ds.Append();
    QVERIFY_THROWS_MESSAGE(ds.Post(), "Field 'Code' must have a value");
    QCOMPARE(ds.State(), TDataSetState::dsInsert); // still editing, nothing stored
    QCOMPARE(ds.RecordCount(), 0);

    QVERIFY_THROWS_MESSAGE(qty.SetAsString(QStringLiteral("many")),
                           "'many' is not a valid integer value for field 'Qty'");
    QVERIFY_THROWS_MESSAGE(
        qty.SetAsInteger(40000),
        "40000 is not a valid value for field 'Qty'. The allowed range is -32768 to 32767");
    // A refused write leaves the field as it was, so neither the text nor the number out of range
    // got in.
    QVERIFY(qty.IsNull());
    QVERIFY_THROWS_MESSAGE(fixed.SetAsString(QStringLiteral("x")),
                           "Field 'Fixed' cannot be modified");

    // The insert refused above is still pending, so filling the one required field is enough for
    // Post. The name is found although its case differs.
    ds.FieldByName(QStringLiteral("code")).SetAsString(QStringLiteral("A1"));
    ds.Post();
    QCOMPARE(ds.RecordCount(), 1);

    // A failed AppendRecord leaves no half record behind.
    QVERIFY_THROWS_MESSAGE(ds.AppendRecord({QStringLiteral("B2"), QStringLiteral("x")}),
                           "'x' is not a valid integer value for field 'Qty'");
    // Unlike a refused Post, which stays in dsInsert, a failed AppendRecord goes back to browsing
    // by itself.
    QCOMPARE(ds.State(), TDataSetState::dsBrowse);
    QCOMPARE(ds.RecordCount(), 1);
}

void TestDataSet::movingPostsAPendingEdit() {
    TMemDataSet ds;
    FillItems(ds);
    TField& name = ds.FieldByName(QStringLiteral("Name"));
    ds.Edit();
    name.SetAsString(QStringLiteral("Red rose"));
    // The changed record is posted before the cursor moves; without that the edit would be lost.
    ds.Next();
    QCOMPARE(ds.State(), TDataSetState::dsBrowse);
    ds.First();
    QCOMPARE(name.AsString(), QStringLiteral("Red rose"));

    // An insert without changes is dropped when moving away.
    ds.Insert();
    // Nothing was written to a field, so Modified is false and there is nothing to post.
    ds.Last();
    QCOMPARE(ds.RecordCount(), 5);

    // Close discards a pending edit.
    ds.First();
    ds.Edit();
    name.SetAsString(QStringLiteral("Lost"));
    ds.Close();
    ds.Open();
    // Close kept the posted name and dropped the pending one, and the field reference still works
    // after Open.
    QCOMPARE(name.AsString(), QStringLiteral("Red rose"));
}

void TestDataSet::deleteAtTheEnds_data() {
    QTest::addColumn<int>("recNo");
    QTest::addColumn<QList<int>>("remaining");
    QTest::addColumn<int>("currentId");
    QTest::addColumn<int>("recNoAfter");
    QTest::addColumn<bool>("eofAfter");
    // The record behind the deleted one takes over its number, so deleting record 3 makes ID 4 the
    // new record 3.
    QTest::newRow("first") << 1 << QList<int>{2, 3, 4, 5} << 2 << 1 << false;
    QTest::newRow("middle") << 3 << QList<int>{1, 2, 4, 5} << 4 << 3 << false;
    // Nothing follows record 5, so the cursor falls back to record 4, and Eof turns true so that a
    // delete loop can end.
    QTest::newRow("last") << 5 << QList<int>{1, 2, 3, 4} << 4 << 4 << true;
}

void TestDataSet::deleteAtTheEnds() {
    QFETCH(int, recNo);
    QFETCH(QList<int>, remaining);
    QFETCH(int, currentId);
    QFETCH(int, recNoAfter);
    QFETCH(bool, eofAfter);
    TMemDataSet ds;
    FillItems(ds);
    ds.SetRecNo(recNo);
    ds.Delete();
    QCOMPARE(ds.RecordCount(), remaining.size());
    QCOMPARE(ds.RecNo(), recNoAfter);
    QCOMPARE(ds.FieldByName(QStringLiteral("ID")).AsInteger(), currentId);
    QCOMPARE(ds.Eof(), eofAfter);
    // Comes after the position checks because VisibleIds moves the cursor.
    QCOMPARE(VisibleIds(ds), remaining);

    // Deleting everything from the front ends empty.
    ds.First();
    // Each Delete brings the next record to the front, so the loop needs no Next.
    while (!ds.IsEmpty())
        ds.Delete();
    QCOMPARE(ds.RecNo(), 0);
    QVERIFY(ds.Bof() && ds.Eof());
}

void TestDataSet::deleteUnderFilterKeepsRowsAligned() {
    TMemDataSet ds;
    FillItems(ds);
    // With ID 2 hidden, visible numbers and stored places differ: visible record 2 is ID 3, stored
    // third. A Delete that mixed the two up would remove ID 2.
    ds.SetFilter(QStringLiteral("ID <> 2"));
    ds.SetFiltered(true);
    ds.SetRecNo(2); // ID 3
    ds.Delete();
    QCOMPARE(ds.FieldByName(QStringLiteral("ID")).AsInteger(), 4);
    // The classic loop: delete while not at the end.
    ds.First();
    // The view holds 1, 4 and 5. ID 1 is stepped over and ID 4 deleted; deleting ID 5, the last,
    // sets Eof and ends the loop. Delete already puts the next record under the cursor, so a Next
    // after it would skip one.
    while (!ds.Eof()) {
        if (ds.FieldByName(QStringLiteral("ID")).AsInteger() >= 4)
            ds.Delete();
        else
            ds.Next();
    }
    QCOMPARE(VisibleIds(ds), (QList<int>{1}));
    ds.SetFiltered(false);
    // ID 2 was hidden all along and must have survived.
    QCOMPARE(VisibleIds(ds), (QList<int>{1, 2}));
}

void TestDataSet::nullHandling() {
    TMemDataSet ds;
    FillItems(ds);
    ds.SetRecNo(4);
    TField& name = ds.FieldByName(QStringLiteral("Name"));
    TField& price = ds.FieldByName(QStringLiteral("Price"));
    QVERIFY(name.IsNull());
    QVERIFY(price.IsNull());
    // Null reads as empty text or zero, so IsNull or an invalid Value is needed to tell it from
    // real data.
    QCOMPARE(name.AsString(), QString());
    QCOMPARE(price.AsFloat(), 0.0);
    QCOMPARE(price.AsInteger(), 0);
    QVERIFY(!price.Value().isValid());

    // An empty text is a value, not null.
    ds.Edit();
    // Even a null QString counts as empty text here. Clear, or SetValue with an invalid QVariant,
    // makes the field null.
    name.SetAsString(QString());
    QVERIFY(!name.IsNull());
    name.Clear();
    QVERIFY(name.IsNull());
    price.SetAsFloat(3);
    price.SetValue(QVariant());
    QVERIFY(price.IsNull());
    ds.Post();
    QVERIFY(name.IsNull());

    // Null never equals anything, also under NOT.
    ds.SetFilter(QStringLiteral("NOT Name = 'Rose'"));
    ds.SetFiltered(true);
    // ID 1 is excluded by the NOT, and ID 4 because its name is null. IS NULL below is what finds
    // ID 4.
    QCOMPARE(VisibleIds(ds), (QList<int>{2, 3, 5}));
    ds.SetFilter(QStringLiteral("Name IS NULL"));
    QCOMPARE(VisibleIds(ds), (QList<int>{4}));
}

void TestDataSet::fieldLookupByName() {
    TMemDataSet ds;
    FillItems(ds);
    // Compares addresses: a lookup by name, in whatever case, must give the set's own field object
    // and not a copy.
    QCOMPARE(&ds.FieldByName(QStringLiteral("price")), &ds.Fields(2));
    QCOMPARE(ds.FindField(QStringLiteral("NAME")), &ds.Fields(1));
    // Part of a name is no match. FindField then answers null, where FieldByName throws.
    QCOMPARE(ds.FindField(QStringLiteral("Nam")), nullptr);
    QVERIFY_THROWS_MESSAGE(ds.FieldByName(QStringLiteral("Colour")), "Field 'Colour' not found");
    QCOMPARE(ds.FieldNames(), (QStringList{"ID", "Name", "Price"}));
    // Until a label is set, the field's name serves as one.
    QCOMPARE(ds.Fields(1).DisplayLabel(), QStringLiteral("Name"));
    ds.Fields(1).SetDisplayLabel(QStringLiteral("Item name"));
    QCOMPARE(ds.Fields(1).DisplayLabel(), QStringLiteral("Item name"));
    QVERIFY_THROWS_MESSAGE(ds.Fields(3), "Field index 3 out of range (0 to 2)");

    TMemDataSet other;
    other.AddField(QStringLiteral("Code"), TFieldType::ftString);
    // Lookup ignores case, so two names differing only in case could not be told apart.
    QVERIFY_THROWS_MESSAGE(other.AddField(QStringLiteral("CODE"), TFieldType::ftString),
                           "Duplicate field name 'CODE'");
}

void TestDataSet::locate_data() {
    QTest::addColumn<QString>("keyFields");
    QTest::addColumn<QVariant>("keyValues");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("foundId"); // 0: not found, cursor stays on record 2

    // The options column is a plain int, so flags are combined with | here and turned back into
    // TLocateOptions by the test body.
    const int ci = int(TLocateOption::loCaseInsensitive);
    const int partial = int(TLocateOption::loPartialKey);
    QTest::newRow("exact") << "Name" << QVariant("rosemary") << 0 << 3;
    QTest::newRow("case differs") << "Name" << QVariant("ROSEMARY") << 0 << 0;
    QTest::newRow("case ignored") << "name" << QVariant("ROSEMARY") << ci << 3;
    // Without loPartialKey the whole text has to match, so Rose is found and rosemary would not
    // count.
    QTest::newRow("first match wins") << "Name" << QVariant("ROSE") << ci << 1;
    QTest::newRow("partial key") << "Name" << QVariant("Li") << partial << 5;
    // Rose is shorter than the key and cannot start with it, so the search goes on to rosemary.
    QTest::newRow("partial, case ignored") << "Name" << QVariant("ROSEM") << (ci | partial) << 3;
    QTest::newRow("number as text") << "ID" << QVariant("4") << 0 << 4;
    // Field names are separated by semicolons and the values listed in the same order; one record
    // has to match them all.
    QTest::newRow("two fields") << "ID;Name" << QVariant(QVariantList{5, "Lily"}) << 0 << 5;
    QTest::newRow("two fields, one wrong")
        << "ID;Name" << QVariant(QVariantList{5, "Rose"}) << 0 << 0;
    // A null key finds the record without a name, although in a filter null equals nothing.
    QTest::newRow("null key") << "Name" << QVariant() << 0 << 4;
    QTest::newRow("float") << "Price" << QVariant(1.25) << 0 << 2;
    // A key that cannot be turned into a number is simply not found; it raises no error.
    QTest::newRow("not a number") << "Price" << QVariant("cheap") << 0 << 0;
}

void TestDataSet::locate() {
    QFETCH(QString, keyFields);
    QFETCH(QVariant, keyValues);
    QFETCH(int, options);
    QFETCH(int, foundId);
    TMemDataSet ds;
    FillItems(ds);
    // Starting on record 2 also shows that the search covers records before the cursor, as the row
    // for ROSE expects ID 1.
    ds.SetRecNo(2);
    const bool found = ds.Locate(keyFields, keyValues, TLocateOptions(options));
    QCOMPARE(found, foundId != 0);
    QCOMPARE(ds.FieldByName(QStringLiteral("ID")).AsInteger(), found ? foundId : 2);
}

void TestDataSet::lookupText_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("withLookup");
    QTest::addColumn<QString>("text");
    QTest::newRow("null") << QVariant() << true << QString();
    QTest::newRow("no lookup") << QVariant(QStringLiteral("kg")) << false << QStringLiteral("kg");
    // The lookup ignores case: KG finds the record stored as kg.
    QTest::newRow("found, other case")
        << QVariant(QStringLiteral("KG")) << true << QStringLiteral("Kilogram");
    // A code missing from the lookup set is shown as it is, not as an empty text.
    QTest::newRow("not found") << QVariant(QStringLiteral("lb")) << true << QStringLiteral("lb");
}

void TestDataSet::lookupText() {
    QFETCH(QVariant, value);
    QFETCH(bool, withLookup);
    QFETCH(QString, text);
    // Declared before items, and so destroyed after it, because a field of items is given its
    // address.
    TMemDataSet units;
    units.AddField(QStringLiteral("Code"), TFieldType::ftWideString, 8);
    units.AddField(QStringLiteral("Unit"), TFieldType::ftWideString, 20);
    units.Open();
    units.AppendRecord({QStringLiteral("pc"), QStringLiteral("Piece")});
    units.AppendRecord({QStringLiteral("kg"), QStringLiteral("Kilogram")});
    // Looked up in a closed set: the lookup opens it.
    units.Close();
    TMemDataSet items;
    items.AddField(QStringLiteral("Unit"), TFieldType::ftWideString, 8);
    if (withLookup)
        items.FieldByName(QStringLiteral("Unit"))
            .SetLookup(&units, QStringLiteral("Code"), QStringLiteral("Unit"));
    items.Open();
    items.AppendRecord({value});
    QCOMPARE(items.FieldByName(QStringLiteral("Unit")).GetLookupText(), text);
}

void TestDataSet::locateSearchesVisibleRecordsOnly() {
    TMemDataSet ds;
    FillItems(ds);
    ds.SetFilter(QStringLiteral("ID > 2"));
    ds.SetFiltered(true);
    QVERIFY(!ds.Locate(QStringLiteral("Name"), QStringLiteral("Rose")));
    QVERIFY(ds.Locate(QStringLiteral("Name"), QStringLiteral("Lily")));
    // The filter leaves 3, 4 and 5, so ID 5 is visible record 3.
    QCOMPARE(ds.RecNo(), 3);
    // An unknown field or a wrong number of key values is an error, not a search that finds
    // nothing.
    QVERIFY_THROWS_MESSAGE(ds.Locate(QStringLiteral("Colour"), QStringLiteral("red")),
                           "Field 'Colour' not found");
    QVERIFY_THROWS_MESSAGE(ds.Locate(QStringLiteral("ID;Name"), 3),
                           "1 key values given for 2 key fields");
}

void TestDataSet::valueConversions_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QString>("text"); // the stored value as text, or the error message

    // Packs one case into a row. The type goes in as an int because that is the column's type, and
    // valueConversions casts it back.
    auto row = [](const char* name, TFieldType type, const QVariant& input, const QString& text) {
        QTest::newRow(name) << int(type) << input << text;
    };
    row("text from number", TFieldType::ftWideString, 12.5, "12.5");
    row("text from Boolean", TFieldType::ftString, true, "True");
    row("memo keeps lines", TFieldType::ftWideMemo, "a\r\nb", "a\r\nb");
    row("shortint", TFieldType::ftShortint, "-128", "-128");
    row("shortint range", TFieldType::ftShortint, 200,
        "200 is not a valid value for field 'F'. The allowed range is -128 to 127");
    // Blanks around the number are ignored.
    row("integer from text", TFieldType::ftInteger, " 42 ", "42");
    row("integer from whole float", TFieldType::ftInteger, 3.0, "3");
    // A float is taken only when it is whole, as 3.0 above; 2.5 is refused and not rounded.
    row("integer from fraction", TFieldType::ftInteger, 2.5,
        "'2.5' is not a valid integer value for field 'F'");
    // Needs qint64, since the value lies beyond the int range being tested.
    row("integer range", TFieldType::ftInteger, qint64(3000000000),
        "3000000000 is not a valid value for field 'F'. The allowed range is -2147483648 to "
        "2147483647");
    row("largeint", TFieldType::ftLargeint, "-9223372036854775808", "-9223372036854775808");
    row("byte", TFieldType::ftByte, 255, "255");
    row("byte negative", TFieldType::ftByte, -1,
        "-1 is not a valid value for field 'F'. The allowed range is 0 to 255");
    row("word", TFieldType::ftWord, "65535", "65535");
    row("longword range", TFieldType::ftLongWord, qint64(4294967296),
        "4294967296 is not a valid value for field 'F'. The allowed range is 0 to 4294967295");
    // This is 2 to the power of 64, less 1. It does not fit a signed 64-bit number, so a
    // conversion by way of one would spoil it.
    row("large unsigned", TFieldType::ftLargeUint, "18446744073709551615", "18446744073709551615");
    row("auto-increment", TFieldType::ftAutoInc, 7, "7");
    row("Boolean yes", TFieldType::ftBoolean, "yes", "True");
    row("Boolean 0", TFieldType::ftBoolean, 0, "False");
    row("Boolean junk", TFieldType::ftBoolean, "maybe",
        "'maybe' is not a valid Boolean value for field 'F'");
    row("float C form", TFieldType::ftFloat, "25.5", "25.5");
    row("float large", TFieldType::ftFloat, 1234567.0, "1234567");
    row("float junk", TFieldType::ftFloat, "1.2.3",
        "'1.2.3' is not a valid floating-point value for field 'F'");
    // A comma could mean 1500 or 1.5 depending on the country, so the text is refused and not
    // guessed at.
    row("float grouping refused", TFieldType::ftFloat, "1,500",
        "'1,500' is not a valid floating-point value for field 'F'");
    // 0.1 has no exact binary form. The nearest single-precision value, printed with the digits of
    // a double, shows the difference.
    row("single precision", TFieldType::ftSingle, 0.1, "0.10000000149011612");
    row("currency", TFieldType::ftCurrency, "19.99", "19.99");
    row("extended", TFieldType::ftExtended, -0.25, "-0.25");
    row("BCD", TFieldType::ftBCD, 7, "7");
    row("date", TFieldType::ftDate, "2024-05-01", "2024-05-01");
    // A date field drops the time, and a date-time field given only a date, further down, gets
    // midnight.
    row("date from date-time text", TFieldType::ftDate, "2024-05-01T10:30:00", "2024-05-01");
    row("date junk", TFieldType::ftDate, "01/05/2024",
        "'01/05/2024' is not a valid date value for field 'F'");
    row("time", TFieldType::ftTime, "08:15:30", "08:15:30");
    row("date-time with blank", TFieldType::ftDateTime, "2024-05-01 08:15:00",
        "2024-05-01 08:15:00");
    row("date-time from date", TFieldType::ftDateTime, QDate(2024, 5, 1), "2024-05-01 00:00:00");
    row("blob from text", TFieldType::ftBlob, "abc", "abc");
    row("bytes", TFieldType::ftBytes, QByteArray("\x01\x02", 2), QString::fromUtf8("\x01\x02", 2));
}

void TestDataSet::valueConversions() {
    QFETCH(int, type);
    QFETCH(QVariant, input);
    QFETCH(QString, text);
    TMemDataSet ds;
    TField& field = ds.AddField(QStringLiteral("F"), TFieldType(type));
    ds.Open();
    ds.Append();
    // The text column holds either the stored text or the error message. If SetValue throws, the
    // message must match and the field stay null. If it wrongly accepts bad input, the stored text
    // is compared with the expected message below and the test fails there.
    try {
        field.SetValue(input);
    } catch (const TException& e) {
        QCOMPARE(e.Message(), text);
        QVERIFY(field.IsNull());
        // Leaves the insert pending; the set is local and goes away with it.
        return;
    }
    ds.Post();
    QCOMPARE(field.AsString(), text);
}

void TestDataSet::memorySetKeepsRecordsAndNumbersAutoInc() {
    TMemDataSet ds;
    ds.SetName(QStringLiteral("Items"));
    TField& id = ds.AddField(QStringLiteral("ID"), TFieldType::ftAutoInc);
    ds.AddField(QStringLiteral("Name"), TFieldType::ftString);
    ds.Open();
    ds.AppendRecord({QVariant(), QStringLiteral("a")});
    ds.AppendRecord({10, QStringLiteral("b")});
    ds.AppendRecord({QVariant(), QStringLiteral("c")});
    // A null ID gets the next number and a given one moves the counter on, so the three records
    // have 1, 10 and 11.
    QCOMPARE(id.AsInteger(), 11);
    ds.Close();
    // The count is 0 only because the set is closed; reopening it shows the three records again.
    QCOMPARE(ds.RecordCount(), 0);

    // A field added to a closed set with records is null in each.
    TField& note = ds.AddField(QStringLiteral("Note"), TFieldType::ftMemo);
    QVERIFY(note.IsBlob());
    ds.Open();
    QCOMPARE(ds.RecordCount(), 3);
    // Open puts the cursor on the first record, whose number was assigned as 1.
    QCOMPARE(id.AsInteger(), 1);
    QVERIFY(note.IsNull());
    QCOMPARE(ds.Name(), QStringLiteral("Items"));

    ds.EmptyDataSet();
    QVERIFY(ds.IsEmpty());
    ds.AppendRecord({QVariant(), QStringLiteral("d")});
    // Emptying the set does not reset the counter: 11 was the last number used, so 12 follows and
    // no number comes back.
    QCOMPARE(id.AsInteger(), 12);
}

void TestDataSet::setKeyAndGotoKey() {
    TMemDataSet ds;
    FillItems(ds);
    // From here to GotoKey, field writes fill in a search key and not a record. Only Name is set,
    // and the fields left out take no part, so Lily is found as record 5.
    ds.SetKey();
    QCOMPARE(ds.State(), TDataSetState::dsSetKey);
    ds.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Lily"));
    QVERIFY(ds.GotoKey());
    QCOMPARE(ds.State(), TDataSetState::dsBrowse);
    QCOMPARE(ds.RecNo(), 5);

    ds.SetKey();
    ds.FieldByName(QStringLiteral("ID")).SetAsInteger(9);
    // No item has ID 9, and a failed search leaves the cursor on record 5.
    QVERIFY(!ds.GotoKey());
    QCOMPARE(ds.RecNo(), 5);

    ds.SetKey();
    // Gives up the key without searching, after which the fields show the current record again.
    ds.Cancel();
    QCOMPARE(ds.State(), TDataSetState::dsBrowse);
    QCOMPARE(ds.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Lily"));
}

QTEST_GUILESS_MAIN(TestDataSet)
#include "test_data_set.moc"

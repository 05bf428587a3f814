/*
 * Checks what reaches the table, and which record is current afterwards, when records of a TSaDs
 * are edited, inserted and deleted. The tests build a small table, open a dataset over it, change
 * records and post, then compare the table, read by separate statements, with what the dataset
 * shows. Errors are compared by their message text. Cached changes have to stay out of the table,
 * and an update event can take over the sending. The last two tests also run with a data link
 * attached, so that deletes and searches happen with several rows on show.
 */
#include "DsFixture.h"

#include "dataaccess/SaMessages.h"
#include "db/TDataLink.h"
#include "db/TDataSource.h"

namespace {

class TSaDsEdit : public DsFixture {
protected:
    std::string Num(TSaDs& ds) { return ds.FieldByName("SCARNUM").AsString(); }
    int Id(TSaDs& ds) { return ds.FieldByName("IDREC").AsInteger(); }

    // Runs op and returns the SaException's message ("" when none).
    template <typename Op> std::string Failure(Op op) {
        // Only a SaException is turned into text. Any other exception passes through and fails the
        // test.
        try {
            op();
        } catch (const SaException& e) {
            return e.what();
        }
        return "";
    }
};

} // namespace

TEST_F(TSaDsEdit, PostingAnEditUpdatesTheRowAndKeepsTheRecordAtItsOrderedPlace) {
    MakeCars(50);
    TSaDs ds;
    KeyedCars(ds);
    ds.InitBufSize = 8;
    ds.Open();
    ds.MoveBy(10);
    ASSERT_EQ(Num(ds), "A0011");
    ds.Edit();
    // "A0030x" sorts between "A0030" and "A0031", so the post has to carry the record some twenty
    // places down, beyond the 8 records of InitBufSize.
    ds.FieldByName("SCARNUM").SetAsString("A0030x");
    ds.FieldByName("SNOTE").SetAsString("перекрашена");
    ds.Post();
    EXPECT_EQ(Str("select sCarNum from tblCars where idRec = 40"), "A0030x");
    EXPECT_EQ(Str("select sNote from tblCars where idRec = 40"), "перекрашена");
    // The record moved to its new place in the order and is still current.
    EXPECT_EQ(Id(ds), 40);
    ds.Prior();
    EXPECT_EQ(Num(ds), "A0030");
    // Two steps from "A0030": over the moved record to "A0031". This shows that the record appears
    // once, at its new place.
    ds.MoveBy(2);
    EXPECT_EQ(Num(ds), "A0031");
}

TEST_F(TSaDsEdit, PostingWithoutChangeSendsNothing) {
    MakeCars(20);
    TSaDs ds;
    KeyedCars(ds);
    ds.Open();
    ds.MoveBy(3);
    int id = Id(ds);
    // Had an UPDATE been sent, the row deleted meanwhile would make it fail.
    Exec("delete from tblCars where idRec = " + std::to_string(id));
    ds.Edit();
    // The field is assigned, but with the value it already has, which must count as no change.
    ds.FieldByName("SCARNUM").SetAsString(Num(ds));
    EXPECT_EQ(Failure([&] { ds.Post(); }), "");
    EXPECT_EQ(ds.State(), dsBrowse);
}

TEST_F(TSaDsEdit, EditOfARowDeletedMeanwhileFails) {
    MakeCars(20);
    TSaDs ds;
    KeyedCars(ds);
    ds.Open();
    ds.MoveBy(3);
    Exec("delete from tblCars where idRec = " + std::to_string(Id(ds)));
    ds.Edit();
    ds.FieldByName("IRUN").SetAsInteger(7);
    EXPECT_EQ(Failure([&] { ds.Post(); }),
              "Ошибка обновления записи: запись удалена или изменена другим пользователем");
    // A failed post leaves the dataset in dsEdit with the typed values, so the caller can correct
    // them or cancel.
    EXPECT_EQ(ds.State(), dsEdit);
    ds.Cancel();
    EXPECT_NE(ds.FieldByName("IRUN").AsInteger(), 7);
}

TEST_F(TSaDsEdit, KeyMatchingTwoRowsFails) {
    // The column written holds the same value in both rows: the key alone tells them apart.
    Exec("CREATE TABLE tblTwice (k INTEGER, v VARCHAR(10), w VARCHAR(10))");
    Exec("INSERT INTO tblTwice VALUES (1, 'a', 'x')");
    Exec("INSERT INTO tblTwice VALUES (1, 'a', 'y')");
    TSaDs ds;
    ds.SetSaDb(&Db);
    ds.SetDsType(dsTable);
    ds.SetTblNames("tblTwice");
    // The dataset is told that k is the key, while the table does not enforce it: both rows have k
    // = 1.
    ds.SetTblKeys("k");
    ds.Open();
    ds.Edit();
    ds.FieldByName("V").SetAsString("c");
    EXPECT_EQ(Failure([&] { ds.Post(); }),
              "Ошибка обновления записи: несколько записей попадает под критерий обновления");
    // The failed post left the record in edit state. It is cancelled first so that the delete
    // starts from browsing.
    ds.Cancel();
    EXPECT_EQ(Failure([&] { ds.Delete(); }),
              "Ошибка удаления записи: несколько записей попадает под критерий удаления");
    EXPECT_EQ(Int("select count(*) from tblTwice"), 2); // the failed statements were not committed
}

TEST_F(TSaDsEdit, TableWithoutKeysIsUpdatedByAllColumnsWithNullsAsIsNull) {
    Exec("CREATE TABLE tblNoKey (a INTEGER, b VARCHAR(10), c DOUBLE)");
    Exec("INSERT INTO tblNoKey VALUES (1, NULL, 2.5)");
    Exec("INSERT INTO tblNoKey VALUES (1, 'x', 2.5)");
    Exec("INSERT INTO tblNoKey VALUES (2, NULL, NULL)");
    TSaDs ds;
    ds.SetSaDb(&Db);
    ds.SetDsType(dsTable);
    ds.SetTblNames("tblNoKey");
    ds.SetTblOrder("a, b");
    ds.Open();
    // The order "a, b" puts the row with the NULL first, so it is the one edited below.
    ASSERT_TRUE(ds.FieldByName("B").IsNull());
    ds.Edit();
    ds.FieldByName("C").SetAsFloat(9);
    ds.Post();
    // Two rows share a = 1 and c = 2.5 and differ only in b. A count of 1 shows that the NULL in b
    // was matched as a value and the row with 'x' was left alone.
    EXPECT_EQ(Int("select count(*) from tblNoKey where c = 9"), 1);
    EXPECT_EQ(Int("select count(*) from tblNoKey where b is null and a = 1 and c = 9"), 1);
    ds.Last();
    // The last row is (2, NULL, NULL). A plain "b = NULL" is true for no row, so the delete works
    // only if NULLs are compared with IS NULL.
    ds.Delete();
    EXPECT_EQ(Int("select count(*) from tblNoKey"), 2);
    EXPECT_EQ(Int("select count(*) from tblNoKey where a = 2"), 0);
    EXPECT_FALSE(ds.IsEmpty());
    EXPECT_EQ(ds.FieldByName("B").AsString(), "x");
}

TEST_F(TSaDsEdit, InsertThroughTheCursorReadsBackTheGeneratedKey) {
    Exec(
        "CREATE TABLE tblWorks (idRec INTEGER PRIMARY KEY AUTOINCREMENT, sName VARCHAR(40), fCost DOUBLE DEFAULT 100)");
    Exec("INSERT INTO tblWorks (sName) VALUES ('Замена масла')");
    TSaDs ds;
    ds.SetSaDb(&Db);
    ds.SetDsType(dsTable);
    ds.SetTblNames("tblWorks");
    ds.SetTblKeys("idRec");
    ds.SetTblOrder("sName");
    ds.Open();
    ds.Append();
    // idRec is left unset, so the engine generates it. The table holds row 1 already, which makes
    // the new key 2.
    ds.FieldByName("SNAME").SetAsString("Балансировка");
    ds.Post();
    // Without the generated key read back, the dataset could not name this row in a later update
    // or delete.
    EXPECT_EQ(ds.FieldByName("IDREC").AsInteger(), 2);
    EXPECT_EQ(ds.FieldByName("SNAME").AsString(), "Балансировка");
    EXPECT_EQ(Int("select count(*) from tblWorks where sName = 'Балансировка' and idRec = 2"), 1);
    // At its ordered place: before "Замена масла".
    ds.Next();
    EXPECT_EQ(ds.FieldByName("SNAME").AsString(), "Замена масла");
    ds.First();
    EXPECT_EQ(ds.FieldByName("IDREC").AsInteger(), 2);

    // Without soInsertInToCursor an INSERT statement is sent.
    ds.Options.Exclude(soInsertInToCursor);
    ds.Insert();
    // On this path the test gives the key itself and does not rely on reading one back.
    ds.FieldByName("IDREC").SetAsInteger(10);
    ds.FieldByName("SNAME").SetAsString("Антикор");
    ds.Post();
    EXPECT_EQ(Str("select sName from tblWorks where idRec = 10"), "Антикор");
    EXPECT_EQ(ds.FieldByName("IDREC").AsInteger(), 10);
    // "Антикор" sorts before the other two names, so there is no earlier record and Prior only
    // sets Bof.
    ds.Prior();
    EXPECT_TRUE(ds.Bof());
}

TEST_F(TSaDsEdit, InsertIntoAnEmptyTableAndDeleteTheOnlyRow) {
    MakeCars(0);
    TSaDs ds;
    KeyedCars(ds);
    ds.Open();
    ds.Insert();
    ds.FieldByName("IDREC").SetAsInteger(5);
    ds.FieldByName("SCARNUM").SetAsString("К001КК");
    ds.Post();
    EXPECT_EQ(Id(ds), 5);
    EXPECT_EQ(Int("select count(*) from tblCars"), 1);
    // The record deleted here was never fetched from the table but came from the insert, so its
    // key must already be known to the dataset.
    ds.Delete();
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_EQ(Int("select count(*) from tblCars"), 0);
}

TEST_F(TSaDsEdit, DeleteRemovesTheRowAndTheNextBecomesCurrent) {
    MakeCars(30);
    TSaDs ds;
    KeyedCars(ds);
    ds.InitBufSize = 6;
    ds.Open();
    ds.MoveBy(4);
    ASSERT_EQ(Num(ds), "A0005");
    ds.Delete();
    EXPECT_EQ(Num(ds), "A0006");
    EXPECT_EQ(Int("select count(*) from tblCars where sCarNum = 'A0005'"), 0);
    // Stepping back from "A0006" must reach "A0004" directly: the deleted record leaves no gap in
    // the window.
    ds.Prior();
    EXPECT_EQ(Num(ds), "A0004");
    int n = 0;
    // A full walk from the first record finds 29 of the 30, so none is lost or shown twice after
    // the delete.
    for (ds.First(); !ds.Eof(); ds.Next()) ++n;
    EXPECT_EQ(n, 29);
}

TEST_F(TSaDsEdit, CachedModeKeepsChangesUntilClose) {
    MakeCars(20);
    TSaDs ds;
    KeyedCars(ds);
    ds.SetCached(true);
    ds.Open();
    ds.Edit();
    ds.FieldByName("SNOTE").SetAsString("cached");
    ds.Post();
    ds.Next();
    ds.Delete();
    // The delete is only recorded, yet the dataset behaves as if the row were gone: "A0002" is
    // hidden and "A0003" is current.
    EXPECT_EQ(Num(ds), "A0003");
    ds.Append();
    ds.FieldByName("IDREC").SetAsInteger(100);
    ds.FieldByName("SCARNUM").SetAsString("Z");
    ds.Post();
    // Neither the edit nor the insert has reached the table, and the count of 20 on the next line
    // shows the same for the delete.
    EXPECT_EQ(Int("select count(*) from tblCars where sNote = 'cached' or idRec = 100"), 0);
    EXPECT_EQ(Int("select count(*) from tblCars"), 20);
    ds.First();
    EXPECT_EQ(ds.FieldByName("SNOTE").AsString(), "cached");
    ds.Next();
    EXPECT_EQ(Num(ds), "A0003"); // the deleted one stays hidden
    EXPECT_FALSE(ds.CanExLocate());
    // "Z" exists only as a recorded insert, so this search has to look through the dataset's own
    // records and not the table.
    EXPECT_TRUE(ds.Locate("SCARNUM", {TVariant("Z")}, 0));
    // A refresh would read the rows again while changes are recorded, so it is refused in this
    // state.
    EXPECT_EQ(Failure([&] { ds.Refresh(); }), "Вызов TSaDs.ReFresh недопустим при текущих условиях");
    ds.Close();
    ds.Open();
    // Closing dropped the three recorded changes: the note is NULL again, and "A0002" is back in
    // second place below.
    EXPECT_TRUE(ds.FieldByName("SNOTE").IsNull());
    ds.Next();
    EXPECT_EQ(Num(ds), "A0002");
    // Turning Cached off discards recorded changes and shows the old values.
    ds.Edit();
    ds.FieldByName("SNOTE").SetAsString("again");
    ds.Post();
    ds.SetCached(false);
    EXPECT_TRUE(ds.FieldByName("SNOTE").IsNull());
}

TEST_F(TSaDsEdit, UpdateEventCanSkipStopOrApplyItself) {
    MakeCars(5);
    TSaDs ds;
    KeyedCars(ds);
    // The handler holds this variable by reference, so the test picks the answer for each post by
    // assigning it beforehand.
    TSaUpdateAction next = auaSkip;
    std::vector<TUpdateKind> kinds;
    std::string oldNum, newNum;
    ds.OnUpdateRecord = [&](TDataSet& d, TSaDs&, TUpdateKind kind, TSaUpdateAction& action) {
        kinds.push_back(kind);
        oldNum = d.FieldByName("SCARNUM").OldValue().AsString();
        newNum = d.FieldByName("SCARNUM").NewValue().AsString();
        action = next;
        // Here the handler sends the change itself. It must then answer auaSkip, or the dataset
        // would go on to send the same change a second time.
        if (next == auaContinue) {
            ds.ApplyImmediate();
            action = auaSkip;
        }
    };
    ds.Open();
    ds.Edit();
    ds.FieldByName("SCARNUM").SetAsString("B1");
    ds.Post(); // skipped: counts as sent
    EXPECT_EQ(oldNum, "A0001");
    EXPECT_EQ(newNum, "B1");
    EXPECT_EQ(Int("select count(*) from tblCars where sCarNum = 'B1'"), 0);
    next = auaStop;
    ds.Edit();
    ds.FieldByName("SCARNUM").SetAsString("B2");
    ds.Post(); // stopped: discarded, no exception
    next = auaContinue;
    ds.Edit();
    ds.FieldByName("SCARNUM").SetAsString("B3");
    ds.Post();
    EXPECT_EQ(Int("select count(*) from tblCars where sCarNum = 'B3'"), 1);
    // One event per post, each reporting a modification, whatever the answer was.
    EXPECT_EQ(kinds, (std::vector<TUpdateKind>{ukModify, ukModify, ukModify}));
    // ApplyImmediate works only while the update event is running. Called from outside, it is
    // refused.
    EXPECT_EQ(Failure([&] { ds.ApplyImmediate(); }), "Вызов TSaDs.ApplyImmediate недопустим при текущих условиях");
}

TEST_F(TSaDsEdit, DeletingTheLastRecordMakesTheOneBeforeItCurrent) {
    struct Case {
        // A link of 0 means that no data link is attached. The sizes put the table below, near and
        // above InitBufSize.
        int rows, bufSize, link;
    } cases[] = {{2, 5, 0},  {2, 7, 0},   {2, 30, 0},  {3, 4, 0}, {3, 7, 0},
                 {3, 30, 0}, {10, 5, 25}, {10, 7, 25}, {2, 0, 0}, {40, 3, 10}};
    // The loop starts by dropping tblCars, so a table must exist before the first case.
    MakeCars(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows, InitBufSize " + std::to_string(c.bufSize) + ", link " +
                     std::to_string(c.link));
        Exec("DROP TABLE tblCars");
        MakeCars(c.rows);
        TSaDs ds;
        KeyedCars(ds, "iRun");
        ds.InitBufSize = c.bufSize;
        TDataSource source(&ds);
        TDataLink grid;
        grid.SetBufferCount(std::max(c.link, 1));
        if (c.link) grid.SetDataSource(&source);
        ds.Open();
        ds.Last();
        ASSERT_EQ(Id(ds), c.rows);
        ds.Delete();
        EXPECT_FALSE(ds.IsEmpty());
        // The record before the deleted one became current without a move by the user, so neither
        // end flag may be set, although this is now the last record.
        EXPECT_FALSE(ds.Bof());
        EXPECT_FALSE(ds.Eof());
        EXPECT_EQ(Id(ds), c.rows - 1);
        if (c.link) {
            // With 10 rows and a link of 25 the grid shows the 9 that are left. With 40 rows and a
            // link of 10 it stays full.
            EXPECT_EQ(grid.RecordCount(), std::min(c.link, c.rows - 1));
        }
        // There is nothing after the current record: Next stays on it and only sets Eof.
        ds.Next();
        EXPECT_TRUE(ds.Eof());
        EXPECT_EQ(Id(ds), c.rows - 1);
        ds.Prior();
        // With two rows at the start only record 1 is left, and Prior stays there. With ten rows
        // it goes from 9 to 8.
        EXPECT_EQ(Id(ds), std::max(c.rows - 2, 1));
        EXPECT_TRUE(ds.Locate("idRec", {TVariant(int32_t(1))}, 0));
        EXPECT_EQ(Id(ds), 1);
    }
}

// A post with nothing changed sends nothing, and a change is keyed by the row its record was read
// from: after a search for a NULL on an order over a nullable column, the platform's record and
// the window record under its number must be the same row.
TEST_F(TSaDsEdit, PostWithoutChangeAfterASearchOnANullableOrderLeavesTheTableAlone) {
    for (bool primaryKey : {true, false}) {
        SCOPED_TRACE(primaryKey ? "primary key" : "no primary key");
        Exec("DROP TABLE IF EXISTS tblT");
        Exec(std::string("CREATE TABLE tblT (idRec INTEGER") + (primaryKey ? " PRIMARY KEY" : "") +
             ", sName VARCHAR(20))");
        // Rows 1 to 200: the even ones get a NULL name, which makes 100, and the odd ones 'N' with
        // the remainder by 11, so many rows tie in the order.
        Exec("INSERT INTO tblT (idRec, sName) WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c "
             "WHERE i < 200) SELECT i, CASE WHEN i % 2 = 0 THEN NULL ELSE 'N' || (i % 11) END FROM c");
        TSaDs ds;
        ds.SetSaDb(&Db);
        ds.SetDsType(dsTable);
        ds.SetTblNames("tblT");
        ds.SetTblKeys("idRec");
        ds.SetTblOrder("sName");
        ds.InitBufSize = 30;
        TDataSource source(&ds);
        TDataLink grid;
        grid.SetBufferCount(25);
        grid.SetDataSource(&source);
        ds.Open();
        // Going to the end first makes the search start from a window that was filled backwards
        // from the last record.
        ds.Last();
        ASSERT_TRUE(ds.Locate("idRec", {TVariant(int32_t(194))}, 0));
        ASSERT_TRUE(ds.FieldByName("SNAME").IsNull());
        ds.Edit();
        // If the post took the record for another row it would see differences and send an update.
        // The counts below would then show a lost, doubled or newly named row.
        EXPECT_EQ(Failure([&] { ds.Post(); }), "");
        EXPECT_EQ(Id(ds), 194);
        EXPECT_EQ(Int("select count(*) from tblT"), 200);
        EXPECT_EQ(Int("select count(*) from tblT where idRec = 194"), 1);
        EXPECT_EQ(Int("select count(*) from tblT where sName is null"), 100);
        // A real change goes to that row alone.
        ds.Edit();
        ds.FieldByName("SNAME").SetAsString("Z");
        ds.Post();
        EXPECT_EQ(Str("select sName from tblT where idRec = 194"), "Z");
        EXPECT_EQ(Int("select count(*) from tblT where sName = 'Z'"), 1);
        ds.Last();
        // "Z" sorts after the NULLs and all the "N" names, so the edited record has to be the last
        // one.
        EXPECT_EQ(Id(ds), 194);
    }
}

/*
 * Checks the dataset's life cycle on a set of ten in-memory rows: opening, moving, editing,
 * inserting, posting, deleting, filtering and searching. Each test drives Ds through its public
 * calls and compares the active record, the state, the stored rows and the order of events. Ds.Row
 * reads the stored rows, while Id and Name read the active record, so the two can differ until a
 * post. Record fills Log through the event handlers, and Take empties it between steps. Failures
 * are compared by their message text through Message.
 */
#include "TMemDataSet.h"

#include "db/DbConsts.h"
#include "db/EAbort.h"
#include "db/TDataLink.h"
#include "db/TDataSource.h"

#include <gtest/gtest.h>

namespace {

class TDataSetTest : public ::testing::Test {
protected:
    TDataSetTest() {
        for (int i = 1; i <= 10; ++i) Ds.AddRow({TVariant(int32_t(i)), TVariant("r" + std::to_string(i))});
    }

    int Id() { return Ds.FieldByName("idRec").AsInteger(); }
    std::string Name() { return Ds.FieldByName("sName").AsString(); }
    // Runs the action and returns the text of the EDatabaseError it throws, or "(no error)" if it
    // ends normally. Exceptions of unrelated types pass through to the test.
    std::string Message(const std::function<void()>& action) {
        try {
            action();
        } catch (const EDatabaseError& e) {
            return e.what();
        }
        return "(no error)";
    }
    // Records every event of the dataset into Log.
    void Record() {
        // The handlers keep only the pointer to the name, which is enough because string literals
        // live as long as the program. Record replaces handlers that a test has set on these
        // events before.
        auto log = [this](const char* name) { return [this, name](TDataSet&) { Log.push_back(name); }; };
        Ds.BeforeOpen = log("BeforeOpen");
        Ds.AfterOpen = log("AfterOpen");
        Ds.BeforeClose = log("BeforeClose");
        Ds.AfterClose = log("AfterClose");
        Ds.BeforeInsert = log("BeforeInsert");
        Ds.AfterInsert = log("AfterInsert");
        Ds.BeforeEdit = log("BeforeEdit");
        Ds.AfterEdit = log("AfterEdit");
        Ds.BeforePost = log("BeforePost");
        Ds.AfterPost = log("AfterPost");
        Ds.BeforeCancel = log("BeforeCancel");
        Ds.AfterCancel = log("AfterCancel");
        Ds.BeforeDelete = log("BeforeDelete");
        Ds.AfterDelete = log("AfterDelete");
        Ds.BeforeScroll = log("BeforeScroll");
        Ds.AfterScroll = log("AfterScroll");
        Ds.OnNewRecord = log("OnNewRecord");
    }
    // Empties Log as it returns it, so each check sees only the events since the previous one.
    std::vector<std::string> Take() { return std::exchange(Log, {}); }

    // Declared before Ds and so destroyed after it, because the handlers stored in Ds write here.
    std::vector<std::string> Log;
    TMemDataSet Ds{{{"idRec", ftInteger}, {"sName", ftString, 20}}};
};

using Events = std::vector<std::string>;

TEST_F(TDataSetTest, NavigationStopsAtBothEnds) {
    Ds.Open();
    EXPECT_TRUE(Ds.Bof());
    EXPECT_FALSE(Ds.Eof());
    EXPECT_EQ(Id(), 1);
    Ds.Prior();
    EXPECT_TRUE(Ds.Bof());
    EXPECT_EQ(Id(), 1);
    // Nine steps from record 1 land exactly on record 10. The end is not passed, so Eof stays
    // false until the Next below, which sets it without changing the active record.
    EXPECT_EQ(Ds.MoveBy(9), 9);
    EXPECT_EQ(Id(), 10);
    EXPECT_FALSE(Ds.Eof()) << "Eof comes only with a move past the end";
    Ds.Next();
    EXPECT_TRUE(Ds.Eof());
    EXPECT_EQ(Id(), 10);
    // MoveBy returns the distance really covered: from record 10 only nine records lie before, so
    // -100 gives -9.
    EXPECT_EQ(Ds.MoveBy(-100), -9);
    EXPECT_TRUE(Ds.Bof());
    EXPECT_EQ(Id(), 1);
    // Last sets Eof at once, unlike reaching the same record with MoveBy.
    Ds.Last();
    EXPECT_TRUE(Ds.Eof());
    EXPECT_FALSE(Ds.Bof());
    EXPECT_EQ(Id(), 10);
    Ds.Prior();
    EXPECT_FALSE(Ds.Eof());
    EXPECT_EQ(Id(), 9);
    Ds.First();
    EXPECT_TRUE(Ds.Bof());
    EXPECT_EQ(Id(), 1);
    EXPECT_EQ(Ds.MoveBy(0), 0);
}

TEST_F(TDataSetTest, EmptyAndClosedDataSets) {
    TMemDataSet empty{{{"idRec", ftInteger}}};
    EXPECT_EQ(Message([&] { empty.First(); }), "Операция невозможна на закрытом наборе данных");
    empty.Open();
    EXPECT_TRUE(empty.Bof());
    EXPECT_TRUE(empty.Eof());
    EXPECT_TRUE(empty.IsEmpty());
    empty.Next();
    empty.Last();
    empty.First();
    // An empty set is at both ends at once, and moves on it do nothing instead of failing.
    EXPECT_TRUE(empty.Bof() && empty.Eof() && empty.IsEmpty());
    EXPECT_TRUE(empty.FieldByName("idRec").IsNull());
    EXPECT_TRUE(empty.GetBookmark().empty());
    EXPECT_EQ(Message([&] { empty.Delete(); }), "Операция невозможна на пустом наборе данных");
    EXPECT_EQ(Message([&] { empty.Post(); }), "Набор данных не в режиме редактирования или вставки");
    empty.Edit(); // an empty dataset edits by inserting
    EXPECT_EQ(empty.State(), dsInsert);
    // The record being inserted counts as content although no row is stored yet.
    EXPECT_FALSE(empty.IsEmpty());
    empty.FieldByName("idRec").SetAsInteger(5);
    empty.Post();
    EXPECT_EQ(empty.RowCount(), 1);
    EXPECT_FALSE(empty.IsEmpty());
}

TEST_F(TDataSetTest, StateCycleFiresEventsInOrder) {
    Record();
    Ds.Open();
    // Opening has no record to leave, so only AfterScroll is fired.
    EXPECT_EQ(Take(), (Events{"BeforeOpen", "AfterOpen", "AfterScroll"}));
    EXPECT_EQ(Ds.State(), dsBrowse);

    Ds.Edit();
    EXPECT_EQ(Ds.State(), dsEdit);
    Ds.FieldByName("sName").SetAsString("changed");
    Ds.Post();
    EXPECT_EQ(Take(), (Events{"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"}));
    EXPECT_EQ(Ds.State(), dsBrowse);
    EXPECT_EQ(Ds.Row(0)[1].AsString(), "changed");

    Ds.Insert();
    // OnNewRecord runs between leaving the old record and AfterInsert, so an AfterInsert handler
    // already sees the default values.
    EXPECT_EQ(Take(), (Events{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}));
    EXPECT_EQ(Ds.State(), dsInsert);
    Ds.Cancel();
    // Cancelling an insert moves back to the previous record and so fires the scroll events too.
    EXPECT_EQ(Take(), (Events{"BeforeCancel", "BeforeScroll", "AfterCancel", "AfterScroll"}));

    Ds.Delete();
    EXPECT_EQ(Take(), (Events{"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}));
    Ds.Next();
    EXPECT_EQ(Take(), (Events{"BeforeScroll", "AfterScroll"}));
    Ds.Close();
    EXPECT_EQ(Take(), (Events{"BeforeClose", "AfterClose"}));
    EXPECT_EQ(Ds.State(), dsInactive);
    // The fields exist only while the set is open, so a reference to one must not be kept across
    // Close.
    EXPECT_EQ(Ds.FieldCount(), 0);
}

TEST_F(TDataSetTest, FailingBeforePostKeepsTheEditAndCancelRestores) {
    Ds.Open();
    Ds.Next();
    // The exception leaves Post before anything is stored. The set stays in edit state with the
    // changed value, and the user can correct it or cancel.
    Ds.BeforePost = [](TDataSet&) { throw EDatabaseError("Сумма не указана"); };
    Ds.Edit();
    Ds.FieldByName("sName").SetAsString("edited");
    EXPECT_EQ(Message([&] { Ds.Post(); }), "Сумма не указана");
    EXPECT_EQ(Ds.State(), dsEdit);
    EXPECT_EQ(Name(), "edited");
    EXPECT_TRUE(Ds.Modified());
    Ds.Cancel();
    EXPECT_EQ(Ds.State(), dsBrowse);
    EXPECT_EQ(Name(), "r2");
    EXPECT_EQ(Ds.Row(1)[1].AsString(), "r2");
    EXPECT_FALSE(Ds.Modified());
}

TEST_F(TDataSetTest, InsertAndAppendPlaceTheNewRecord) {
    Ds.Open();
    Ds.MoveBy(2);
    // The active record is 3, stored at index 2. The new row takes that index and pushes record 3
    // on to index 3, which is why Next leads to it.
    Ds.Insert();
    EXPECT_TRUE(Ds.FieldByName("idRec").IsNull());
    Ds.FieldByName("idRec").SetAsInteger(100);
    Ds.Post();
    EXPECT_EQ(Id(), 100);
    EXPECT_EQ(Ds.Row(2)[0].AsInteger(), 100) << "inserted before the record that was active";
    Ds.Next();
    EXPECT_EQ(Id(), 3);

    Ds.Append();
    Ds.FieldByName("idRec").SetAsInteger(200);
    Ds.Post();
    EXPECT_EQ(Id(), 200);
    EXPECT_EQ(Ds.Row(Ds.RowCount() - 1)[0].AsInteger(), 200);
    Ds.Prior();
    EXPECT_EQ(Id(), 10);
}

TEST_F(TDataSetTest, MovingAwayPostsAModifiedRecordAndDropsAnUntouchedOne) {
    Ds.OnNewRecord = [](TDataSet& ds) { ds.FieldByName("sName").SetAsString("default"); };
    Ds.Open();
    Ds.Insert();
    EXPECT_EQ(Name(), "default");
    EXPECT_FALSE(Ds.Modified()) << "values set on a new record do not count as changes";
    // The inserted record holds only its default value, so leaving it drops it and the count stays
    // at 10.
    Ds.Next();
    EXPECT_EQ(Ds.RowCount(), 10);
    Ds.Insert();
    Ds.FieldByName("idRec").SetAsInteger(55);
    // Here a field was set after the insert, so the move posts the record first and the count goes
    // to 11.
    Ds.Next();
    EXPECT_EQ(Ds.RowCount(), 11);
    EXPECT_EQ(Ds.State(), dsBrowse);
}

TEST_F(TDataSetTest, NewRecordHandlerCanStopTheInsert) {
    Ds.Open();
    Ds.MoveBy(3);
    // An exception at this point comes after the insert has begun, so the set must undo it: back
    // to browse state, on record 4, with no row added.
    Ds.OnNewRecord = [](TDataSet&) { throw EAbort(); };
    EXPECT_THROW(Ds.Insert(), EAbort);
    EXPECT_EQ(Ds.State(), dsBrowse);
    EXPECT_EQ(Id(), 4);
    // A step back to record 3 shows that the cursor itself was restored, not just the displayed
    // values.
    Ds.Prior();
    EXPECT_EQ(Id(), 3);
    EXPECT_EQ(Ds.RowCount(), 10);
}

TEST_F(TDataSetTest, PostErrorsAndTheirHandlers) {
    // The last value of the first column makes idRec required, so posting it empty fails.
    TMemDataSet ds{{{"idRec", ftInteger, 0, true}, {"sName", ftString, 20}}};
    ds.Open();
    ds.FieldByName("idRec").SetDisplayLabel("Номер");
    ds.Append();
    EXPECT_EQ(Message([&] { ds.Post(); }), "Поле 'Номер' должно иметь значение");
    EXPECT_EQ(ds.State(), dsInsert);

    // daAbort replaces the database error with EAbort. The record stays in insert state and can be
    // posted again.
    ds.OnPostError = [](TDataSet&, EDatabaseError&, TDataAction& action) { action = daAbort; };
    EXPECT_THROW(ds.Post(), EAbort);
    EXPECT_EQ(ds.State(), dsInsert);

    int attempts = 0;
    // daRetry repeats the post after the handler returns. The handler has to remove the cause
    // first, here by filling idRec, or the same error would come back.
    ds.OnPostError = [&](TDataSet& d, EDatabaseError&, TDataAction& action) {
        ++attempts;
        d.FieldByName("idRec").SetAsInteger(1);
        action = daRetry;
    };
    ds.Post();
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.RowCount(), 1);
}

TEST_F(TDataSetTest, DeleteMakesTheNextRecordActive) {
    Ds.Open();
    Ds.MoveBy(4);
    Ds.Delete();
    EXPECT_EQ(Id(), 6);
    EXPECT_EQ(Ds.RowCount(), 9);
    Ds.Last();
    // No record follows the last one, so the previous one becomes active: 9 after deleting 10.
    Ds.Delete();
    EXPECT_EQ(Id(), 9);
    Ds.Edit();
    Ds.Delete(); // deleting in edit state drops the edit with the record
    EXPECT_EQ(Id(), 8);
    EXPECT_EQ(Ds.State(), dsBrowse);
}

TEST_F(TDataSetTest, BookmarksLeadBackAndGoStale) {
    Ds.Open();
    Ds.MoveBy(4);
    TBookmark five = Ds.GetBookmark();
    ASSERT_FALSE(five.empty());
    Ds.Last();
    TBookmark ten = Ds.GetBookmark();
    EXPECT_TRUE(Ds.BookmarkValid(five));
    EXPECT_LT(Ds.CompareBookmarks(five, ten), 0);
    EXPECT_GT(Ds.CompareBookmarks(ten, five), 0);
    // Comparing with an empty bookmark gives 0, so a result of 0 alone does not prove that two
    // bookmarks mark the same record.
    EXPECT_EQ(Ds.CompareBookmarks(five, TBookmark()), 0);
    Ds.GotoBookmark(five);
    EXPECT_EQ(Id(), 5);
    Ds.Next();
    EXPECT_EQ(Id(), 6);
    // Goes back from record 6 to 5, so that the bookmarked record is the one deleted.
    Ds.Prior();
    Ds.Delete();
    EXPECT_FALSE(Ds.BookmarkValid(five));
    EXPECT_EQ(Message([&] { Ds.GotoBookmark(five); }), "Запись не найдена");
    EXPECT_FALSE(Ds.BookmarkValid(TBookmark()));
    Ds.FreeBookmark(ten);
    EXPECT_TRUE(ten.empty());
}

TEST_F(TDataSetTest, RecordFilterHidesRowsInBothDirections) {
    Ds.OnFilterRecord = [](TDataSet& ds, bool& accept) {
        // While the filter runs, the set is in dsFilter state and field reads give the record
        // being tested, not the active one.
        EXPECT_EQ(ds.State(), dsFilter);
        accept = ds.FieldByName("idRec").AsInteger() % 2 == 0;
    };
    Ds.Open();
    std::vector<int> forward, backward;
    for (Ds.First(); !Ds.Eof(); Ds.Next()) forward.push_back(Id());
    for (Ds.Last(); !Ds.Bof(); Ds.Prior()) backward.push_back(Id());
    EXPECT_EQ(forward, (std::vector<int>{2, 4, 6, 8, 10}));
    EXPECT_EQ(backward, (std::vector<int>{10, 8, 6, 4, 2}));
    EXPECT_EQ(Ds.State(), dsBrowse);
    // Record 3 exists but is hidden by the filter, so the search fails and record 2, where the
    // backward loop ended, stays active.
    EXPECT_FALSE(Ds.Locate("idRec", {TVariant(int32_t(3))}, 0));
    EXPECT_EQ(Id(), 2);
    Ds.OnFilterRecord = nullptr;
    // The rows are read again without the filter while record 2 stays active, so Prior now finds
    // record 1.
    Ds.Refresh();
    Ds.Prior();
    EXPECT_EQ(Id(), 1);
}

TEST_F(TDataSetTest, LocateFindsByOneOrSeveralFields) {
    Ds.Open();
    Ds.MoveBy(2);
    Record();
    EXPECT_TRUE(Ds.Locate("sName", {TVariant("R7")}, loCaseInsensitive));
    EXPECT_EQ(Id(), 7);
    EXPECT_EQ(Take(), (Events{"BeforeScroll", "AfterScroll"})) << "one move, however many records were read";
    EXPECT_FALSE(Ds.Locate("sName", {TVariant("r77")}, 0));
    EXPECT_EQ(Id(), 7);
    EXPECT_TRUE(Take().empty());
    Ds.Next();
    EXPECT_EQ(Id(), 8) << "the cursor finds its way back after a failed search";
    // Both r1 and r10 begin with this text. The search starts from the first record and not from
    // the active record 8, so it finds r1.
    EXPECT_TRUE(Ds.Locate("sName", {TVariant("r1")}, loPartialKey));
    EXPECT_EQ(Id(), 1);
    // Field names are separated by semicolons, with blanks allowed, and the values follow in the
    // same order. A record must match all of them.
    EXPECT_TRUE(Ds.Locate("idRec; sName", {TVariant(int32_t(10)), TVariant("r10")}, 0));
    EXPECT_EQ(Id(), 10);
    EXPECT_FALSE(Ds.Locate("sName", {TVariant("R7")}, 0));
    EXPECT_EQ(Id(), 10) << "not found keeps the active record";
    EXPECT_EQ(Message([&] { Ds.Locate("nope", {TVariant(int32_t(1))}, 0); }), "Поле 'nope' не найдено");
}

TEST_F(TDataSetTest, RefreshShowsTheStoredRowsAndKeepsThePlace) {
    Ds.Open();
    Ds.MoveBy(3);
    // Removes record 1 from the stored rows without the set's own Delete. Record 4 moves from
    // index 3 to index 2, so Refresh has to find the place by record and not by position.
    Ds.RemoveRowDirectly(0);
    Ds.Refresh();
    EXPECT_EQ(Id(), 4);
    Ds.First();
    EXPECT_EQ(Id(), 2);
}

TEST_F(TDataSetTest, FailedOpenLeavesTheDataSetClosed) {
    // The failed open must also remove what it had set up, so that the second Open starts from a
    // closed set with no fields.
    Ds.FailOpen = true;
    EXPECT_EQ(Message([&] { Ds.Open(); }), "Нет соединения с БД");
    EXPECT_FALSE(Ds.Active());
    EXPECT_EQ(Ds.FieldCount(), 0);
    Ds.FailOpen = false;
    Ds.Open();
    EXPECT_EQ(Id(), 1);
}

TEST_F(TDataSetTest, ReadOnlyDataSetRefusesChanges) {
    Ds.ReadOnlySet = true;
    Ds.Open();
    EXPECT_FALSE(Ds.CanModify());
    EXPECT_EQ(Message([&] { Ds.Edit(); }), "Набор данных только для чтения");
    // Append is refused like Edit, before the state changes, so the set stays in browse state.
    EXPECT_EQ(Message([&] { Ds.Append(); }), "Набор данных только для чтения");
    EXPECT_EQ(Ds.State(), dsBrowse);
}

} // namespace

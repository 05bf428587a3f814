// Two desks on one journal: two database components, each with its own connection and its own
// keyed dataset over the same cars, editing the same rows.
#include "DsFixture.h"

#include "core/DateTime.h"
#include "dataaccess/SaMessages.h"

namespace {

class TwoDesks : public DsFixture {
protected:
    void SetUp() override {
        DsFixture::SetUp();
        MakeCars(20);
        Configure(OtherDb);
        OtherDb.SetActive(true);
        KeyedCars(Here);
        KeyedCars(There);
        There.SetSaDb(&OtherDb);
        Here.Open();
        There.Open();
    }
    void TearDown() override {
        Here.Close();
        There.Close();
        OtherDb.SetActive(false);
    }

    // Moves a desk's dataset to the car with the key.
    static void GoTo(TSaDs& ds, int id) {
        for (ds.First(); !ds.Eof(); ds.Next())
            if (ds.FieldByName("IDREC").AsInteger() == id) return;
        FAIL() << "no car " << id;
    }
    static void Set(TSaDs& ds, const char* field, const TVariant& value) {
        ds.Edit();
        ds.FieldByName(field).SetAsVariant(value);
    }
    // Posts; the SaException's message ("" when none).
    static std::string Post(TSaDs& ds) {
        try {
            ds.Post();
        } catch (const SaException& e) {
            return e.what();
        }
        return "";
    }

    TSaDb OtherDb; // the second desk's connection
    TSaDs Here, There;
};

} // namespace

TEST_F(TwoDesks, AFieldChangedByTheOtherDeskIsNeverOverwrittenSilently) {
    GoTo(Here, 7);
    GoTo(There, 7);
    Set(There, "IRUN", 71);
    ASSERT_EQ(Post(There), "");

    // This desk still shows the value it read: its change would undo the other desk's.
    Set(Here, "IRUN", 72);
    EXPECT_EQ(Post(Here), SaMsg::UpdateNoRow);
    EXPECT_EQ(Here.State(), dsEdit);
    Here.Cancel();
    EXPECT_EQ(Int("select iRun from tblCars where idRec = 7"), 71);

    // Once the desk has read the row again, its change goes through.
    Here.Refresh();
    GoTo(Here, 7);
    EXPECT_EQ(Here.FieldByName("IRUN").AsInteger(), 71);
    Set(Here, "IRUN", 72);
    EXPECT_EQ(Post(Here), "");
    EXPECT_EQ(Int("select iRun from tblCars where idRec = 7"), 72);
}

TEST_F(TwoDesks, ChangesToDifferentFieldsOfOneRowAreBothKept) {
    GoTo(Here, 4);
    GoTo(There, 4);
    Set(There, "SNOTE", TVariant("шумит"));
    ASSERT_EQ(Post(There), "");
    Set(Here, "IRUN", 41);
    EXPECT_EQ(Post(Here), "");
    EXPECT_EQ(Str("select sNote from tblCars where idRec = 4"), "шумит");
    EXPECT_EQ(Int("select iRun from tblCars where idRec = 4"), 41);
}

TEST_F(TwoDesks, ARowDeletedByTheOtherDeskIsRefusedOnPost) {
    GoTo(Here, 9);
    GoTo(There, 9);
    There.Delete();
    Set(Here, "SNOTE", TVariant("новая запись"));
    EXPECT_EQ(Post(Here), SaMsg::UpdateNoRow);
    Here.Cancel();
    EXPECT_EQ(Int("select count(*) from tblCars where idRec = 9"), 0);
}

TEST_F(TwoDesks, ARowLockedByTheOtherDeskIsWaitedForAndTheWaitCanBeCancelled) {
    if (!OnServer()) GTEST_SKIP() << "a database file is written by one desk at a time";
    // The other desk holds its change in a transaction of its own.
    OtherDb.StartTransaction();
    GoTo(There, 3);
    Set(There, "IRUN", 31);
    ASSERT_EQ(Post(There), "");

    int waits = 0;
    Db.OnWait = [&](TSaDb*, TSaOnWaitAction& action) {
        if (action == waCanCancel && ++waits == 3) action = waCancel;
    };
    GoTo(Here, 3);
    Set(Here, "SNOTE", TVariant("ждёт"));
    EXPECT_EQ(Post(Here), "Ошибка SyBase: Выполнение оператора прервано");
    EXPECT_GE(waits, 3);
    EXPECT_EQ(Here.State(), dsEdit);
    Here.Cancel();
    Db.OnWait = nullptr;

    // Both desks go on: the other commits, this one's change then goes through beside it.
    OtherDb.Commit();
    Set(Here, "SNOTE", TVariant("дождалась"));
    EXPECT_EQ(Post(Here), "");
    EXPECT_EQ(Int("select iRun from tblCars where idRec = 3"), 31);
    EXPECT_EQ(Str("select sNote from tblCars where idRec = 3"), "дождалась");
}

// A column written back is compared with the value read: whatever its kind, an edit by one desk
// alone never meets the refusal meant for another desk's change.
TEST_F(TwoDesks, EveryColumnTypeIsWrittenBackOverTheValueItWasReadWith) {
    Exec("CREATE TABLE tblKinds (idRec INTEGER PRIMARY KEY, i INTEGER, v VARCHAR(100), c CHAR(8), "
         "f DOUBLE, d DATE, t TIMESTAMP)");
    Exec("INSERT INTO tblKinds VALUES (1, 5, 'Иванов И.И.', 'ab', 1234.56, '2024-02-29', "
         "'2024-02-29 13:45:07.25')");
    Exec("INSERT INTO tblKinds VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL)");
    const struct {
        const char* field;
        TVariant value;
    } cases[] = {{"I", 6},
                 {"V", TVariant("Петров П.П.")},
                 {"C", TVariant("cd")},
                 {"F", 0.1 + 0.2},
                 {"D", TVariant::FromDateTime(EncodeDate(2024, 3, 1))},
                 {"T", TVariant::FromDateTime(EncodeDate(2025, 1, 2) + EncodeTime(3, 4, 5, 678))},
                 {"F", 1234.57}};
    for (int row : {1, 2}) {
        TSaDs ds;
        ds.SetSaDb(&Db);
        ds.SetDsType(dsTable);
        ds.SetTblNames("tblKinds");
        ds.SetTblKeys("idRec");
        ds.SetTblOrder("idRec");
        ds.Open();
        GoTo(ds, row);
        for (const auto& c : cases) {
            Set(ds, c.field, c.value);
            EXPECT_EQ(Post(ds), "") << row << " " << c.field;
            if (ds.State() != dsBrowse) ds.Cancel();
        }
    }
    EXPECT_EQ(Int("select count(*) from tblKinds where i = 6 and c = 'cd' and f = 1234.57"), 2);
}

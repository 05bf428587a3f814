/*
 * Fills a fresh journal with generated history and checks it against the counts the generator
 * returns, the links between tables and the form of the car numbers. The schema script has to run
 * on the active Db before the generator does. To test repeatability, the same Db object is then
 * pointed at a second journal, filled with the same options, and compared with the first through a
 * digest of totals.
 */
#include "DsFixture.h"

#include "TJournalGen.h"
#include "TJournalSchema.h"

#include <filesystem>

namespace {

const std::string kSchema = std::string(GARAGIO_SOURCE_DIR) + "/app/garagio.sql";

// A Russian registration number: letter, three digits, two letters, a region of two or three digits.
bool IsCarNumber(const std::string& s) {
    static const std::string letters = "АВЕКМНОРСТУХ";
    size_t i = 0;
    auto letter = [&] {
        // Each letter takes two UTF-8 bytes, so a match at an odd offset would join halves of two
        // neighbouring letters and is refused.
        if (i + 2 > s.size() || letters.find(s.substr(i, 2)) == std::string::npos || letters.find(s.substr(i, 2)) % 2)
            return false;
        i += 2;
        return true;
    };
    // Like letter, moves i forward as it reads, so the order of the calls below is the pattern
    // itself.
    auto digits = [&](size_t n) {
        for (size_t k = 0; k < n; ++k, ++i)
            if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
        return true;
    };
    if (!letter() || !digits(3) || !letter() || !letter() || !digits(2)) return false;
    // "А123ВС77" ends after two region digits and passes, "А123ВС777" uses the optional third, and
    // a fourth digit leaves i short of the end.
    return i == s.size() || (digits(1) && i == s.size());
}

class TJournalGenTest : public DsFixture {
protected:
    // A digest of the generated history.
    std::string Digest() {
        // Counts, sums and extremes do not depend on the order of rows; the bars keep neighbouring
        // values from running together.
        std::string out;
        for (const char* sql : {"select count(*) from tblCars", "select sum(iCarRun) from tblCars",
                                "select max(sCarNum) from tblCars", "select min(sCarOwner) from tblCars",
                                "select count(*) from tblWorks", "select sum(fWorkRubleCost) from tblWorks",
                                "select sum(iDetailCount) from tblDetails", "select max(dDate) from tblDates"})
            out += Value(sql).AsString() + "|";
        return out;
    }
};

} // namespace

TEST_F(TJournalGenTest, FillsTheInstallationSchema) {
    CreateJournalSchema(Db, kSchema);
    TJournalGenOptions options;
    options.Cars = 50;
    TJournalGenCounts c = TJournalGen(Db).Generate(options);
    EXPECT_EQ(Int("select count(*) from tblCars"), 50);
    EXPECT_EQ(Int("select count(*) from tblDetails"), c.Details);
}

TEST_F(TJournalGenTest, MakesTheSameRealisticHistoryForTheSameSeed) {
    CreateJournalSchema(Db, kSchema);
    TJournalGenOptions options;
    options.Cars = 300;
    options.CarsPerDay = 10;
    TJournalGenCounts c = TJournalGen(Db).Generate(options);
    EXPECT_EQ(c.Cars, 300);
    EXPECT_EQ(Int("select count(*) from tblCars"), 300);
    EXPECT_EQ(Int("select count(*) from tblDates"), c.Days);
    EXPECT_EQ(Int("select count(*) from tblWorks"), c.Works);
    EXPECT_GE(c.Works, 300);
    // BookRows covers the three reference tables together.
    EXPECT_EQ(Int("select count(*) from tblSprWorks") + Int("select count(*) from tblSprDetails") +
                  Int("select count(*) from tblSprCarFirms"),
              c.BookRows);
    EXPECT_EQ(Int("select count(*) from tblWorks w where not exists (select 1 from tblCars c where c.idRec = w.IdCar)"),
              0);
    TSaDs ds;
    ds.SetSaDb(&Db);
    ds.SetQuerySql("select sCarNum, sCarOwner from tblCars");
    ds.Open();
    // The assertion ends the test at the first malformed number and prints it.
    for (; !ds.Eof(); ds.Next()) ASSERT_TRUE(IsCarNumber(ds.Fields(0).AsString())) << ds.Fields(0).AsString();
    ds.Close();
    // Taken while Db is still on the first journal; after the switch its data is out of reach of
    // this connection.
    std::string first = Digest();

    // A second database from the same seed is the same.
    TempDir otherFolder;
    TestJournal other(otherFolder, "journalgen_");
    // The connection is closed before its settings change, and opened again on the new journal.
    Db.SetActive(false);
    Configure(Db, other);
    Db.SetActive(true);
    CreateJournalSchema(Db, kSchema);
    TJournalGen(Db).Generate(options);
    EXPECT_EQ(Digest(), first);
    Db.SetActive(false); // before the second journal goes
}

// The journal's six books over a journal made by the init tool and filled by the generator: each
// opens through Setup as a window would open it, in its order, with its columns' settings.
#include "JournalFixture.h"
#include "TJournalGen.h"

#include "framework/TCVDBBook.h"
#include "framework/TCVDBBooks.h"
#include "framework/TCVDSCenter.h"
#include "journal/DeclareBooks.h"
#include "shell/TElConfig.h"

#include "db/TDataSource.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Checks the book declarations by running them: DeclareBooks puts the books into Books, Setup ties
// one of them to the shared dataset, and after the dataset opens the tests read back its rows,
// cursor and column settings. Ds feeds BookSource and BookSource feeds Center, so rows and column
// properties belong to the book opened last. Declare has to come before Open, and Open before
// Column or First3.
class DeclareBooksTest : public JournalFixture {
protected:
    void SetUp() override {
        JournalFixture::SetUp();
        TJournalGenOptions options;
        options.Cars = 200;
        TJournalGen(Db).Generate(options);
        Books.Db = &Db;
        Ds.SetSaDb(&Db);
        Ds.SetDsType(dsTable);
        BookSource.SetDataSet(&Ds);
        Center.SetDataSource(&BookSource);
    }
    // Center lets go of BookSource here, while the source and the dataset behind it still exist.
    void TearDown() override { Center.SetDataSource(nullptr); }

    // The config is local and gone on return, so HideDollars takes effect only through what
    // DeclareBooks reads from it during the call.
    TElJournalBooks Declare(bool hideDollars) {
        TElConfig config(nullptr);
        config.HideDollars = hideDollars;
        return DeclareBooks(Books, config);
    }

    // Setup goes first because the dataset opens with what the book has put into it. Ds is shared,
    // so a check on one book must be done before the next is opened.
    void Open(TCVDBBook* book) {
        book->Setup(&Ds, &Center);
        Ds.Open();
    }

    // The column's values, in the book's order, of the rows whose other column holds value.
    std::vector<std::string> Column(const std::string& field, const std::string& where = {},
                                    const std::string& value = {}) {
        // A null comes out as "<NULL>", which keeps it apart from an empty or blank name. An empty
        // where takes every row. The walk leaves Ds at its end, not on the row it started from.
        std::vector<std::string> out;
        for (Ds.First(); !Ds.Eof(); Ds.Next())
            if (where.empty() || Ds.FieldByName(where).AsString() == value)
                out.push_back(Ds.FieldByName(field).IsNull() ? "<NULL>" : Ds.FieldByName(field).AsString());
        return out;
    }

    std::vector<std::string> First3(const std::string& field) {
        std::vector<std::string> all = Column(field);
        // The min matters for short lists: a plain resize to 3 would pad them with empty strings.
        all.resize(std::min<size_t>(all.size(), 3));
        return all;
    }

    TCVDBBooks Books;
    TSaDs Ds;
    TDataSource BookSource;
    TCVDSCenter Center;
};

TEST_F(DeclareBooksTest, TheSixBooksOpenInOrderWithTheirSettings) {
    const TElJournalBooks declared = Declare(true);
    struct Expected {
        TCVDBBook* Book;
        const char* Caption;
        bool Hidden;
        TDsOpts Opts;
        TSaCursorType Cursor;
        const char* Field; // a column and its caption
        const char* Label;
        int Width;
    };
    const TDsOpts browse = dsoOrderDlg | dsoFindDlg | dsoFilterDlg;
    const Expected books[] = {
        {declared.WorksBook, "Справочник работ", false, 0x417EF, cDynScroll, "sWorkName", "Наименование работ", 60},
        {declared.DetailsBook, "Справочник деталей", false, 0x417EF, cDynScroll, "fDetailRubleCostOne",
         "Ст. одной, руб.", 10},
        {declared.CarFirmsBook, "Справочник марок авто", false, 0x417EF, cDynScroll, "sCarFirm", "Марка", 60},
        {declared.CarsBook, "Справочник авто (по номеру)", true, browse, cDynScroll, "sCarOwner", "Владелец", 30},
        {declared.OwnerHotList, "Hot-List авто (по владельцу)", true, 0, cNoScroll, "sCarFirm", "Марка", 15},
        {declared.CarNumHotList, "Hot-List авто (по номеру)", true, 0, cNoScroll, "sCarNum", "Гос. номер", 10},
    };
    // The loop below indexes Books up to 5, so a wrong count has to stop the test here.
    ASSERT_EQ(Books.Count(), 6);
    for (int i = 0; i < 6; ++i) {
        const Expected& e = books[i];
        SCOPED_TRACE(e.Caption);
        ASSERT_EQ(Books[i], e.Book);
        EXPECT_EQ(e.Book->Caption, e.Caption);
        EXPECT_EQ(e.Book->Hidden, e.Hidden);
        EXPECT_EQ(e.Book->DsOpts, e.Opts);
        Open(e.Book);
        EXPECT_EQ(Ds.CursorType(), e.Cursor);
        EXPECT_FALSE(Ds.IsEmpty());
        TField& field = Ds.FieldByName(e.Field);
        EXPECT_EQ(field.DisplayLabel(), e.Label);
        EXPECT_EQ(field.DisplayWidth(), e.Width);
        EXPECT_TRUE(field.Visible());
        const TFieldProp* prop = Center.FieldProps().FindProp(e.Field);
        ASSERT_NE(prop, nullptr);
        EXPECT_TRUE(prop->HasFlag(fpCanOrder) && prop->HasFlag(fpCanFind) && prop->HasFlag(fpCanFilter));
        // The two hot lists select no key, so the lookup gives null for them and the check is
        // skipped.
        if (TField* key = Ds.FindField("IdRec")) EXPECT_FALSE(key->Visible());
    }
    // The car lists: book 4 all cars with their keys, books 5 and 6 the distinct combinations only.
    EXPECT_EQ(declared.CarsBook->TblFields, "idRec, sCarNum, sCarFirm, sCarOwner");
    // DISTINCT compares whole rows, so a key among these columns would keep repeated cars apart.
    EXPECT_EQ(declared.OwnerHotList->TblFields, "DISTINCT sCarOwner, sCarNum, sCarFirm");
    EXPECT_EQ(declared.CarNumHotList->TblFields, "DISTINCT sCarNum, sCarFirm, sCarOwner");
}

TEST_F(DeclareBooksTest, HideDollarsHidesTheDollarColumnsOfWorksAndParts) {
    // The books of the previous pass are deleted first, so each pass holds only those declared
    // with its own setting. That loop ends because a deleted book leaves Books.
    for (const bool hide : {true, false}) {
        SCOPED_TRACE(hide);
        while (Books.Count() > 0) delete Books[0];
        const TElJournalBooks declared = Declare(hide);
        Open(declared.WorksBook);
        EXPECT_EQ(Ds.FieldByName("fWorkDollarCost").Visible(), !hide);
        EXPECT_TRUE(Ds.FieldByName("fWorkRubleCost").Visible());
        Open(declared.DetailsBook);
        EXPECT_EQ(Ds.FieldByName("fDetailDollarCostOne").Visible(), !hide);
        EXPECT_TRUE(Ds.FieldByName("fDetailRubleCostOne").Visible());
    }
}

TEST_F(DeclareBooksTest, TheCarListsShowEachDistinctCombinationOnce) {
    const TElJournalBooks declared = Declare(true);
    // Three rows share one number, and the first and third are equal in all three listed columns.
    // The exact lists below also need generated data without this number or this owner.
    Exec("INSERT INTO tblCars (IdDate, sCarNum, sCarFirm, sCarOwner) VALUES "
         "(1, 'Х999ХХ99', 'Лада', 'Сидоров'), (1, 'Х999ХХ99', 'Лада', 'Козлов'), "
         "(1, 'Х999ХХ99', 'Лада', 'Сидоров')");
    Open(declared.CarNumHotList);
    // Three rows give two combinations, since the repeated Сидоров row collapses into one.
    EXPECT_EQ(Column("sCarOwner", "sCarNum", "Х999ХХ99"), (std::vector<std::string>{"Козлов", "Сидоров"}));
    Open(declared.OwnerHotList);
    EXPECT_EQ(Column("sCarNum", "sCarOwner", "Сидоров"), (std::vector<std::string>{"Х999ХХ99"}));
    Open(declared.CarsBook);
    // The full book keeps all three, and rows with equal numbers stay in the order they were
    // inserted.
    EXPECT_EQ(Column("sCarOwner", "sCarNum", "Х999ХХ99"), (std::vector<std::string>{"Сидоров", "Козлов", "Сидоров"}));
}

TEST_F(DeclareBooksTest, ANullNameSortsAsTwoBlanks) {
    const TElJournalBooks declared = Declare(true);
    // The names are three blanks, null and one blank, the reverse of the expected order, so
    // insertion order cannot pass the test. With null counted as two blanks the lengths sort as 1,
    // 2, 3.
    Exec("INSERT INTO tblSprCarFirms (sCarFirm) VALUES ('   '), (NULL), (' ')");
    // The makes А, Б and В only mark the rows, so the order by number can be read from another
    // column: В has one blank, Б the null, А three.
    Exec("INSERT INTO tblCars (IdDate, sCarNum, sCarFirm) VALUES (1, '   ', 'А'), (1, NULL, 'Б'), (1, ' ', 'В')");
    Open(declared.CarFirmsBook);
    EXPECT_EQ(First3("sCarFirm"), (std::vector<std::string>{" ", "<NULL>", "   "}));
    Open(declared.CarsBook);
    EXPECT_EQ(First3("sCarFirm"), (std::vector<std::string>{"В", "Б", "А"}));
}

} // namespace

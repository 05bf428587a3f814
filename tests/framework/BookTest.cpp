// Reference books: the registry of books, Setup of a dataset and a controller for a book, and the
// book's state (grid layout and controller lists) in the settings store.
#include "JournalFixture.h"
#include "ServedChannel.h"

#include "framework/TCVDBBook.h"
#include "framework/TCVDBBooks.h"
#include "framework/TCVDSCenter.h"
#include "framework/TCvDbGridPanel.h"

#include "controls/base/TReg.h"

#include <QWidget>

#include <algorithm>
#include <memory>

namespace {

// Builds reference books in memory and against a journal database and checks what they hand to the
// objects that show them. A book is plain settings; Setup copies them into a dataset and a
// controller, after which opening the dataset sends the book's select and fills the rows. BookTest
// joins one book, dataset, data source and controller, and its tests change the book and run Setup
// again. The last test takes the other path: SaveState and LoadState move the grid layout and the
// saved orders between a panel and the store, under a path made from the book's caption.
TEST(BooksRegistry, AddAppendsEmptyBooksAndADestroyedBookLeavesTheList) {
    TCVDBBooks books;
    TCVDBBook* works = books.Add();
    TCVDBBook* parts = books.Add();
    TCVDBBook* makes = books.Add();
    ASSERT_EQ(books.Count(), 3);
    EXPECT_EQ(books[0], works);
    EXPECT_EQ(books.Item(2), makes);
    // An index outside 0 to Count() - 1 gives null from Item, on either side of the range.
    EXPECT_EQ(books.Item(3), nullptr);
    EXPECT_EQ(books.Item(-1), nullptr);
    EXPECT_EQ(works->Books(), &books);
    EXPECT_TRUE(works->TblNames.empty() && works->TblKeys.empty() && works->TblFields.empty());
    EXPECT_EQ(works->DsOpts, 0u);
    EXPECT_EQ(works->FieldProps().Count(), 0);
    EXPECT_FALSE(works->Hidden);

    parts->Caption = "Справочник деталей";
    EXPECT_EQ(parts->RegPath(), "DBBooks\\Справочник деталей");
    // Deleting the book directly is enough to take it off the list. The books behind it move up,
    // so makes goes from index 2 to index 1, and an index kept from before the deletion may name
    // another book.
    delete parts;
    ASSERT_EQ(books.Count(), 2);
    EXPECT_EQ(books[1], makes);
}

class BookTest : public JournalFixture {
protected:
    void SetUp() override {
        JournalFixture::SetUp();
        MakeCars();
        // A fourth car: Иванов's Лада again under another number, and a fifth, the same as the first.
        Exec("INSERT INTO tblCars (idRec, IdDate, sCarNum, sCarFirm, sCarOwner, iCarRun) VALUES "
             "(4, 1, 'Е001КХ77', 'Лада', 'Иванов', 10), (5, 1, 'А123ВС77', 'Лада', 'Иванов', 130000)");
        Book = Books.Add();
        Book->Caption = "Машины";
        Book->TblNames = "tblCars";
        Book->TblKeys = "idRec";
        Book->TblFields = "idRec, sCarNum, sCarOwner";
        Book->TblWhere = "iCarRun IS NOT NULL";
        // The quoted text after the field name stands in for NULL when the rows are ordered. Here
        // a car without an owner sorts as two blanks, ahead of every named owner.
        Book->TblOrder = "sCarOwner '  '";
        Book->DsOpts = dsoOrderDlg | dsoFindDlg;
        Book->FieldProps().AddProp("idRec")->SetFlags(fpHidden);
        TFieldProp* num = Book->FieldProps().AddProp("sCarNum");
        num->Caption = "Гос. номер";
        num->Width = 10;
        num->SetFlags(fpCanOrder | fpCanFind | fpNullSubst);
        num->NullSubst = "' '";
        Book->FieldProps().AddProp("sCarOwner")->Caption = "Владелец";
        Books.Db = &Db;
        Ds.SetSaDb(&Db);
        Ds.SetDsType(dsTable);
        BookSource.SetDataSet(&Ds);
        Center.SetDataSource(&BookSource);
    }

    // Unlinks the controller while the data source and the dataset still exist.
    void TearDown() override { Center.SetDataSource(nullptr); }

    // Joins the field's text over all rows with commas and leaves the dataset at its end. The
    // separate flag matters: NULL reads as an empty text, so testing whether the result is empty
    // would lose the comma after a first row without an owner.
    std::string Rows(const std::string& field) {
        std::string out;
        bool first = true;
        for (Ds.First(); !Ds.Eof(); Ds.Next(), first = false)
            out += (first ? "" : ",") + Ds.FieldByName(field).AsString();
        return out;
    }

    // Members are destroyed in reverse order, so the controller goes before the data source, the
    // dataset and the books it was set up from.
    TCVDBBooks Books;
    TCVDBBook* Book = nullptr;
    TSaDs Ds;
    TDataSource BookSource;
    TCVDSCenter Center;
};

// Fills the dataset and the controller with settings that differ from the book's, so that anything
// Setup failed to replace would show up in the checks after it.
TEST_F(BookTest, SetupReplacesWhatTheWindowHadAndTheDatasetReadsTheBook) {
    // The window showed all cars with its own records, options, events, order, find and filter.
    Ds.SetTblNames("tblCars");
    Ds.SetTblKeys("idRec");
    Ds.SetCursorType(cNoScroll);
    Center.FieldProps().AddProp("sCarFirm")->Caption = "Марка";
    Center.SetDsOpts(DefaultDsOpts);
    int windowEvents = 0, bookEvents = 0;
    Center.OnEvent = [&](TCVDSCenter&, TCenterEvent) { ++windowEvents; };
    Ds.Open();
    Center.SortByField("sCarFirm", true);
    Center.FindByField(Ds.FindField("sCarNum"), "В4", 1);
    Center.FilterByField(Ds.FindField("sCarFirm"), "Лада", 0);
    ASSERT_TRUE(Center.IsFiltered());
    ASSERT_FALSE(Ds.Filter().IsEmpty());
    Book->OnEvent = [&](TCVDSCenter&, TCenterEvent) { ++bookEvents; };

    Book->Setup(&Ds, &Center);
    EXPECT_FALSE(Ds.Active());
    EXPECT_TRUE(Ds.Filter().IsEmpty());
    EXPECT_EQ(Ds.TblNames(), "tblCars");
    EXPECT_EQ(Ds.TblKeys(), "idRec");
    EXPECT_EQ(Ds.TblFields(), "idRec, sCarNum, sCarOwner");
    EXPECT_EQ(Ds.TblWhere(), "iCarRun IS NOT NULL");
    EXPECT_EQ(Ds.TblOrder(), "sCarOwner '  '");
    EXPECT_EQ(Ds.CursorType(), cDynScroll);
    EXPECT_EQ(Center.DsOpts(), Book->DsOpts);
    EXPECT_EQ(Center.Filter().Count(), 0);
    EXPECT_EQ(Center.Find().Count(), 0);
    EXPECT_EQ(Center.Sort().Count(), 0);
    ASSERT_EQ(Center.FieldProps().Count(), 3);
    EXPECT_EQ(Center.FieldProps().FindProp("sCarFirm"), nullptr);
    EXPECT_EQ(Center.FieldProps().FindProp("sCarNum")->NullSubst, "' '");
    // The book's records stay the book's own.
    EXPECT_NE(Center.FieldProps().FindProp("sCarNum"), Book->FieldProps().FindProp("sCarNum"));

    ServedChannel monitor(Db.DbBase().Monitor().FileMap(), 4096);
    Db.SetActive(false);
    Db.SetActive(true);
    // The count is taken after Setup, because the old handler was already called by the actions
    // above. From here only the book's handler may be called.
    const int before = windowEvents;
    Ds.Open();
    EXPECT_EQ(windowEvents, before);
    EXPECT_GT(bookEvents, 0);
    // The cars with a run, by owner (NULL as two blanks) and then by key; only the book's columns.
    EXPECT_EQ(Rows("sCarNum"), "С789МН50,А123ВС77,Е001КХ77,А123ВС77");
    EXPECT_EQ(Ds.FieldCount(), 3);
    EXPECT_EQ(Ds.FieldByName("sCarNum").DisplayLabel(), "Гос. номер");
    EXPECT_FALSE(Ds.FieldByName("idRec").Visible());
    const std::vector<std::string> sent = monitor.Received();
    // Looks for the select among everything the channel received, with the keyword in either case.
    const auto select = std::find_if(sent.begin(), sent.end(), [](const std::string& s) {
        return s.find("FROM tblCars") != std::string::npos || s.find("from tblCars") != std::string::npos;
    });
    ASSERT_NE(select, sent.end());
    EXPECT_NE(select->find("idRec, sCarNum, sCarOwner"), std::string::npos) << *select;
    EXPECT_NE(select->find("iCarRun IS NOT NULL"), std::string::npos) << *select;
    EXPECT_NE(select->find("'  '"), std::string::npos) << *select;
}

// Runs the same cars through a book with a key and one without. With the key all five rows come;
// with DISTINCT and no key the three rows of the same owner and make fold into one, leaving three.
TEST_F(BookTest, ABookWithoutKeyReadsForwardOnlyAndEachCombinationOnce) {
    struct Case {
        const char* Keys;
        const char* Fields;
        TSaCursorType Cursor;
        const char* Owners;
    };
    const Case cases[] = {
        {"idRec", "idRec, sCarOwner, sCarFirm", cDynScroll, ",Иванов,Иванов,Иванов,Петров"},
        {"", "DISTINCT sCarOwner, sCarFirm", cNoScroll, ",Иванов,Петров"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Fields);
        Book->TblKeys = c.Keys;
        Book->TblFields = c.Fields;
        // The fixture's condition would hide the car without a run, and with it the only row of
        // its owner.
        Book->TblWhere.clear();
        Book->TblOrder = "sCarOwner";
        // On the second pass the dataset is still open from the first; Setup closes it before
        // changing its settings.
        Book->Setup(&Ds, nullptr);
        EXPECT_EQ(Ds.CursorType(), c.Cursor);
        Ds.Open();
        EXPECT_EQ(Rows("sCarOwner"), c.Owners);
    }
}

TEST_F(BookTest, SetupWithoutDatasetOrControllerConfiguresTheOtherOne) {
    Center.SetDsOpts(DefaultDsOpts);
    Book->Setup(nullptr, &Center);
    EXPECT_EQ(Center.DsOpts(), Book->DsOpts);
    EXPECT_EQ(Center.FieldProps().Count(), 3);
    Book->Setup(&Ds, nullptr);
    EXPECT_EQ(Ds.TblFields(), Book->TblFields);
}

TEST_F(BookTest, StateGoesToTheBooksPlaceAndComesBackPerPanel) {
    QWidget window;
    auto* panel = new TCvDbGridPanel(&window);
    // The object name becomes part of the store path, so two panels showing one book keep separate
    // layouts.
    panel->setObjectName("oGp");
    panel->resize(400, 200);
    window.show();
    Book->Setup(&Ds, &Center);
    panel->SetDataSource(&BookSource);
    Ds.Open();

    // Without a store nothing is written and nothing fails.
    Book->SaveState(panel);
    Book->LoadState(panel);

    TReg store;
    Books.Store = &store;
    TCvDbGridEh* grid = panel->CvEhGrid();
    grid->SetColumnWidth(grid->ColumnOfField("sCarOwner"), 77);
    Book->SaveState(panel);
    EXPECT_NE(store.FindKey("DBBooks\\Машины\\DbGridPanel\\oGp\\CvDbGridEh.sCarOwner"), 0);
    // The grid is not linked to the controller: no controller part.
    EXPECT_EQ(store.FindKey("DBBooks\\Машины\\Center"), 0);

    // The link decides whether SaveState writes the controller part as well; the same call above
    // left that key absent.
    grid->CvExtension().SetDsCenter(&Center);
    Center.SortByField("sCarNum", false);
    Center.Sort().Name = "По номеру";
    auto favourite = std::make_unique<TSortItem>();
    // The favourite is a separate item filled from the current order, and the list takes ownership
    // of it.
    favourite->Assign(Center.Sort());
    Center.Sorts().Add(std::move(favourite));
    Book->SaveState(panel);
    EXPECT_NE(store.FindKey("DBBooks\\Машины\\Center"), 0);

    // Both the width and the list of orders are changed after saving, so the values checked below
    // can only come from the store.
    grid->SetColumnWidth(grid->ColumnOfField("sCarOwner"), 40);
    Center.Sorts().Clear();
    Book->LoadState(panel);
    EXPECT_EQ(grid->Column(grid->ColumnOfField("sCarOwner")).Width, 77);
    ASSERT_EQ(Center.SortCount(), 1);
    EXPECT_EQ(Center.SortName(0), "По номеру");
    // The controller belongs to the fixture and outlives the local window with its grid, so the
    // link is cut while both exist.
    grid->CvExtension().SetDsCenter(nullptr);
}

} // namespace

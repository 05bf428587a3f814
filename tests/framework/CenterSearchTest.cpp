// The record controller's ordering, filtering and finding against a real journal database: the
// order text with null substitutes reaches the engine, every condition kind becomes the filter the
// engine applies, value maps work both ways, and missing fields are reported once.
#include "JournalFixture.h"
#include "ModalScript.h"

#include "framework/TCVDSCenter.h"

#include "dataaccess/TSaFlt.h"

#include <gtest/gtest.h>

namespace {

// Sends orders, filters and searches through the controller to an open dataset and compares the
// rows the engine gives back. SetUp describes the fields and collects events; each test then calls
// Link, which opens the cars and attaches the controller, before it sorts, filters or finds. The
// state lives in the controller's current sort and filter, and ApplyOrder and ApplyFilter carry it
// over to the dataset. Results are mostly read as a list of keys, so "1,3" means that cars 1 and 3
// remained, in that order.
class CenterSearchTest : public JournalFixture {
protected:
    void SetUp() override {
        JournalFixture::SetUp();
        MakeCars();
        TFieldProps& props = Center.FieldProps();
        props.AddProp("idRec")->SetFlags(fpHidden);
        props.AddProp("sCarNum")->SetFlags(0xE00);
        TFieldProp* firm = props.AddProp("sCarFirm");
        firm->SetFlags(0x4E00);
        // The substitute is placed in the order text as it stands, so a text needs its own quotes
        // while the number for the run below does not.
        firm->NullSubst = "' '";
        TFieldProp* run = props.AddProp("iCarRun");
        run->SetFlags(0x4E00);
        run->NullSubst = "0";
        // Record moves and refreshes (ceDataSetChanged) are not what these tests look at.
        Center.OnEvent = [this](TCVDSCenter&, TCenterEvent event) {
            if (event != ceDataSetChanged) Events.push_back(event);
        };
    }

    // Opens the cars and links the controller.
    void Link(const std::string& order = "sCarNum") {
        OpenCars(order);
        Center.SetDataSource(&Source);
    }

    // Filters by one condition and gives the keys of the rows that remain.
    std::string FilterBy(uint8_t kind, const std::string& field, const std::string& value) {
        Center.Filter().Clear();
        Center.Filter().AddCond(kind, value, nullptr, field);
        Center.ApplyFilter();
        return Column("idRec");
    }

    TCVDSCenter Center;
    std::vector<TCenterEvent> Events;
};

} // namespace

// Follows an order from field names to the text in the dataset and on to the rows, first for one
// field and then for a list with a field that does not exist.
TEST_F(CenterSearchTest, OrderTextWithNullSubstitutesReachesTheEngine) {
    Link();
    EXPECT_EQ(Center.OrderText(), "sCarNum") << "the current order comes from the dataset, without hidden keys";
    Events.clear();

    // The name is matched without regard to case and written as the dataset spells it. The
    // direction comes before the null substitute in the resulting text.
    Center.SortByField("icarrun", true);
    EXPECT_EQ(Cars.TblOrder(), "iCarRun DESC 0");
    EXPECT_EQ(Column("idRec"), "1,3,2") << "the car without a run orders as 0";
    // The marker is 2 for the field ordered descending and 0 for a field that is not in the order.
    EXPECT_EQ(Center.SortMarker(Cars.FindField("iCarRun")), 2);
    EXPECT_EQ(Center.SortMarker(Cars.FindField("sCarNum")), 0);

    Center.Sort().Clear();
    Center.Sort().AddField("sCarFirm", false);
    Center.Sort().AddField("nope", false);
    Center.Sort().AddField("sCarNum", true);
    Center.ApplyOrder();
    EXPECT_EQ(Cars.TblOrder(), "sCarFirm ' ',sCarNum DESC") << "a field the open dataset lacks is left out";
    EXPECT_EQ(Column("sCarFirm"), "Волга,Лада,Нива");
    // One event for SortByField and one for ApplyOrder; changing the sort list by itself raises
    // none.
    EXPECT_EQ(Events, (std::vector<TCenterEvent>{ceFilterChanged, ceFilterChanged}));

    Cars.Close();
    // With the dataset closed the names cannot be checked against its fields, so the unknown one
    // stays in the text.
    EXPECT_EQ(Center.OrderText(), "sCarFirm ' ',nope,sCarNum DESC") << "closed: the stored names as they are";
}

TEST_F(CenterSearchTest, TheCurrentOrderKeepsTheSequenceOfTheDatasetsOrder) {
    // The make comes after the number among the columns but first in the order.
    Link("sCarFirm ' ', sCarNum DESC");
    EXPECT_EQ(Center.OrderText(), "sCarFirm ' ',sCarNum DESC");
    EXPECT_EQ(Center.Sort().FieldAt(0), "sCarFirm");
    Center.ApplyOrder();
    EXPECT_EQ(Column("sCarFirm"), "Волга,Лада,Нива") << "applying the current order again keeps the rows in place";
}

TEST_F(CenterSearchTest, SavedOrdersAreSelectedByIndex) {
    Link();
    auto saved = std::make_unique<TSortItem>();
    saved->Name = "По пробегу";
    // The entry without a name stays in the saved order but adds nothing to the order text, which
    // holds the run alone.
    saved->AddField("", false); // what a stored favourite's Name entry reads as
    saved->AddField("iCarRun", false);
    Center.Sorts().Add(std::move(saved));
    EXPECT_EQ(Center.SortCount(), 1);
    EXPECT_EQ(Center.SortName(0), "По пробегу");
    EXPECT_EQ(Center.SortName(1), "");
    // There is one saved order, so index 1 is out of range and the dataset keeps its order.
    Center.SelectSort(1);
    EXPECT_EQ(Cars.TblOrder(), "sCarNum");
    Center.SelectSort(0);
    EXPECT_EQ(Cars.TblOrder(), "iCarRun 0");
    // The missing run counts as 0, so car 2 comes first, then 5000, then the largest run.
    EXPECT_EQ(Column("idRec"), "2,3,1");
    Center.ClearOrder();
    EXPECT_EQ(Cars.TblOrder(), "");
}

TEST_F(CenterSearchTest, EveryConditionKindFiltersTheRecordsAsTheEngineApplies) {
    Link();
    struct Case {
        uint8_t Kind;
        const char* Field;
        const char* Value;
        const char* Rows;
    } cases[] = {
        {fiEqual, "sCarFirm", "Лада", "1"},  {fiNotEqual, "sCarFirm", "Лада", "2,3"},
        {fiLess, "iCarRun", "10000", "3"},   {fiLessEqual, "iCarRun", "5000", "3"},
        {fiGreater, "iCarRun", "5000", "1"}, {fiGreaterEqual, "iCarRun", "5000", "1,3"},
        {fiMask, "sCarOwner", "%ов", "1,2"}, {fiExpression, "iCarRun", "", "1,3"}, // the raw text is the field name
        {fiEqual, "sCarOwner", "", "3"},                                           // an empty text also finds NULL
        {fiEqual, "iCarRun", "", "2"},                                             // not a number: Null
        {fiEqual, "sCarOwner", "NULL", "3"}, {42, "sCarFirm", "Нива", "3"},        // any other kind is equality
    };
    for (const Case& c : cases) EXPECT_EQ(FilterBy(c.Kind, c.Field, c.Value), c.Rows) << int(c.Kind) << " " << c.Field;

    Center.Filter().Clear();
    // Conditions added under this node are joined by OR. Car 1 matches by its make and car 2 by
    // its missing run; at the top level, where conditions are joined by AND, no car would match
    // both.
    TFilterItem* any = Center.Filter().AddNode(fiOr);
    Center.Filter().AddCond(fiEqual, "Лада", any, "sCarFirm");
    Center.Filter().AddCond(fiEqual, "", any, "iCarRun");
    Center.ApplyFilter();
    EXPECT_EQ(Column("idRec"), "1,2");
    EXPECT_TRUE(Center.IsFiltered());

    Events.clear();
    // Takes the filter off the dataset and empties the controller's conditions, with a single
    // event for both.
    Center.DelFilter();
    EXPECT_EQ(Column("idRec"), "1,2,3");
    EXPECT_FALSE(Center.IsFiltered());
    EXPECT_EQ(Center.Filter().Count(), 0);
    EXPECT_EQ(Events, std::vector<TCenterEvent>{ceFilterChanged});
}

TEST_F(CenterSearchTest, FilterByFieldUsesEqualityOrMasks) {
    Link();
    // Mode 2 finds the text anywhere in the value, mode 1 only at its start.
    Center.FilterByField(Cars.FindField("sCarOwner"), "ов", 2);
    EXPECT_EQ(Column("idRec"), "1,2");
    Center.FilterByField(Cars.FindField("sCarOwner"), "Пет", 1);
    EXPECT_EQ(Column("idRec"), "2");
    // As a mask an empty text would match every owner that is filled in. As equality it finds the
    // car whose owner is NULL.
    Center.FilterByField(Cars.FindField("sCarOwner"), "", 2);
    EXPECT_EQ(Column("idRec"), "3") << "an empty text filters by equality";
}

TEST_F(CenterSearchTest, QuickFilterAndFindTakeTheirTextLiterally) {
    // As wildcards, "%" and "_" would let "10%_'" match the second owner too.
    Exec("INSERT INTO tblCars (idRec, IdDate, sCarNum, sCarOwner) VALUES "
         "(4, 1, 'Е001КХ77', 'Скидка 10%_''А'''), (5, 1, 'Е002КХ77', 'Скидка 10 Ax''А'''), "
         "(6, 1, 'Е003КХ77', 'Путь C:\\гараж')");
    Link();
    const TField* owner = Cars.FindField("sCarOwner");
    struct Case {
        const char* Text;
        unsigned Mode;
        const char* Rows;
    } cases[] = {
        {"10%_'", 2, "4"}, {"скидка 10%", 1, "4"}, {"0 a", 2, "5"}, {"C:\\г", 2, "6"}, {"%", 1, ""}, {"_", 2, "4"},
    };
    for (const Case& c : cases) {
        Center.FilterByField(owner, c.Text, c.Mode);
        EXPECT_EQ(Column("idRec"), c.Rows) << c.Text << " " << c.Mode;
    }
    Center.DelFilter();
    Center.FindByField(owner, "%_", 2);
    EXPECT_EQ(Cars.FieldByName("idRec").AsInteger(), 4);
    // The capital letter in the text matches the small one in the owner of car 5, so the find
    // ignores case.
    Center.FindByField(owner, "X'", 2);
    EXPECT_EQ(Cars.FieldByName("idRec").AsInteger(), 5);
}

TEST_F(CenterSearchTest, ValuesTheFieldCannotTakeAreReportedAndLeftOut) {
    TSaDs ds;
    ds.SetSaDb(&Db);
    // Joins the tables only to have an integer, a text, a date and a cost field in one open
    // dataset.
    ds.SetQuerySql("SELECT c.iCarRun, c.sCarNum, d.dDate, w.fWorkRubleCost FROM tblCars c, tblDates d, tblWorks w");
    TDataSource source(&ds);
    ds.Open();
    struct Case {
        const char* Field;
        uint8_t Kind;
        const char* Text;
        const char* Error;
    } cases[] = {
        {"dDate", fiEqual, "31.02.2024", "Поле dDate: неверное значение '31.02.2024'"},
        {"dDate", fiLess, "29.02.2024", ""},
        {"dDate", fiGreater, "  .  .    ", "Поле dDate: неверное значение '  .  .    '"},
        {"iCarRun", fiEqual, "12,3,4", "Поле iCarRun: неверное значение '12,3,4'"},
        {"fWorkRubleCost", fiGreaterEqual, "12,3,4", "Поле fWorkRubleCost: неверное значение '12,3,4'"},
        {"iCarRun", fiEqual, "", ""},          // empty: NULL
        {"iCarRun", fiNotEqual, " Null ", ""}, // NULL itself
        {"iCarRun", fiMask, "12%", ""},        // masks go as they are
        {"sCarNum", fiEqual, "31.02.2024", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Center.CheckValue(ds.FindField(c.Field), c.Kind, c.Text), c.Error) << c.Field << " " << c.Text;

    // In a filter the condition is left out and reported; in a find nothing is searched.
    Link();
    TBoxAnswers boxes;
    Center.Filter().AddCond(fiEqual, "сто", nullptr, "iCarRun");
    Center.Filter().AddCond(fiEqual, "Лада", nullptr, "sCarFirm");
    Center.ApplyFilter();
    // With the bad condition left out, the one on the make still applies and leaves car 1.
    EXPECT_EQ(Column("idRec"), "1");
    Center.DelFilter();
    // Puts the dataset on car 3, so that a search which moved at all would be noticed.
    Cars.Last();
    Center.FindByField(Cars.FindField("iCarRun"), "сто", 0);
    EXPECT_EQ(Cars.FieldByName("idRec").AsInteger(), 3) << "not moved";
    // One box from the filter and one from the find. A search that had really run and failed would
    // have shown its own message as well.
    ASSERT_EQ(boxes.Seen().size(), 2u);
    for (const TBoxSeen& box : boxes.Seen())
        EXPECT_EQ(box.Text, "При подготовке поиска/фильтра обнаружены ошибки:\nПоле iCarRun: неверное значение 'сто'");
}

// Two unknown fields around a valid one give a single box that names both, and the valid condition
// is still applied.
TEST_F(CenterSearchTest, MissingFieldsAreReportedOnceAndTheRestIsApplied) {
    Link();
    TBoxAnswers boxes({"ОК"});
    Center.Filter().AddCond(fiEqual, "1", nullptr, "sGone");
    Center.Filter().AddCond(fiEqual, "Лада", nullptr, "sCarFirm");
    Center.Filter().AddCond(fiMask, "%", nullptr, "iLost");
    Center.ApplyFilter();
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].Caption, "Ошибка");
    EXPECT_EQ(boxes.Seen()[0].Icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.Seen()[0].Text,
              "При подготовке поиска/фильтра обнаружены ошибки:\nПоле sGone не найдено\nПоле iLost не найдено");
    EXPECT_EQ(Column("idRec"), "1");
}

TEST_F(CenterSearchTest, ValueMapsShowTextsAndTranslateThemBack) {
    TFieldProp* note = Center.FieldProps().AddProp("sCarNote");
    note->SetFlags(fpValueMap | fpCanFilter);
    *note->ValueMap() = {"кузов", "мотор", "Кузовные работы", "Моторные работы"};
    Link();
    TField& field = Cars.FieldByName("sCarNote");
    Cars.Locate("idRec", {TVariant(2)}, 0);
    EXPECT_EQ(field.DisplayText(), "Кузовные работы");
    EXPECT_EQ(field.AsString(), "кузов");
    Cars.Locate("idRec", {TVariant(1)}, 0);
    EXPECT_EQ(field.DisplayText(), "Кузовные работы") << "no entry: the first text";

    // The field can be written only while the record is being edited; Cancel below drops the
    // changes, so the filter check sees the original rows.
    Cars.Edit();
    field.SetText("моторные РАБОТЫ");
    EXPECT_EQ(field.AsString(), "мотор");
    field.SetText("что-то другое");
    EXPECT_EQ(field.AsString(), "кузов") << "no entry: the first stored value";
    Cars.Cancel();

    EXPECT_EQ(FilterBy(fiEqual, "sCarNote", "КУЗОВНЫЕ работы"), "2") << "the filter maps back, ignoring case";

    note->SetFlags(note->Flags() | fpCaseSensitive);
    EXPECT_EQ(note->StoredToText("КУЗОВ"), "Кузовные работы");
    // Only the case of the first letter differs, but with the flag set this is no match, so the
    // first stored value comes back and not the second.
    EXPECT_EQ(note->TextToStored("моторные работы"), "кузов");

    TFieldProp yesNo;
    yesNo.SetFlags(fpValueMap);
    *yesNo.ValueMap() = {"0", "1", "нет", "да"};
    EXPECT_EQ(yesNo.StoredToText("1"), "да");
    EXPECT_EQ(yesNo.StoredToText("7"), "нет");
    EXPECT_EQ(yesNo.TextToStored("может быть"), "0");

    // Without the flag, and after the record is gone, the field shows its plain value.
    note->SetFlags(fpCanFilter);
    EXPECT_EQ(field.DisplayText(), field.AsString());
    Center.FieldProps().Clear();
    // Clearing the records also takes the handler off the field, which would otherwise refer to a
    // record that is gone.
    EXPECT_FALSE(field.OnGetText);
}

TEST_F(CenterSearchTest, TextToValueConvertsByTheFieldsType) {
    TSaDs ds;
    ds.SetSaDb(&Db);
    ds.SetQuerySql("SELECT c.iCarRun, c.sCarNum, d.dDate, w.fWorkRubleCost FROM tblCars c, tblDates d, tblWorks w");
    TDataSource source(&ds);
    ds.Open();
    Center.SetDataSource(&source);
    const TField* run = ds.FindField("iCarRun");
    const TField* num = ds.FindField("sCarNum");
    const TField* date = ds.FindField("dDate");
    const TField* cost = ds.FindField("fWorkRubleCost");
    ASSERT_TRUE(run && num && date && cost);
    // Shows the kind together with the text, so Null, an empty string and a number written as text
    // can be told apart: an empty text field gives "String:" and not "null".
    auto show = [&](const TField* f, const char* text) {
        const TVariant v = Center.TextToValue(f, text);
        return v.IsNull() ? std::string("null") : std::string(TVariant::KindName(v.VarType())) + ":" + v.AsString();
    };
    EXPECT_EQ(show(run, " 42 "), "Int64:42");
    EXPECT_EQ(show(run, "4x"), "null");
    EXPECT_EQ(show(run, "Null"), "null");
    EXPECT_EQ(show(num, ""), "String:");
    // The word itself means Null even for a text field, whatever its case, while an empty text
    // stays an empty string there.
    EXPECT_EQ(show(num, "null"), "null");
    EXPECT_EQ(show(cost, "1.5"), "Double:1.5");
    EXPECT_EQ(show(cost, "полтора"), "null");
    EXPECT_EQ(show(date, "05.03.2024"), "Date:05.03.2024");
    EXPECT_EQ(show(date, "32.13.2024"), "null");
    EXPECT_EQ(show(nullptr, "1"), "null");
    // The dataset and its source are local and end with the test, while the controller belongs to
    // the fixture, so it is unlinked first.
    Center.SetDataSource(nullptr);
}

TEST_F(CenterSearchTest, FindByFieldMovesToTheRecordOrSaysItIsNotThere) {
    Link();
    Center.FindByField(Cars.FindField("sCarOwner"), "тров", 2);
    EXPECT_EQ(Cars.FieldByName("idRec").AsInteger(), 2);
    EXPECT_TRUE(Center.CanFindNext());
    // Mode 2 also works on a number field: 5000 leads to car 3.
    Center.FindByField(Cars.FindField("iCarRun"), "5000", 2);
    EXPECT_EQ(Cars.FieldByName("idRec").AsInteger(), 3);

    TBoxAnswers boxes({"ОК"});
    // No owner contains this text, so one message appears in place of a move.
    Center.FindByField(Cars.FindField("sCarOwner"), "Сидоров", 2);
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].Text, "Запись не найдена");
    EXPECT_EQ(boxes.Seen()[0].Caption, "Информация");
}

// The importer against real journal databases and DBF files written with shapelib.
#include "ImportFixture.h"

#include "dbf/EDbfError.h"
#include "import/EImportCancelled.h"
#include "import/TElImporter.h"
#include "import/TElLetterConverter.h"

namespace {

// Calls the importer in-process, so tests can set its Options, read its report and see through
// Host what the user would have been shown. Host answers yes and doesn't cancel unless a test
// changes that.
class TElImporterTest : public ImportFixture {
protected:
    // Built before SetUp creates the database and opens Db, so it can be used from the test body
    // on, not in a constructor. Db and Host belong to the base classes and so outlive it.
    TElImporter Importer{Db, Host};

    // The message of the failure an import raises (inner message first), "" when it succeeds.
    std::string ImportError() {
        try {
            // The result is dropped, so an import refused at the question gives "" as well; tests
            // that expect "" or an error need Host.Answer to be true.
            Importer.Import(Folder);
        } catch (const CVException& e) {
            std::string inner = e.InnerMessage();
            // For a missing link the inner message is "Broken index" and the outer one names the
            // record, giving "Broken index: cars.dbf, запись 2: ...".
            return inner.empty() ? e.what() : inner + ": " + e.what();
        } catch (const std::exception& e) {
            return e.what();
        }
        return std::string();
    }
};

} // namespace

TEST_F(TElImporterTest, ImportsDaysCarsWorksAndPartsWithTheirLinksAndFillsTheBooks) {
    WriteSmallJournal();
    TElImportReport report;
    // No option is set here: filling the books, dropping empty records and converting letters are
    // on by default.
    ASSERT_TRUE(Importer.Import(Folder, &report));

    EXPECT_EQ(Rows("select idRec, dDate from tblDates order by idRec"), "1|12.03.1999;2|13.03.1999");
    // Mileage rounded (halves to even), the owner always empty, a car without data left out.
    EXPECT_EQ(Rows("select * from tblCars order by idRec"),
              "1|1|Н123ОР77|ВАЗ 2107|-|120500|Стук в подвеске;2|2|А001АА|Москвич|-|-|-");
    // Keys count every record but the deleted ones; a cost not above 0.001 is no cost; the work of
    // the car left out still points to its key.
    EXPECT_EQ(Rows("select * from tblWorks order by IdRec"),
              "1|1|Замена масла|500|16.5;2|1|Шиномонтаж|-|-;4|3|Мойка|100|-");
    // The part without name and price keeps its number; the part of work 99 is left out.
    EXPECT_EQ(Rows("select * from tblDetails order by IdRec"), "1|1|Фильтр масляный|1|250|8.25;2|1|Масло|1|600|-");
    EXPECT_EQ(Rows("select sCarFirm from tblSprCarFirms order by sCarFirm"), "ВАЗ 2107;Москвич");
    // Only the names go into the book. "Замена масла" cost 500 in the journal, but its price in
    // the book stays NULL.
    EXPECT_EQ(Rows("select sWorkName, fWorkRubleCost, fWorkDollarCost from tblSprWorks order by IdRec"),
              "Замена масла|-|-;Шиномонтаж|-|-;Мойка|-|-");
    EXPECT_EQ(Rows("select sDetailName from tblSprDetails order by IdRec"), "Фильтр масляный;Масло");

    EXPECT_TRUE(report.Committed);
    // In each line the records read equal those inserted plus those skipped, as 5 = 2 + 3 for the
    // parts.
    EXPECT_EQ(report.Text(),
              "dates.dbf: прочитано 3, внесено 2, пропущено 1 (удалённых 1)\n"
              "cars.dbf: прочитано 4, внесено 2, пропущено 2 (удалённых 1, пустых 1), новых в справочнике 2\n"
              "works.dbf: прочитано 4, внесено 3, пропущено 1 (пустых 1), новых в справочнике 3\n"
              "details.dbf: прочитано 5, внесено 2, пропущено 3 (удалённых 1, пустых 1, без работы 1), "
              "новых в справочнике 2\n");

    // What the window shows meanwhile.
    EXPECT_EQ(Host.Questions, std::vector<std::string>{"Начать перекачку?"});
    EXPECT_EQ(Host.Notices, std::vector<std::string>{"Перекачка завершена."});
    EXPECT_EQ(Host.WorkTexts,
              (std::vector<std::string>{"Перекачка данных.", "Перекачка: " + File("dates.dbf"),
                                        "Перекачка: " + File("cars.dbf"), "Перекачка: " + File("works.dbf"),
                                        "Перекачка: " + File("details.dbf")}));
    // Work holds the texts still on show, WorkTexts all that were shown. Work being empty and no
    // unmatched hide together prove that each ShowWork was closed by one HideWork.
    EXPECT_TRUE(Host.Work.empty());
    EXPECT_EQ(Host.UnmatchedHides, 0);
    EXPECT_EQ(Host.Files, (std::vector<std::string>{File("dates.dbf"), File("cars.dbf"), File("works.dbf"),
                                                    File("details.dbf"), ""}));
    // Keeps end()[-2] below within the vector. The bar must reach 100 and then be set back to 0.
    ASSERT_GE(Host.Progress.size(), 3u);
    EXPECT_EQ(Host.Progress.end()[-2], 100);
    EXPECT_EQ(Host.Progress.back(), 0);
}

TEST_F(TElImporterTest, WithoutTheBoxesEverythingIsKeptAsItStands) {
    WriteSmallJournal();
    Importer.Options.FillBooks = Importer.Options.DropEmpty = Importer.Options.Convert = false;
    TElImportReport report;
    ASSERT_TRUE(Importer.Import(Folder, &report));
    // The empty car now takes key 3 with NULL in its columns. In the works below the last key is 4
    // either way: dropping a record leaves a gap and doesn't renumber the others.
    EXPECT_EQ(Rows("select idRec, sCarNum, sCarFirm, iCarRun from tblCars order by idRec"),
              "1|Н123ОР77|ВАЗ 2107|120500;2|А001АА|Москвич|-;3|-|-|-");
    EXPECT_EQ(Rows("select IdRec, sWorkName from tblWorks order by IdRec"), "1|Замена масла;2|Шиномонтаж;3|-;4|Мойка");
    // The part without name and price goes in no case; the one of a missing work neither.
    EXPECT_EQ(Rows("select IdRec from tblDetails order by IdRec"), "1;2");
    EXPECT_EQ(Counts(), "2,3,4,2|0,0,0");
}

TEST_F(TElImporterTest, CyrillicTextsArriveIntactFromEveryCodePage) {
    struct Case {
        const char* written;
        const char* texts;
    } cases[] = {
        {"LDID/38", "CP866"},   // language byte set: DOS
        {"LDID/0", "CP866"},    // unset: the old version's DOS code page
        {"LDID/201", "CP1251"}, // language byte set: Windows
        {"1251", "CP1251"},     // a .cpg file beside each table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        // Also removes a .cpg file, which would otherwise override the language byte for a case
        // added after it.
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directory(Folder);
        // The journal still holds the rows of the previous case, and an import into a filled
        // journal fails.
        Importer.Options.ClearFirst = true;
        CodePage = c.written;
        TextCodePage = c.texts;
        WriteDates({{"20010102"}});
        // The links 7 and 8 are numbers of the files only; in the database the rows are tied by
        // their new keys.
        WriteCars({{"20010102", "Е999ЁЁ", "ГАЗ-3110 (Волга)", "1", "Щётки, ёмкость; №5", "7"}});
        WriteWorks({{"7", "Регулировка развала-схождения", "900", "", "8"}});
        WriteParts({{"8", "Шаровая опора ЯЮЖЭ", "600", ""}});
        ASSERT_TRUE(Importer.Import(Folder));
        // Ё and № lie outside the ranges of the letters А to я in both code pages, so a decoder
        // that only shifts those ranges fails here.
        EXPECT_EQ(Rows("select sCarNum, sCarFirm, sCarNote from tblCars"),
                  "Е999ЁЁ|ГАЗ-3110 (Волга)|Щётки, ёмкость; №5");
        EXPECT_EQ(Rows("select sWorkName from tblWorks"), "Регулировка развала-схождения");
        EXPECT_EQ(Rows("select sDetailName from tblDetails"), "Шаровая опора ЯЮЖЭ");
        EXPECT_EQ(Rows("select sCarFirm from tblSprCarFirms"), "ГАЗ-3110 (Волга)");
    }
}

TEST_F(TElImporterTest, ADeletedDayFailsItsCarsWithBrokenIndexAndLeavesNothingBehind) {
    WriteSmallJournal();
    // The first car still finds its day; the second doesn't. The zero counts below therefore show
    // that rows already accepted are undone, names in the books included.
    WriteDates({{"19990312"}, {"19990313", true}});
    EXPECT_EQ(ImportError(), "Broken index: cars.dbf, запись 2: даты «13.03.1999» нет в dates.dbf");
    EXPECT_EQ(Counts(), "0,0,0,0|0,0,0");
    // After a failure the window must be as before: no notice of success, no text left on show,
    // label and progress bar reset.
    EXPECT_TRUE(Host.Notices.empty());
    EXPECT_TRUE(Host.Work.empty());
    EXPECT_EQ(Host.Files.back(), "");
    EXPECT_EQ(Host.Progress.back(), 0);
}

TEST_F(TElImporterTest, AWorkOfAMissingCarFailsWithBrokenIndex) {
    WriteSmallJournal();
    // Work record 2 refers to car 5, which isn't in cars.dbf. Such a work stops the import, while
    // a part of a missing work, like 99 in the small journal, is just left out.
    WriteWorks({{"1", "Замена масла", "500", "", "10"}, {"5", "Покраска", "4000", "", "11"}});
    EXPECT_EQ(ImportError(), "Broken index: works.dbf, запись 2: машины «5» (WORKING) нет в cars.dbf");
    EXPECT_EQ(Counts(), "0,0,0,0|0,0,0");
}

TEST_F(TElImporterTest, TwoDaysWithOneDateAreBothInsertedAndCarsLinkToOne) {
    WriteDates({{"19990312"}, {"19990312"}});
    WriteCars({{"19990312", "А001АА", "Ока", "", "", "1"}});
    // Tables without records still have to be there, since a missing file fails the import.
    WriteWorks({});
    WriteParts({});
    ASSERT_TRUE(Importer.Import(Folder));
    EXPECT_EQ(Rows("select idRec, dDate from tblDates order by idRec"), "1|12.03.1999;2|12.03.1999");
    EXPECT_EQ(Rows("select IdDate from tblCars"), "2"); // the one added last
}

TEST_F(TElImporterTest, AmountsAndMileage) {
    WriteDates({{"19990312"}});
    WriteCars({{"19990312", "А1", "", "0.4", "", "1"},
               {"19990312", "А2", "", "0.5", "", "2"},
               {"19990312", "А3", "", "1.5", "", "3"},
               {"19990312", "А4", "", "2.5", "", "4"},
               {"19990312", "А5", "", "-3", "", "5"},
               {"19990312", "А6", "", "99999.6", "", "6"}});
    WriteWorks({{"1", "a", "0.0005", "0.001", "1"}, {"1", "b", "0.0011", "-5", "2"}, {"1", "c", "", "1234.5678", "3"}});
    WriteParts({{"1", "x", "0.0005", "0.0011"}});
    ASSERT_TRUE(Importer.Import(Folder));
    // Halves round to the even number: 0.5 gives 0, 1.5 and 2.5 both give 2, and 99999.6 gives
    // 100000. A result of 0 or below is stored as NULL, so 0.4, 0.5 and -3 show "-".
    EXPECT_EQ(Rows("select iCarRun from tblCars order by idRec"), "-;-;2;2;-;100000");
    // A cost counts only above 0.001: 0.0005, 0.001 itself and -5 become NULL, while 0.0011 is
    // kept. 1234.5678 shows that all four decimals survive.
    EXPECT_EQ(Rows("select fWorkRubleCost, fWorkDollarCost from tblWorks order by IdRec"), "-|-;0.0011|-;-|1234.5678");
    EXPECT_EQ(Rows("select fDetailRubleCostOne, fDetailDollarCostOne from tblDetails"), "-|0.0011");
}

TEST_F(TElImporterTest, TheLetterConverterRepairsLatinHAndPInTextsButNotInLinks) {
    // Just two Latin letters are replaced, capital H and small p, by the Cyrillic letters that
    // look like them. Small h and capital P stay Latin.
    EXPECT_EQ(ConvertLetters("HИВА p123 Hp hP"), "НИВА р123 Нр hP");
    EXPECT_EQ(ConvertLetters("Pp Hh Нр"), "Pр Нh Нр"); // Cyrillic letters stay

    WriteDates({{"19990312"}});
    {
        // Link fields as text holding the two letters: they must still match.
        DbfWriter w(File("cars.dbf"), CodePage, TextCodePage);
        w.Field("DATING", 'D', 8).Field("CARNUMB", 'C', 12).Field("CARNAME", 'C', 25).Field("CARRES", 'N', 9, 1);
        // WORKING is text here, not a number as in the small journal, so that the link can hold
        // letters the converter would change.
        w.Field("CARNOTE", 'C', 40).Field("WORKING", 'C', 8);
        w.Row({"19990312", "Hp123", "HИВА", "", "Hовая", "pH1"});
    }
    {
        // Each writer lives in its own block, so it is destroyed before the import opens the
        // files.
        DbfWriter w(File("works.dbf"), CodePage, TextCodePage);
        w.Field("WORKING", 'C', 8).Field("WORKNAME", 'C', 40).Field("WORKRUBLE", 'N', 12, 4);
        w.Field("WORKDOLLAR", 'N', 12, 4).Field("DETAILS", 'C', 8);
        // "pH1" must match the car's WORKING and "Hp" the part's DETAILS. Converting a link on one
        // side only would leave the work without its car or the part without its work.
        w.Row({"pH1", "Замена pемня", "", "", "Hp"});
    }
    {
        DbfWriter w(File("details.dbf"), CodePage, TextCodePage);
        w.Field("DETAILS", 'C', 8)
            .Field("DETNAME", 'C', 40)
            .Field("DETRUBLE", 'N', 12, 4)
            .Field("DETDOLLAR", 'N', 12, 4);
        w.Row({"Hp", "Pемень HTC", "", ""});
    }
    ASSERT_TRUE(Importer.Import(Folder));
    EXPECT_EQ(Rows("select sCarNum, sCarFirm, sCarNote from tblCars"), "Нр123|НИВА|Новая");
    EXPECT_EQ(Rows("select IdCar, sWorkName from tblWorks"), "1|Замена ремня");
    // Capital P, T and C stay Latin, and only the H of "HTC" is replaced.
    EXPECT_EQ(Rows("select IdCar, sDetailName from tblDetails"), "1|Pемень НTC");
    EXPECT_EQ(Rows("select sCarFirm from tblSprCarFirms"), "НИВА");
    // The book gets the converted name, the same text as in the journal.
    EXPECT_EQ(Rows("select sWorkName from tblSprWorks"), "Замена ремня");
}

TEST_F(TElImporterTest, BooksGetOnlyNamesTheyLack) {
    Exec("insert into tblSprCarFirms (sCarFirm) values ('Москвич')");
    // The price 450 must survive: the journal has the same work at 500, and a name already in the
    // book is left as it is.
    Exec("insert into tblSprWorks (sWorkName, fWorkRubleCost) values ('Замена масла', 450)");
    WriteSmallJournal();
    ASSERT_TRUE(Importer.Import(Folder));
    EXPECT_EQ(Rows("select sCarFirm from tblSprCarFirms order by IdRec"), "Москвич;ВАЗ 2107");
    EXPECT_EQ(Rows("select sWorkName, fWorkRubleCost from tblSprWorks order by IdRec"),
              "Замена масла|450;Шиномонтаж|-;Мойка|-");
}

TEST_F(TElImporterTest, ClearingEmptiesTheJournalAndTheBooksOnlyWhenAsked) {
    WriteSmallJournal();
    ASSERT_TRUE(Importer.Import(Folder));
    ASSERT_EQ(Counts(), "2,2,3,2|2,3,2");

    Host.Answer = false;
    // A "no" returns false before anything is deleted.
    EXPECT_FALSE(Importer.Clear());
    EXPECT_EQ(Counts(), "2,2,3,2|2,3,2");

    Host.Answer = true;
    // The same option that fills the books on import decides whether clearing empties them.
    Importer.Options.FillBooks = false;
    EXPECT_TRUE(Importer.Clear());
    EXPECT_EQ(Counts(), "0,0,0,0|2,3,2");
    EXPECT_EQ(Host.Questions.back(), "Очистить БД от данных?");
    EXPECT_EQ(Host.Notices.back(), "База данных пуста.");
    EXPECT_EQ(Host.WorkTexts.back(), "Удаление ВСЕХ данных.");
    EXPECT_TRUE(Host.Work.empty());

    Importer.Options.FillBooks = true;
    EXPECT_TRUE(Importer.Clear());
    EXPECT_EQ(Counts(), "0,0,0,0|0,0,0");
}

TEST_F(TElImporterTest, ACancelLeavesTheDatabaseAsItWas) {
    Exec("insert into tblSprCarFirms (sCarFirm) values ('Ока')");
    WriteSmallJournal();
    // Days 3, cars 4, then in the middle of the works.
    Host.CancelAt = 9;
    // Cancelled is asked once per record, deleted ones too: 3 days and 4 cars make 7, so the ninth
    // check falls on the second of the 4 works. By then makes of cars have been met, yet the book
    // must hold only "Ока" afterwards.
    EXPECT_THROW(Importer.Import(Folder), EImportCancelled);
    EXPECT_EQ(Counts(), "0,0,0,0|1,0,0");
    EXPECT_TRUE(Host.Work.empty());
    EXPECT_TRUE(Host.Notices.empty());

    // Clearing stops after the parts.
    Host.CancelAt = 0;
    ASSERT_TRUE(Importer.Import(Folder));
    // Cancelled doesn't count while CancelAt is 0, so the 9 of the first import is still there;
    // from 0, CancelAt counts the checks of this clearing.
    Host.CancelChecks = 0;
    Host.CancelAt = 1;
    try {
        Importer.Clear();
        // Reached only if Clear returns; EXPECT_THROW would not let the message be compared.
        ADD_FAILURE() << "not cancelled";
    } catch (const EImportCancelled& e) {
        EXPECT_STREQ(e.what(), "Операция прервана!");
    }
    // The parts deleted before the cancel are back. The makes are 3: "Ока" and the two from the
    // journal.
    EXPECT_EQ(Counts(), "2,2,3,2|3,3,2");
}

TEST_F(TElImporterTest, ABrokenFileIsNamedAndNothingIsImported) {
    WriteSmallJournal();
    // A work record takes 81 bytes: the deletion mark and fields of 8, 40, 12, 12 and 8. Four make
    // 324; cutting 100 leaves room for two whole ones, the 2 in the message.
    std::filesystem::resize_file(File("works.dbf"), std::filesystem::file_size(File("works.dbf")) - 100);
    EXPECT_EQ(ImportError(),
              "Файл «" + File("works.dbf") + "» повреждён (обрезан): записей по заголовку 4, в файле 2.");
    EXPECT_EQ(Counts(), "0,0,0,0|0,0,0");

    WriteSmallJournal();
    {
        // The table has no records, so the failure comes from its columns alone: a field is missed
        // even when there is nothing to read from it.
        DbfWriter w(File("details.dbf"), CodePage, TextCodePage);
        w.Field("DETAILS", 'N', 8).Field("DETNAME", 'C', 40).Field("DETRUBLE", 'N', 12, 4);
    }
    EXPECT_EQ(ImportError(), "В файле «" + File("details.dbf") + "» нет поля «DETDOLLAR».");
    EXPECT_EQ(Counts(), "0,0,0,0|0,0,0");

    std::filesystem::remove(File("cars.dbf"));
    // details.dbf still lacks its field, but the missing cars.dbf is what gets reported.
    EXPECT_EQ(ImportError(), "Не найден файл «" + File("cars.dbf") + "».");
}

TEST_F(TElImporterTest, AnImportIntoAFilledJournalFailsWhole) {
    WriteSmallJournal();
    ASSERT_TRUE(Importer.Import(Folder));
    // With the parts gone, the second import can collide only with days, cars and works. The count
    // of parts staying 0 shows that it kept nothing.
    Exec("delete from tblDetails");
    EXPECT_NE(ImportError(), "");
    EXPECT_EQ(Counts(), "2,2,3,0|2,3,2");
}

TEST_F(TElImporterTest, NoAnswerNoImport) {
    WriteSmallJournal();
    Host.Answer = false;
    // Import returns false instead of throwing, and no work text has been shown by then.
    EXPECT_FALSE(Importer.Import(Folder));
    EXPECT_EQ(Counts(), "0,0,0,0|0,0,0");
    EXPECT_TRUE(Host.WorkTexts.empty());
}

TEST_F(TElImporterTest, TheCheckRunReportsWhatTheImportThenDoes) {
    // "Мойка" is in the book already, so check and import must both report two new names of works,
    // not three.
    Exec("insert into tblSprWorks (sWorkName) values ('Мойка')");
    WriteSmallJournal();
    TElImportReport check = Importer.Check(Folder);
    EXPECT_FALSE(check.Committed);
    EXPECT_EQ(check.FirstBrokenIndex, "");
    EXPECT_EQ(Counts(), "0,0,0,0|0,1,0");
    // A check writes nothing and so asks for no confirmation.
    EXPECT_TRUE(Host.Questions.empty());

    TElImportReport done;
    ASSERT_TRUE(Importer.Import(Folder, &done));
    // Only the figures per file are compared, since Committed differs between the two reports.
    EXPECT_EQ(check.Files, done.Files);
    // Holds the report against the rows really in the tables; the 1 added to the works book is the
    // "Мойка" put there at the start.
    EXPECT_EQ(Counts(), std::to_string(done.Files[0].Inserted) + "," + std::to_string(done.Files[1].Inserted) + "," +
                            std::to_string(done.Files[2].Inserted) + "," + std::to_string(done.Files[3].Inserted) +
                            "|" + std::to_string(done.Files[1].BookNames) + "," +
                            std::to_string(1 + done.Files[2].BookNames) + "," +
                            std::to_string(done.Files[3].BookNames));
}

TEST_F(TElImporterTest, TheCheckRunGoesOnPastBrokenIndexAndNamesTheFirst) {
    WriteSmallJournal();
    WriteDates({{"19990312"}});
    TElImportReport check = Importer.Check(Folder);
    EXPECT_EQ(check.FirstBrokenIndex, "cars.dbf, запись 2: даты «13.03.1999» нет в dates.dbf");
    // Records 2 and 3 both have the missing date. Record 3 is also empty and would be dropped, but
    // it counts as broken: the link is looked up first.
    EXPECT_EQ(check.Files[1].BrokenIndex, 2);
    EXPECT_EQ(check.Files[1].Inserted, 1);
    EXPECT_EQ(check.Files[2].BrokenIndex, 2); // works of the two cars left out
    EXPECT_EQ(Counts(), "0,0,0,0|0,0,0");
    EXPECT_NE(check.Text().find("Broken index: cars.dbf, запись 2"), std::string::npos);

    // With --clear, the check of a filled database runs on the emptied journal.
    WriteSmallJournal();
    ASSERT_TRUE(Importer.Import(Folder));
    Importer.Options.ClearFirst = true;
    TElImportReport again = Importer.Check(Folder);
    // Counted as for an empty journal, while the last line shows that the real rows are still
    // there.
    EXPECT_EQ(again.Files[3].Inserted, 2);
    EXPECT_EQ(Counts(), "2,2,3,2|2,3,2");
}

/*
 * Writes small DBF tables into a temporary directory and reads them back through the table reader,
 * checking record order, deletion marks, typed values, code pages and error texts. A test writes
 * its file first, then sets directory and table name, opens the table and steps through it with
 * Next. Text is encoded in one code page while the file declares one separately, which shows
 * whether the reader picks the right decoder. Damaged files are made by cutting or replacing good
 * ones.
 */
#include "dbf/TDbf.h"
#include "DbfWriter.h"
#include "TempDir.h"
#include "dbf/EDbfError.h"
#include "dbf/TDbfCodec.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class TDbfTest : public ::testing::Test {
protected:
    // cars.dbf as the old version wrote it, with three records, the second deleted.
    void WriteCars(const std::string& name = "cars.dbf", const std::string& codePage = "LDID/38",
                   const std::string& textCodePage = "CP866") {
        DbfWriter w(Dir / name, codePage, textCodePage);
        w.Field("DATING", 'D', 8).Field("CARNUMB", 'C', 12).Field("CARNAME", 'C', 30).Field("CARRES", 'N', 8);
        w.Field("WORKING", 'N', 10).Field("PRICE", 'N', 10, 2);
        w.Row({"19990312", "Н123ОР77", "ВАЗ 2107 ёЁ", "120500", "17", "12.50"});
        // The trailing true marks the record as deleted; its data is still written.
        w.Row({"19990313", "А001АА", "Москвич", "9", "18", ""}, true);
        // Stars across the whole field are how dBase marks a number that did not fit its width, so
        // the reader must treat them as no value.
        w.Row({"", "", "", "", "", "**********"});
    }

    void Open(TDbf& dbf, const std::string& table = "cars.dbf") {
        dbf.SetFilePath(Dir.str());
        dbf.SetTableName(table);
        dbf.Open();
    }

    // The message Open raises, or "" when it opens.
    std::string OpenError(const std::string& table) {
        // A new reader per call keeps one failed open from affecting the next. Errors other than
        // EDbfError pass through and fail the test.
        TDbf dbf;
        try {
            Open(dbf, table);
        } catch (const EDbfError& e) {
            return e.what();
        }
        return std::string();
    }

    TempDir Dir;
};

} // namespace

TEST_F(TDbfTest, ReadsRecordsInFileOrderWithDeletionMarksTextsNumbersAndDates) {
    WriteCars();
    TDbf dbf;
    Open(dbf);
    EXPECT_EQ(dbf.RecordCount(), 3);
    EXPECT_EQ(dbf.CodePage(), "CP866");

    // The reads below need a current record, so the test stops here if there is none. Open already
    // stands on the first record.
    ASSERT_FALSE(dbf.Eof());
    EXPECT_EQ(dbf.RecNo(), 1);
    EXPECT_FALSE(dbf.IsDeleted());
    EXPECT_EQ(dbf.AsString("CARNUMB"), "Н123ОР77");
    EXPECT_EQ(dbf.AsString("carname"), "ВАЗ 2107 ёЁ"); // names in any case; trailing blanks gone
    EXPECT_EQ(dbf.AsFloat("CARRES"), 120500);
    EXPECT_EQ(dbf.AsString("WORKING"), "17");
    // A numeric field read as text is normalised: 12.50 in the file gives 12.5.
    EXPECT_EQ(dbf.AsString("PRICE"), "12.5");
    EXPECT_DOUBLE_EQ(dbf.AsFloat("PRICE"), 12.5);
    // Asserted because the next lines dereference the optional.
    ASSERT_TRUE(dbf.AsDate("DATING").has_value());
    EXPECT_EQ(DateToStr(*dbf.AsDate("DATING")), "12.03.1999");
    EXPECT_EQ(dbf.AsString("DATING"), "12.03.1999");

    dbf.Next();
    EXPECT_EQ(dbf.RecNo(), 2);
    EXPECT_TRUE(dbf.IsDeleted());
    EXPECT_EQ(dbf.AsString("CARNAME"), "Москвич"); // a deleted record still reads

    dbf.Next();
    EXPECT_FALSE(dbf.IsDeleted());
    EXPECT_EQ(dbf.AsString("CARNUMB"), "");
    EXPECT_EQ(dbf.AsFloat("CARRES"), 0); // blank
    EXPECT_EQ(dbf.AsFloat("PRICE"), 0);  // stars: no value
    EXPECT_EQ(dbf.AsString("PRICE"), "");
    // A blank date is an absent value, not an error.
    EXPECT_FALSE(dbf.AsDate("DATING").has_value());

    dbf.Next();
    EXPECT_TRUE(dbf.Eof());
    dbf.Next(); // stays at the end
    EXPECT_TRUE(dbf.Eof());
    dbf.Close();
    EXPECT_FALSE(dbf.Active());
}

TEST_F(TDbfTest, TextsArriveIntactFromTheCodePageTheTableNames) {
    struct Case {
        const char* written; // what shapelib records: language byte or .cpg
        const char* textCodePage;
        const char* expected;
    } cases[] = {
        {"LDID/38", "CP866", "CP866"},    // language byte 0x26: Russian DOS
        {"LDID/101", "CP866", "CP866"},   // 0x65
        {"LDID/201", "CP1251", "CP1251"}, // 0xC9: Russian Windows
        {"LDID/0", "CP866", "CP866"},     // no language byte: the old version's DOS code page
        {"1251", "CP1251", "CP1251"},     // .cpg beside the table
        {"cp1251", "CP1251", "CP1251"},   {"866", "CP866", "CP866"}, {"UTF-8", "UTF-8", "UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        // The directory is emptied per case because a .cpg file left by an earlier one could
        // decide the code page of the next table.
        std::filesystem::remove_all(Dir.Path);
        std::filesystem::create_directory(Dir.Path);
        // Cyrillic letters have different bytes in CP866 and CP1251, so decoding with the wrong
        // page would garble the names checked below.
        WriteCars("cars.dbf", c.written, c.textCodePage);
        TDbf dbf;
        Open(dbf);
        EXPECT_EQ(dbf.CodePage(), c.expected);
        EXPECT_EQ(dbf.AsString("CARNAME"), "ВАЗ 2107 ёЁ");
        EXPECT_EQ(dbf.AsString("CARNUMB"), "Н123ОР77");
    }
}

TEST_F(TDbfTest, CodePageNames) {
    std::pair<const char*, const char*> cases[] = {
        {"", "CP866"},           {"LDID/38", "CP866"},  {"LDID/201", "CP1251"},  {"LDID/87", "CP1251"},
        {"LDID/3", "CP1252"},    {"LDID/250", "CP866"}, {"LDID/x", "CP866"},     {" 1251\r", "CP1251"},
        {"ANSI 1251", "CP1251"}, {"OEM 866", "CP866"},  {"88595", "ISO-8859-5"}, {"windows-1251", "WINDOWS-1251"},
        {"koi8-r", "KOI8-R"},
    };
    // Blanks and a carriage return are trimmed, and bare numbers or ANSI and OEM prefixes are
    // mapped to a page name. Other names are put in capitals. An empty name and unknown or
    // unreadable LDID numbers fall back to CP866.
    for (auto [named, expected] : cases) EXPECT_EQ(TDbfCodec::CodePageName(named), expected) << named;
}

TEST_F(TDbfTest, UndefinedBytesBecomeReplacementCharacters) {
    TDbfCodec codec("CP1251");
    // Byte 0x98 is undefined in CP1251 and becomes U+FFFD, the bytes EF BF BD, and decoding
    // continues with the next byte. The z also ends the hex escape; a hex digit there would be
    // taken into it.
    EXPECT_EQ(codec.ToUtf8("a\x98z\xC0"), "a\xEF\xBF\xBDzА");
    // An unknown page name throws the standard invalid_argument and not the table error.
    EXPECT_THROW(TDbfCodec("NO-SUCH-PAGE"), std::invalid_argument);
}

TEST_F(TDbfTest, FindsTablesAndCodePageFilesWrittenInCapitals) {
    WriteCars("cars.dbf", "1251", "CP1251");
    std::filesystem::rename(Dir / "cars.dbf", Dir / "CARS.DBF");
    // The text can be decoded correctly only if the .cpg file is also matched without regard to
    // case.
    std::filesystem::rename(Dir / "cars.cpg", Dir / "Cars.Cpg");
    TDbf dbf;
    Open(dbf, "cars.dbf");
    // The reported name is the one on disk, not the one asked for.
    EXPECT_EQ(dbf.FileName(), Dir / "CARS.DBF");
    EXPECT_EQ(dbf.CodePage(), "CP1251");
    EXPECT_EQ(dbf.AsString("CARNAME"), "ВАЗ 2107 ёЁ");
}

TEST_F(TDbfTest, FailuresNameTheFileRecordAndField) {
    WriteCars();
    std::string cars = Dir / "cars.dbf";

    EXPECT_EQ(OpenError("dates.dbf"), "Не найден файл «" + (Dir / "dates.dbf") + "».");

    WriteWholeFile(Dir / "notes.dbf", "Это не таблица, а письмо.\n");
    EXPECT_EQ(OpenError("notes.dbf"), "Файл «" + (Dir / "notes.dbf") + "» не является таблицей DBF.");
    // A file of zero length gets the same message as one with foreign content.
    WriteWholeFile(Dir / "empty.dbf", "");
    EXPECT_EQ(OpenError("empty.dbf"), "Файл «" + (Dir / "empty.dbf") + "» не является таблицей DBF.");

    // The last record cut in half.
    std::filesystem::copy_file(cars, Dir / "cut.dbf");
    // A record takes 79 bytes: one for the deletion mark and 78 for the fields. Removing 30 leaves
    // the third incomplete, so two whole records are counted against three in the header.
    std::filesystem::resize_file(Dir / "cut.dbf", std::filesystem::file_size(cars) - 30);
    EXPECT_EQ(OpenError("cut.dbf"),
              "Файл «" + (Dir / "cut.dbf") + "» повреждён (обрезан): записей по заголовку 3, в файле 2.");
    // Cut inside the field descriptors.
    std::filesystem::copy_file(cars, Dir / "head.dbf");
    // The full header would take 225 bytes: 32, then 32 for each of six fields, and a terminator.
    // At 100 bytes the record count is still readable, but no record data is left.
    std::filesystem::resize_file(Dir / "head.dbf", 100);
    EXPECT_EQ(OpenError("head.dbf"),
              "Файл «" + (Dir / "head.dbf") + "» повреждён (обрезан): записей по заголовку 3, в файле 0.");

    TDbf dbf;
    Open(dbf);
    try {
        dbf.FieldByName("CARNOTE");
        ADD_FAILURE() << "no error";
    } catch (const EDbfError& e) {
        // A missing field concerns the whole table, so the message gives no record number, unlike
        // the two conversion errors below.
        EXPECT_EQ(std::string(e.what()), "В файле «" + cars + "» нет поля «CARNOTE».");
    }
    try {
        dbf.AsFloat("CARNAME");
        ADD_FAILURE() << "no error";
    } catch (const EDbfError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Файл «" + cars + "», запись 1, поле «CARNAME»: «ВАЗ 2107 ёЁ» не является числом.");
    }
    try {
        dbf.AsDate("CARNUMB");
        ADD_FAILURE() << "no error";
    } catch (const EDbfError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Файл «" + cars + "», запись 1, поле «CARNUMB»: «Н123ОР77» не является датой.");
    }
}

TEST_F(TDbfTest, DatesAndNumbersKeptInTextFields) {
    {
        // The inner block destroys the writer before the table is opened for reading.
        DbfWriter w(Dir / "t.dbf");
        w.Field("D", 'C', 10).Field("N", 'C', 10).Field("BAD", 'D', 8);
        w.Row({"12.03.1999", "1,5", "19991340"});
        w.Row({"19990312", "-2", "abcdefgh"});
    }
    TDbf dbf;
    Open(dbf, "t.dbf");
    // Dates in text fields are accepted both as 12.03.1999 here and as 19990312 in the second
    // record.
    EXPECT_EQ(DateToStr(*dbf.AsDate("D")), "12.03.1999");
    // A decimal comma is accepted in text: "1,5" reads as 1.5.
    EXPECT_DOUBLE_EQ(dbf.AsFloat("N"), 1.5);
    EXPECT_THROW(dbf.AsDate("BAD"), EDbfError); // 40th of month 13
    // Text access returns an invalid date as it stands in the file, so its content can still be
    // shown.
    EXPECT_EQ(dbf.AsString("BAD"), "19991340");
    dbf.Next();
    EXPECT_EQ(DateToStr(*dbf.AsDate("D")), "12.03.1999");
    EXPECT_DOUBLE_EQ(dbf.AsFloat("N"), -2);
    EXPECT_THROW(dbf.AsDate("BAD"), EDbfError);
}

/*
 * Checks typed dataset fields end to end against the in-memory dataset: text or a native value
 * goes into a field, is checked and converted to the field's type, and lands in the active record
 * buffer, from which it is read back. The fixture opens one dataset with a single row, and a test
 * that writes must first put it into edit mode. Number, date and time text depends on the global
 * format settings, so the fixture changes them before a test and puts them back after it. Refusals
 * are compared by their full message text.
 */
#include "TMemDataSet.h"

#include "db/TDataLink.h"
#include "db/TDataSource.h"

#include <gtest/gtest.h>

namespace {

// The program's formats, as it sets them at start.
class TFieldTest : public ::testing::Test {
protected:
    // The settings are global to the process, so the copy has to be taken before the time format
    // is changed; otherwise TearDown would restore the changed one.
    void SetUp() override {
        Saved = FormatSettings();
        FormatSettings().LongTimeFormat = "hh:nn";
        // The row gives two of thirteen values, and AddRow pads the rest with empty variants. The
        // text is 12 bytes in UTF-8 although sName holds 6: stored rows bypass the field, so
        // nothing cuts it.
        Ds.AddRow({TVariant("первая"), TVariant(int32_t(1))});
        Ds.Open();
    }
    void TearDown() override { FormatSettings() = Saved; }

    // Turns a refusal into comparable text. When nothing is thrown the marker string comes back
    // and the comparison fails; an exception of another type passes through and fails the test.
    std::string Message(const std::function<void()>& action) {
        try {
            action();
        } catch (const EDatabaseError& e) {
            return e.what();
        }
        return "(no error)";
    }

    TFormatSettings Saved;
    // Column order matters: field numbers count from 1 in this order, so sName is 1 and iCount is
    // 2.
    TMemDataSet Ds{{{"sName", ftString, 6},
                    {"iCount", ftInteger},
                    {"nSmall", ftSmallint},
                    {"wWord", ftWord},
                    {"lBig", ftLargeint},
                    {"fCost", ftFloat},
                    {"cMoney", ftCurrency},
                    {"bSum", ftBCD, 2},
                    {"dDate", ftDate},
                    {"tTime", ftTime},
                    {"dtStamp", ftDateTime},
                    {"bFlag", ftBoolean},
                    {"mNote", ftMemo}}};
};

TEST_F(TFieldTest, TextIsReadAndWrittenInTheProgramFormats) {
    struct Case {
        const char* Field;
        std::string Input;
        std::string Stored;
    } cases[] = {
        {"sName", "abcdefgh", "abcdef"},
        {"sName", "абвгд", "абв"}, // cut at 6 bytes, never inside a letter
        {"iCount", " -70000 ", "-70000"},
        {"nSmall", "-32768", "-32768"},
        {"wWord", "65535", "65535"},
        {"lBig", "9000000000", "9000000000"},
        {"fCost", "2.50", "2.5"},
        {"cMoney", "1234.5", "1234.5"},
        {"bSum", "0012.340", "12.34"},
        {"dDate", "5.1.2026", "05.01.2026"},
        {"tTime", "7:05", "07:05"},
        {"dtStamp", "05.01.2026 07:05", "05.01.2026 07:05"},
        {"dtStamp", "05.01.2026", "05.01.2026"},
        {"bFlag", "true", "True"},
        {"bFlag", "0", "False"},
        {"mNote", std::string(1000, 'x'), std::string(1000, 'x')},
        {"iCount", "", ""},
    };
    // One edit spans the whole table, so a later case for the same field overwrites the earlier
    // value.
    Ds.Edit();
    for (const Case& c : cases) {
        TField& f = Ds.FieldByName(c.Field);
        f.SetText(c.Input);
        EXPECT_EQ(f.AsString(), c.Stored) << c.Field;
        EXPECT_EQ(f.DisplayText(), c.Stored) << c.Field;
        EXPECT_EQ(f.Text(), c.Stored) << c.Field;
        // Empty text clears a field to null. The last case proves a real change, since iCount held
        // -70000 from an earlier case.
        EXPECT_EQ(f.IsNull(), c.Stored.empty()) << c.Field;
    }
}

TEST_F(TFieldTest, ValuesKeepTheNativeKindOfTheFieldType) {
    Ds.Edit();
    Ds.FieldByName("nSmall").SetAsString("12");
    Ds.FieldByName("fCost").SetAsInteger(3);
    // A date field drops the time of day: 10:00 goes in, and what is read back equals midnight of
    // the same day.
    Ds.FieldByName("dDate").SetAsDateTime(EncodeDate(2026, 1, 5) + EncodeTime(10, 0, 0, 0));
    Ds.FieldByName("tTime").SetAsDateTime(EncodeDate(2026, 1, 5) + EncodeTime(10, 30, 0, 0));
    // 0.1 has no exact binary form, yet the decimal field must hold the short 0.1 and not the
    // digits of the nearest double.
    Ds.FieldByName("bSum").SetAsFloat(0.1);
    EXPECT_EQ(Ds.FieldByName("nSmall").AsVariant().VarType(), varSmallint);
    EXPECT_EQ(Ds.FieldByName("fCost").AsVariant().VarType(), varDouble);
    EXPECT_EQ(Ds.FieldByName("dDate").AsDateTime(), EncodeDate(2026, 1, 5));
    EXPECT_EQ(Ds.FieldByName("tTime").AsString(), "10:30");
    EXPECT_EQ(BcdToStr(Ds.FieldByName("bSum").AsBCD()), "0.1");
    // The row's sName is a word, so reading it as a number must throw and not yield 0.
    EXPECT_THROW(Ds.FieldByName("sName").AsInteger(), EDatabaseError);
}

TEST_F(TFieldTest, BadInputIsRefusedWithTheFieldsName) {
    // Once a label is set, messages name the field by it; the unlabelled fields below appear under
    // their own names.
    Ds.FieldByName("iCount").SetDisplayLabel("Количество");
    Ds.Edit();
    EXPECT_EQ(Message([&] { Ds.FieldByName("iCount").SetAsString("12x"); }),
              "'12x' - недопустимое целое значение поля 'Количество'");
    EXPECT_EQ(Message([&] { Ds.FieldByName("fCost").SetAsString("1,5"); }),
              "'1,5' - недопустимое числовое значение поля 'fCost'");
    EXPECT_EQ(Message([&] { Ds.FieldByName("dDate").SetAsString("32.01.2026"); }),
              "'32.01.2026' - недопустимое значение даты поля 'dDate'");
    EXPECT_EQ(Message([&] { Ds.FieldByName("tTime").SetAsString("25:00"); }),
              "'25:00' - недопустимое значение времени поля 'tTime'");
    EXPECT_EQ(Message([&] { Ds.FieldByName("bFlag").SetAsString("да"); }),
              "'да' - недопустимое логическое значение поля 'bFlag'");
    // 40000 fits the int32 argument but not a smallint, so the range is checked at the field and
    // the value is not wrapped to 16 bits.
    EXPECT_EQ(Message([&] { Ds.FieldByName("nSmall").SetAsInteger(40000); }),
              "40000 - недопустимое значение поля 'nSmall'. Допустимый диапазон от -32768 до 32767");
    EXPECT_EQ(Message([&] { Ds.FieldByName("wWord").SetAsInteger(-1); }),
              "-1 - недопустимое значение поля 'wWord'. Допустимый диапазон от 0 до 65535");
    // Text inside a variant takes the same parsing and gives the same message as text passed
    // directly.
    EXPECT_EQ(Message([&] { Ds.FieldByName("iCount").SetAsVariant(TVariant("abc")); }),
              "'abc' - недопустимое целое значение поля 'Количество'");
    // The 1 comes from the fixture's row and has survived two refused writes to this field.
    EXPECT_EQ(Ds.FieldByName("iCount").AsInteger(), 1) << "a refused value leaves the old one";
    EXPECT_EQ(Message([&] { Ds.FieldByName("nope"); }), "Поле 'nope' не найдено");
}

TEST_F(TFieldTest, WritingOutsideEditOrInsertIsRefused) {
    EXPECT_EQ(Message([&] { Ds.FieldByName("sName").SetAsString("x"); }),
              "Набор данных не в режиме редактирования или вставки");
    EXPECT_EQ(Ds.FieldByName("sName").AsString(), "первая");
}

TEST_F(TFieldTest, TextHandlersTakeOverDisplayAndInput) {
    // A value map as the record controller installs it: stored 0/1, shown "нет"/"да".
    TField& f = Ds.FieldByName("iCount");
    // DisplayText and Text both go through this handler, while AsString bypasses it and gives the
    // stored value. That is what lets the handler call AsString without calling itself.
    f.OnGetText = [](TField& sender, std::string& text, bool) {
        text = sender.IsNull() ? "" : sender.AsString() == "1" ? "да" : "нет";
    };
    // SetText hands the text over unparsed; the handler stores the result through SetAsInteger,
    // which does not come back here.
    f.OnSetText = [](TField& sender, const std::string& text) { sender.SetAsInteger(text == "да" ? 1 : 0); };
    EXPECT_EQ(f.DisplayText(), "да");
    EXPECT_EQ(f.Text(), "да");
    EXPECT_EQ(f.AsString(), "1");
    Ds.Edit();
    f.SetText("нет");
    EXPECT_EQ(f.AsInteger(), 0);
    EXPECT_EQ(f.DisplayText(), "нет");
    // With the handlers cleared, the default conversion applies again, so "7" is parsed as a
    // number.
    f.OnGetText = nullptr;
    f.OnSetText = nullptr;
    f.SetText("7");
    EXPECT_EQ(f.DisplayText(), "7");
}

TEST_F(TFieldTest, ChangeNotificationMarksTheRecordModified) {
    int changes = 0;
    TField& f = Ds.FieldByName("sName");
    f.OnChange = [&](TField&) { ++changes; };
    Ds.Edit();
    // Entering edit mode is not a modification by itself; the flag follows from a changed value.
    EXPECT_FALSE(Ds.Modified());
    f.SetAsString("вторая");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(Ds.Modified());
}

TEST_F(TFieldTest, OldAndNewValuesOfAnEditedRecord) {
    Ds.Edit();
    Ds.FieldByName("sName").SetAsString("нов");
    // Nothing has been posted, so the stored row still has the old text while the edit buffer has
    // the new one.
    EXPECT_EQ(Ds.FieldByName("sName").OldValue().AsString(), "первая");
    EXPECT_EQ(Ds.FieldByName("sName").NewValue().AsString(), "нов");
    // The dataset serves old values while its state is dsOldValue, so the read must leave the edit
    // state as it was.
    EXPECT_EQ(Ds.State(), dsEdit);
}

TEST_F(TFieldTest, DisplayPropertiesAndLayoutNotification) {
    struct Link : TDataLink {
        int Layouts = 0;
        void LayoutChanged() override { ++Layouts; }
    } link;
    TDataSource source(&Ds);
    link.SetDataSource(&source);
    TField& f = Ds.FieldByName("sName");
    EXPECT_EQ(f.DisplayName(), "sName");
    EXPECT_EQ(f.DisplayWidth(), 6);
    EXPECT_EQ(Ds.FieldByName("iCount").DisplayWidth(), 11);
    f.SetDisplayLabel("Название");
    f.SetDisplayWidth(20);
    // Repeating the same width must not notify again: four setter calls, three layout changes.
    f.SetDisplayWidth(20);
    f.SetVisible(false);
    EXPECT_EQ(f.DisplayName(), "Название");
    EXPECT_EQ(f.DisplayWidth(), 20);
    EXPECT_FALSE(f.Visible());
    EXPECT_EQ(link.Layouts, 3);
    EXPECT_EQ(f.FieldNo(), 1);
    // Names are found regardless of case.
    EXPECT_EQ(Ds.FieldByName("ICOUNT").FieldNo(), 2);
    EXPECT_EQ(Ds.FieldByName("mNote").DataType(), ftMemo);
    EXPECT_STREQ(FieldTypeName(ftFMTBcd), "FMTBcd");
}

TEST_F(TFieldTest, ReadOnlyStopsControlsNotCode) {
    TField& f = Ds.FieldByName("sName");
    f.SetReadOnly(true);
    // The flag affects what CanModify reports for this field, while the assignment below still
    // goes through.
    EXPECT_FALSE(f.CanModify());
    EXPECT_TRUE(Ds.FieldByName("iCount").CanModify());
    Ds.Edit();
    f.SetAsString("код");
    EXPECT_EQ(f.AsString(), "код");
}

} // namespace

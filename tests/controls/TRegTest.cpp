/*
 * Checks the key store through its public calls and through the text it saves. Most tests fill a
 * store, turn it into a string with Saved, read a string back with Load, and compare texts or
 * single values, so the byte-exact file format is the common yardstick. The stores are local to
 * their tests. Where a load must be refused, the store first gets a value of its own, and that
 * value or the saved text must be the same afterwards. Tests that need real files work in a
 * temporary folder.
 */
#include "controls/base/TRegEx.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <locale>
#include <sstream>
#include <sys/stat.h>

namespace {

// With index 0 and the current key at the root, this gives the whole store. A failed save is
// recorded but does not stop the test, because a function that returns a value cannot use ASSERT.
std::string Saved(TReg& reg, int index = 0, bool skipOwn = false) {
    std::ostringstream out;
    EXPECT_TRUE(reg.SaveToStream(index, out, skipOwn));
    return out.str();
}

// The result is handed back unchecked so that tests can expect a refusal too. With createNew false
// the loaded keys merge into those of the same name; with true they are added beside them.
bool Load(TReg& reg, const std::string& text, bool createNew = false) {
    std::istringstream in(text);
    return reg.LoadFromStream(in, createNew);
}

// What an empty store saves. The Key line is empty because the current key is the root.
const std::string Header = "KwtRegFile\r\nVersion=1\r\nKey=\r\nValues\r\n";

TEST(TRegTest, WritesTheFileFormatByteExactly) {
    TReg reg(0);
    reg.WriteBool("Config\\CloseConfirm", true);
    reg.WriteBool("Config\\HideDollars", false);
    EXPECT_EQ(Saved(reg), "KwtRegFile\r\nVersion=1\r\nKey=\r\nValues\r\nConfig\r\n{\r\n"
                          " CloseConfirm\\bool=true\r\n HideDollars\\bool=false\r\n}\r\n");

    // A key with a value and children: value line, braces, children one blank deeper.
    TReg nested;
    nested.WriteInteger("A", 7);
    nested.WriteString("A\\B\\C", "x");
    EXPECT_EQ(Saved(nested), Header + "A\\integ=7\r\n{\r\n B\r\n {\r\n  C\\str='x'\r\n }\r\n}\r\n");
    // Saving one key: its own line unless skipped.
    int a = nested.FindKey("A");
    // Without its own line, A's child B moves to the top level, so the indentation starts again at
    // no blanks.
    EXPECT_EQ(Saved(nested, a, true), Header + "B\r\n{\r\n C\\str='x'\r\n}\r\n");
    // A is the sole top-level key, so saving it with its own line gives the same text as saving
    // the whole store.
    EXPECT_EQ(Saved(nested, a, false), Saved(nested));
}

TEST(TRegTest, WritesEachValueType) {
    // Both halves lie above the largest signed 32-bit number, so printing them as signed would
    // show a minus sign. The first element is written before the colon.
    uint32_t halves[2] = {4000000000u, 2147483648u};
    // This type is written as the raw bytes in memory order: -0.1 is BFB999999999999A, which gives
    // 9A9999999999B9BF on a little-endian machine.
    double exact = -0.1;
    // Unlike the raw bytes of a real, a pointer is written as a number, padded with zeros to eight
    // hex digits.
    uint32_t ptr = 0xABCD12u;
    uint8_t bytes[] = {0x00, 0x7F, 0xFF};
    // The source holds the raw bytes handed to SetValue. The first string is 9 bytes long: 4 for
    // it's, 2 for the line break and 3 for ok with its double quote. In the file the apostrophe is
    // doubled, and CR and LF become an apostrophe with two hex digits, so a value stays on one
    // line.
    struct Case {
        TRegValueType type;
        int length;
        const void* source;
        const char* line;
    } cases[] = {
        {rvInteg, 4, "\xFB\xFF\xFF\xFF", "K\\integ=-5"},
        {rvI64r, 8, halves, "K\\i64r=4000000000:2147483648"},
        {rvStr, 9, "it's\r\nok\"", "K\\str='it''s'0D'0Aok\"'"},
        {rvStr, 0, "", "K\\str=''"},
        {rvBytes, 3, bytes, "K\\bytes=007FFF"},
        {rvBool, 4, "\x01\x00\x00\x00", "K\\bool=true"},
        {rvEReal, 8, &exact, "K\\ereal=9A9999999999B9BF"},
        {rvPtr, 4, &ptr, "K\\ptr=00ABCD12"},
        {rvNone, 0, nullptr, "K"},
    };
    for (const auto& c : cases) {
        TReg reg;
        reg.SetValue(reg.OpenKey("K"), c.type, c.length, c.source);
        EXPECT_EQ(Saved(reg), Header + c.line + "\r\n") << c.line;

        // And every form reads back to the same bytes.
        TReg back;
        ASSERT_TRUE(Load(back, Saved(reg)));
        int k = back.FindKey("K");
        ASSERT_NE(k, 0);
        EXPECT_EQ(back.ValueType(k), c.type) << c.line;
        EXPECT_EQ(back.ValueSize(k), reg.ValueSize(reg.FindKey("K")));
        // One byte more than the value, so that the buffer has an element even when the value is
        // empty.
        std::vector<char> got(static_cast<size_t>(back.ValueSize(k)) + 1);
        if (c.type != rvNone) {
            ASSERT_TRUE(back.GetValue(k, c.type, nullptr, got.data()));
            // For a bool the type, the size and a successful read are checked, but not the bytes.
            if (c.type != rvBool) {
                EXPECT_EQ(std::memcmp(got.data(), c.source, static_cast<size_t>(back.ValueSize(k))), 0) << c.line;
            }
        }
    }
}

TEST(TRegTest, RealsUseAPointAndFifteenDigitsWhateverTheLocale) {
    // The locale made from this facet owns it and deletes it with its last copy, so the test does
    // not.
    struct CommaPunct : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // Streams take the global locale when they are constructed, so those made in Saved and Load
    // from here on would use a decimal comma unless the store prevents it.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    // 0.1 + 0.2 is 0.30000000000000004 at 17 digits and rounds to 0.3 at 15. The exponent has
    // neither a plus sign nor leading zeros, and small numbers change to it between 0.0001 and
    // 1E-5.
    struct Case {
        double value;
        const char* text;
    } cases[] = {{1.5, "1.5"},
                 {0.1 + 0.2, "0.3"},
                 {-2, "-2"},
                 {1e20, "1E20"},
                 {1e-5, "1E-5"},
                 {0.0001, "0.0001"},
                 {123456789.125, "123456789.125"}};
    for (const auto& c : cases) {
        TReg reg;
        reg.SetValue(reg.OpenKey("R"), rvReal, 8, &c.value);
        std::string saved = Saved(reg);
        EXPECT_EQ(saved, Header + "R\\real=" + c.text + "\r\n");
        TReg back;
        ASSERT_TRUE(Load(back, saved));
        double got = 0;
        ASSERT_TRUE(back.GetValue(back.FindKey("R"), rvReal, nullptr, &got));
        // Fifteen digits do not always restore the exact double, so the tolerance is relative: for
        // 0.1 + 0.2 the difference is about 5.6e-17 and 3e-15 is allowed. Without fabs the
        // tolerance for -2 would be negative.
        EXPECT_NEAR(got, c.value, std::fabs(c.value) * 1e-14) << c.text;
    }
    // Tests that run later in this process would otherwise create their streams with the decimal
    // comma.
    std::locale::global(previous);
}

TEST(TRegTest, TypedReadsFindWithoutCreatingAndFallBackToDefaults) {
    TReg reg;
    // Writing to a path creates the keys on the way, so A exists afterwards although it has no
    // value.
    reg.WriteString("A\\B", "x");
    EXPECT_NE(reg.FindKey("A"), 0);
    EXPECT_EQ(reg.ReadString("A\\B", "d"), "x");
    EXPECT_EQ(reg.ReadString(" A \\ B ", "d"), "x") << "names are trimmed";
    EXPECT_EQ(reg.ReadInteger("A\\B", 5), 5) << "a string is no integer";
    EXPECT_EQ(reg.FindKey("a"), 0) << "names are case-sensitive";
    EXPECT_EQ(reg.ReadBool("A\\Missing", true), true);
    EXPECT_EQ(reg.FindKey("A\\Missing"), 0) << "a read creates nothing";

    reg.WriteInteger("N", -42);
    reg.WriteBool("F", true);
    EXPECT_EQ(reg.ReadInteger("N", 0), -42);
    EXPECT_TRUE(reg.ReadBool("F", false));

    const char data[] = "abcdef";
    reg.WriteBytes("Bin", data, 6);
    char buffer[4] = {};
    EXPECT_EQ(reg.ReadBytes("Bin", buffer, 4), 4) << "at most size bytes";
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    // N holds an integer, so nothing is copied, not even its raw bytes.
    EXPECT_EQ(reg.ReadBytes("N", buffer, 4), 0);

    // The toolbar calls put ToolBars and the bar's name in front of the value name, so the plain
    // path reads the same value.
    reg.ToolBarWriteInteger("Main", "Row", 3);
    EXPECT_EQ(reg.ReadInteger("ToolBars\\Main\\Row", 0), 3);
    EXPECT_EQ(reg.ToolBarReadString("Main", "Dock", "top"), "top");
}

TEST(TRegTest, KeysKeepCreationOrderAndCreateKeyMakesDuplicates) {
    TReg reg;
    for (const char* name : {"c", "a", "b"}) reg.OpenKey(name);
    int second = reg.CreateKey("a");
    EXPECT_NE(second, reg.FindKey("a")) << "CreateKey always makes a new child";

    std::vector<std::string> names;
    // The cursor holds the place in the child list and index receives the key found. NextChild
    // returns false once the children are used up.
    int cursor = reg.OpenChildEnum(0), index = 0;
    while (reg.NextChild(cursor, index)) names.push_back(reg.GetKeyName(index));
    EXPECT_EQ(names, (std::vector<std::string>{"c", "a", "b", "a"}));

    int deep = reg.OpenKey("x\\y\\z");
    EXPECT_EQ(reg.GetKeyPath(deep), "x\\y\\z");
    EXPECT_EQ(reg.GetKeyName(reg.GetParent(deep)), "y");
    EXPECT_EQ(reg.OpenChildEnum(deep), 0);
}

TEST(TRegTest, DeletesKeysAndReusesTheirEntries) {
    TReg reg;
    reg.WriteInteger("P", 1);
    reg.WriteInteger("P\\C1", 2);
    reg.WriteInteger("P\\C2", 3);
    reg.WriteInteger("Q", 4);

    // With true the children go and the key stays; with false, as for Q below, the key goes as
    // well.
    ASSERT_TRUE(reg.DeleteKey("P", true));
    EXPECT_EQ(reg.ReadInteger("P", 0), 1) << "the key and its value stay";
    EXPECT_EQ(reg.FindKey("P\\C1"), 0);

    int freed = reg.FindKey("Q");
    ASSERT_TRUE(reg.DeleteKey("Q", false));
    EXPECT_EQ(reg.FindKey("Q"), 0);
    // C1 and C2 were freed before Q, so an index equal to Q's shows that freed entries are reused
    // last in, first out.
    EXPECT_EQ(reg.CreateKey("New"), freed) << "the last freed entry comes back first";
    // Q held 4, and the default of -1 shows that the old value did not come along with the reused
    // entry.
    EXPECT_EQ(reg.ReadInteger("New", -1), -1) << "and it comes back empty";
    EXPECT_FALSE(reg.DeleteKey("Nothing", false));

    // Deleting the middle and the last child keeps the sibling links sound.
    reg.OpenKey("L\\a");
    reg.OpenKey("L\\b");
    reg.OpenKey("L\\c");
    reg.DeleteKey("L\\b", false);
    reg.DeleteKey("L\\c", false);
    // With b and c gone, a is the last child again, and d has to be linked after it. A link still
    // leading to c would lose d from the saved text.
    reg.OpenKey("L\\d");
    EXPECT_EQ(Saved(reg, reg.FindKey("L"), true), Header + "a\r\nd\r\n");

    ASSERT_TRUE(reg.DeleteKey("", false));
    EXPECT_EQ(Saved(reg), Header) << "deleting the root empties the store";
    EXPECT_EQ(reg.OpenChildEnum(0), 0);
}

TEST(TRegTest, LoadingMergesOrAddsAndRefusesForeignFiles) {
    TReg source;
    source.WriteString("Forms\\Main\\Caption", "Журнал 'ремонтов'\r\nвторая строка");
    source.WriteInteger("Forms\\Main\\Left", 10);
    source.WriteBool("Config\\HideDollars", true);
    const std::string file = Saved(source);

    TReg reg;
    reg.WriteInteger("Forms\\Main\\Left", 99);
    reg.WriteInteger("Own", 5);
    ASSERT_TRUE(Load(reg, file));
    // The second load meets the keys that the first one created and must merge into them.
    ASSERT_TRUE(Load(reg, file));
    EXPECT_EQ(reg.ReadInteger("Forms\\Main\\Left", 0), 10) << "a loaded value replaces the old one";
    EXPECT_EQ(reg.ReadInteger("Own", 0), 5) << "other keys stay";
    EXPECT_EQ(reg.ReadString("Forms\\Main\\Caption", ""), "Журнал 'ремонтов'\r\nвторая строка");
    TReg expected;
    expected.WriteInteger("Forms\\Main\\Left", 10);
    expected.WriteInteger("Own", 5);
    expected.WriteString("Forms\\Main\\Caption", "Журнал 'ремонтов'\r\nвторая строка");
    expected.WriteBool("Config\\HideDollars", true);
    // A key stored twice would add a line and make the text longer. Comparing sizes catches that
    // without depending on the order of the keys.
    EXPECT_EQ(Saved(reg).size(), Saved(expected).size()) << "merging twice keeps one copy of every key";

    TReg twice;
    ASSERT_TRUE(Load(twice, file, true));
    ASSERT_TRUE(Load(twice, file, true));
    std::vector<std::string> top;
    int cursor = twice.OpenChildEnum(0), index;
    while (twice.NextChild(cursor, index)) top.push_back(twice.GetKeyName(index));
    EXPECT_EQ(top, (std::vector<std::string>{"Forms", "Config", "Forms", "Config"}));

    // A wrong signature, an unsupported version and an empty file. The first two carry a key A
    // that would show up in the saved text if the check came after the reading.
    for (const std::string& foreign :
         {std::string("KwtRegFileX\r\nVersion=1\r\nKey=\r\nValues\r\nA\r\n"),
          std::string("KwtRegFile\r\nVersion=2\r\nKey=\r\nValues\r\nA\r\n"), std::string()}) {
        TReg untouched;
        untouched.WriteInteger("Own", 5);
        const std::string before = Saved(untouched);
        EXPECT_FALSE(Load(untouched, foreign));
        EXPECT_EQ(Saved(untouched), before);
    }
}

TEST(TRegTest, LoadingToleratesOddLines) {
    TReg reg;
    reg.WriteInteger("Keep", 3);
    // A line may also hold an entry after its brace: Inner is read inside Top, and After is read
    // once Top is closed, so it lands at the top level. The line between Key and Values is
    // skipped.
    ASSERT_TRUE(Load(reg, "KwtRegFile\r\nVersion=1\r\nKey=\r\nsomething\r\nValues\r\n"
                          "  Keep\\ereal=0102\r\n" // wrong length: old value stays
                          "Bad\\str=noquotes\r\n"  // not stored
                          "Odd\\weird=1\r\n"       // unknown keyword: a key without value
                          "NoEq\\integ\r\n"        // no "=": no value
                          "R\\real=abc\r\n"        // a real that does not convert gives 0
                          "}\r\n"                  // a stray closing brace is harmless
                          "Top\r\n{ Inner\\integ=1\r\n} After\\integ=2\r\n"));
    EXPECT_EQ(reg.ReadInteger("Keep", 0), 3);
    EXPECT_NE(reg.FindKey("Bad"), 0);
    EXPECT_EQ(reg.ValueType(reg.FindKey("Bad")), rvNone);
    EXPECT_EQ(reg.ValueType(reg.FindKey("Odd")), rvNone);
    EXPECT_EQ(reg.ValueType(reg.FindKey("NoEq")), rvNone);
    // Starts at 1 so that the 0 below can only come from GetValue.
    double r = 1;
    EXPECT_TRUE(reg.GetValue(reg.FindKey("R"), rvReal, nullptr, &r));
    EXPECT_EQ(r, 0);
    EXPECT_EQ(reg.ReadInteger("Top\\Inner", 0), 1);
    EXPECT_EQ(reg.ReadInteger("After", 0), 2);
}

TEST(TRegTest, FileKeepsThePathOfTheLoadKey) {
    TReg reg;
    // The Key line names the place where the keys are put; Sub and Deep are created on the way.
    ASSERT_TRUE(Load(reg, "KwtRegFile\r\nVersion=1\r\nKey=Sub\\Deep\r\nValues\r\nX\\integ=1\r\n"));
    EXPECT_EQ(reg.ReadInteger("Sub\\Deep\\X", 0), 1);
    EXPECT_EQ(reg.CurrentKey(), 1) << "loading restores the current key";
    reg.SetCurrentKey(reg.FindKey("Sub"));
    EXPECT_EQ(reg.ReadInteger("Deep\\X", 0), 1) << "paths are relative to the current key";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(Saved(reg).rfind("KwtRegFile\r\nVersion=1\r\nKey=Sub\r\nValues\r\n", 0), 0u);
    // An index that belongs to no key selects the root, which is key 1.
    reg.SetCurrentKey(12345);
    EXPECT_EQ(reg.CurrentKey(), 1);
}

TEST(TRegTest, FilesRoundTripAndMissingFilesFail) {
    TempDir dir;
    TRegEx reg;
    reg.FileName = dir / "Garagio.r";
    EXPECT_FALSE(reg.LoadFromFile());
    reg.WriteString("Config\\Text", "значение");
    ASSERT_TRUE(reg.SaveToFile());
    EXPECT_EQ(ReadWholeFile(dir / "Garagio.r"), Header + "Config\r\n{\r\n Text\\str='значение'\r\n}\r\n");

    TRegEx back;
    ASSERT_TRUE(back.LoadFromFile(dir / "Garagio.r"));
    EXPECT_EQ(back.ReadString("Config\\Text", ""), "значение");
    // Saving does not create missing folders.
    EXPECT_FALSE(reg.SaveToFile(dir / "no/such/folder/Garagio.r"));
    EXPECT_FALSE(std::filesystem::exists(dir / "Garagio.r.tmp"));
}

} // namespace

namespace {

// A file whose keys nest `depth` levels below the root, one key per level.
std::string NestedFile(int depth) {
    // Depth 2 gives K, an opening brace, K, an opening brace and two closing ones. The lines have
    // no indentation, so the loader has to take the nesting from the braces alone.
    std::string text = Header;
    for (int i = 0; i < depth; ++i) text += "K\r\n{\r\n";
    for (int i = 0; i < depth; ++i) text += "}\r\n";
    return text;
}

TEST(TRegTest, FilesBeyondTheDepthAndPathLimitsAreRefusedWhole) {
    std::string longPath;
    // 60000 names of one letter with 59999 separators, 119999 characters in all.
    for (int i = 0; i < 60000; ++i) longPath += i ? "\\a" : "a";
    std::string longName(TReg::MaxKeyPathLength + 1, 'n');
    // The cases cross the depth limit, the path limit or the rule against empty elements. In the
    // last one the name is shorter than the limit, but with A and the separator in front the path
    // has MaxKeyPathLength + 1 characters.
    const std::string refused[] = {
        NestedFile(100000),
        NestedFile(TReg::MaxKeyDepth + 1),
        "KwtRegFile\r\nVersion=1\r\nKey=" + longPath + "\r\nValues\r\nX\\integ=1\r\n",
        "KwtRegFile\r\nVersion=1\r\nKey=A\\\\B\r\nValues\r\nX\\integ=1\r\n", // an empty path element
        Header + longName + "\r\n",
        Header + "A\r\n{\r\n" + std::string(TReg::MaxKeyPathLength - 1, 'b') + "\r\n}\r\n",
    };
    for (const std::string& file : refused) {
        TReg reg;
        reg.WriteInteger("Own", 5);
        const std::string before = Saved(reg);
        EXPECT_FALSE(Load(reg, file)) << file.substr(0, 80);
        EXPECT_EQ(Saved(reg), before) << "nothing of a refused file is taken";
    }
    TReg deepest;
    // Exactly MaxKeyDepth levels must still load; the refused list above holds the same file with
    // one level more.
    ASSERT_TRUE(Load(deepest, NestedFile(TReg::MaxKeyDepth)));
    std::string path = "K";
    for (int i = 1; i < TReg::MaxKeyDepth; ++i) path += "\\K";
    EXPECT_NE(deepest.FindKey(path), 0);
    TReg again;
    ASSERT_TRUE(Load(again, Saved(deepest)));
    EXPECT_EQ(Saved(again), Saved(deepest));
    // The same limits hold for keys made through the store's operations.
    EXPECT_EQ(deepest.OpenKey(path + "\\Deeper"), 0);
    EXPECT_EQ(deepest.OpenKey(longName), 0);
    ASSERT_TRUE(deepest.DeleteKey("K", false));
    EXPECT_EQ(Saved(deepest), Header);

    TempDir dir;
    WriteWholeFile(dir / "nested.r", NestedFile(100000));
    TRegEx file;
    EXPECT_FALSE(file.LoadFromFile(dir / "nested.r"));
    // There are no keys after Values here, so the Key line alone must cause the refusal.
    WriteWholeFile(dir / "long.r", "KwtRegFile\r\nVersion=1\r\nKey=" + longPath + "\r\nValues\r\n");
    EXPECT_FALSE(file.LoadFromFile(dir / "long.r"));
}

TEST(TRegTest, ManySiblingsLoadAndAreFoundInTheirOrder) {
    // Merging looks up the name of a loaded key among its siblings. Scanning them one by one would
    // take about 80000 * 80000 / 2, or 3.2 billion, comparisons, so a slow lookup shows here as a
    // very long test.
    constexpr int Count = 80000;
    std::string file = Header + "Grid\r\n{\r\n";
    for (int i = 0; i < Count; ++i) file += " c" + std::to_string(i) + "\\integ=" + std::to_string(i) + "\r\n";
    file += " c5\\integ=-1\r\n}\r\n"; // a repeat merges into the first of its name
    TReg reg;
    ASSERT_TRUE(Load(reg, file));
    EXPECT_EQ(reg.ReadInteger("Grid\\c0", -9), 0);
    EXPECT_EQ(reg.ReadInteger("Grid\\c5", -9), -1);
    EXPECT_EQ(reg.ReadInteger("Grid\\c79999", -9), 79999);
    // Duplicates made by CreateKey are found first to last, also as the first ones go.
    int first = reg.FindKey("Grid\\c7");
    reg.SetCurrentKey(reg.FindKey("Grid"));
    int second = reg.CreateKey("c7");
    int third = reg.CreateKey("c7");
    // Paths start at the current key, so Grid\c7 can be found again only from the root.
    reg.SetCurrentKey(1);
    EXPECT_EQ(reg.FindKey("Grid\\c7"), first);
    ASSERT_TRUE(reg.DeleteKey("Grid\\c7", false));
    EXPECT_EQ(reg.FindKey("Grid\\c7"), second);
    ASSERT_TRUE(reg.DeleteKey("Grid\\c7", false));
    EXPECT_EQ(reg.FindKey("Grid\\c7"), third);
    ASSERT_TRUE(reg.DeleteKey("Grid", true));
    // The names must be forgotten together with the children. A lookup that still knew c0 would
    // return an entry that has been freed.
    EXPECT_EQ(reg.FindKey("Grid\\c0"), 0);
    int again = reg.OpenKey("Grid\\c0");
    EXPECT_NE(again, 0);
    EXPECT_EQ(reg.FindKey("Grid\\c0"), again);
}

TEST(TRegTest, NamesTheFileCannotCarryAreRefusedWhenTheKeyWouldBeCreated) {
    TReg reg;
    // A leading brace would be read as the start or end of a child block, and CR or LF would split
    // the line. In the last path Ok is a valid name, yet it must not be created when the element
    // after it is refused.
    for (const std::string path : {"{open", "}close", "a\rb", "a\nb", "A\\\\B", "", " ", "\\lead", "Ok\\{x"}) {
        EXPECT_EQ(reg.OpenKey(path), 0) << path;
        EXPECT_EQ(reg.CreateKey(path), 0) << path;
        reg.WriteString(path, "value");
    }
    EXPECT_EQ(Saved(reg), Header) << "nothing was created, not even the valid part of a path";
    // Names that look odd but survive a save and a load.
    for (const std::string name : {"a=b", "x {y}", "#1", "Имя ключа", "tab\tinside", "trailing\\"})
        reg.WriteInteger(name, 7);
    TReg back;
    ASSERT_TRUE(Load(back, Saved(reg)));
    EXPECT_EQ(Saved(back), Saved(reg));
    // The saved line is a=b\integ=7, so the loader must not take the first equals sign as the
    // start of the value.
    EXPECT_EQ(back.ReadInteger("a=b", 0), 7);
    // A separator at the end of a path is dropped, so the key is called trailing, whereas a
    // leading separator is refused above.
    EXPECT_EQ(back.ReadInteger("trailing", 0), 7);
}

TEST(TRegTest, EmptyValuesAndLfLineEndsSurviveALoad) {
    TReg reg;
    // An empty value still has a type: the line ends after the equals sign and loads as rvBytes of
    // size 0, not as a key without a value.
    reg.WriteBytes("B", "", 0);
    reg.WriteString("S", "");
    const std::string file = Saved(reg);
    EXPECT_EQ(file, Header + "B\\bytes=\r\nS\\str=''\r\n");
    TReg back;
    ASSERT_TRUE(Load(back, file));
    EXPECT_EQ(back.ValueType(back.FindKey("B")), rvBytes);
    EXPECT_EQ(back.ValueSize(back.FindKey("B")), 0);
    EXPECT_EQ(back.ValueType(back.FindKey("S")), rvStr);

    // A file saved by a Linux editor with LF line ends reads the same; saving writes CR LF again.
    TReg source;
    source.WriteBool("Config\\CloseConfirm", true);
    source.WriteString("Config\\Text", "a'b\r\nc");
    std::string lf = Saved(source);
    // Removes the CR of each pair until none is left. The line break inside the text value is not
    // touched, because it is saved as the codes '0D'0A.
    for (size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
    TReg fromLf;
    ASSERT_TRUE(Load(fromLf, lf));
    EXPECT_EQ(Saved(fromLf), Saved(source));
}

TEST(TRegTest, OnlyOrdinaryFilesAreReadAndNothingWaits) {
    TempDir dir;
    // Opening a FIFO for reading normally blocks until a writer appears, and /dev/zero never ends,
    // so a loader that did not check the kind of file would hang here.
    ASSERT_EQ(mkfifo((dir / "fifo.r").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.r");
    std::filesystem::create_symlink("/dev/zero", dir / "zero.r");
    for (const char* name : {"fifo.r", "folder.r", "zero.r", "missing.r"}) {
        TRegEx reg;
        reg.WriteInteger("Own", 1);
        EXPECT_FALSE(reg.LoadFromFile(dir / name)) << name;
        EXPECT_EQ(reg.ReadInteger("Own", 0), 1);
    }
}

TEST(TRegTest, SavingKeepsTheFilesModeAndLinksAndNeverFollowsAPlantedLink) {
    TempDir dir;
    TRegEx reg;
    reg.WriteInteger("Config\\N", 1);
    // The file names carry the mode in decimal, so 0600 gives mode384.r. With 0444 the file is
    // read-only, and the save must replace its content and leave it read-only.
    for (mode_t mode : {0600, 0444, 0640}) {
        const std::string file = dir / ("mode" + std::to_string(mode) + ".r");
        WriteWholeFile(file, "old");
        ASSERT_EQ(chmod(file.c_str(), mode), 0);
        ASSERT_TRUE(reg.SaveToFile(file));
        struct stat st {};
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(ReadWholeFile(file), Saved(reg));
    }
    // A link at the file's name keeps pointing at the updated file.
    std::filesystem::create_directory(dir / "real");
    WriteWholeFile(dir / "real/Garagio.r", "old");
    // A relative target is resolved from the link's own folder, so the link leads to
    // real/Garagio.r inside the temporary folder.
    std::filesystem::create_symlink("real/Garagio.r", dir / "Garagio.r");
    ASSERT_TRUE(reg.SaveToFile(dir / "Garagio.r"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "Garagio.r"));
    EXPECT_EQ(ReadWholeFile(dir / "real/Garagio.r"), Saved(reg));
    // Links planted at the names a save might use for its temporary file are left alone.
    WriteWholeFile(dir / "victim", "untouched");
    for (const char* planted : {"plain.r.tmp", "plain.r.XXXXXX", "plain.r~"})
        std::filesystem::create_symlink(dir / "victim", dir / planted);
    ASSERT_TRUE(reg.SaveToFile(dir / "plain.r"));
    EXPECT_EQ(ReadWholeFile(dir / "victim"), "untouched");
    EXPECT_EQ(ReadWholeFile(dir / "plain.r"), Saved(reg));
    // Nothing is left beside the saved files.
    size_t files = 0;
    // The iterator does not enter real, so the file there is not counted. is_regular_file follows
    // links, so without the is_symlink test the links to ordinary files would count as well.
    for (auto& entry : std::filesystem::directory_iterator(dir.Path))
        files += !entry.is_symlink() && entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 5u); // three mode files, the victim, plain.r
}

} // namespace

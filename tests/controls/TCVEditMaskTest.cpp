// The edit's input rules without an edit: masks (typing, erasing, conforming) and numbers.
#include "controls/base/TCVEditMask.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Widens byte by byte, so it suits ASCII only: a Cyrillic letter in UTF-8 would become two
// characters. Tests with Cyrillic use u"" literals instead. The cast keeps bytes above 127 from
// turning negative.
std::u16string U(const char* s) {
    std::u16string out;
    for (; *s; ++s) out += char16_t(static_cast<unsigned char>(*s));
    return out;
}

} // namespace

// Format letters become 9 and the listed separators stay. The space in the last format survives
// because it is in the list.
TEST(TCVEditMask, MasksOfDateAndTimeFormatsKeepOnlyTheirSeparators) {
    EXPECT_EQ(TCVEditMask::OfFormat(U("dd.mm.yyyy"), U(".")), U("99.99.9999"));
    EXPECT_EQ(TCVEditMask::OfFormat(U("hh:nn"), U(":")), U("99:99"));
    EXPECT_EQ(TCVEditMask::OfFormat(U("dd.mm.yyyy hh:nn"), U(".: ")), U("99.99.9999 99:99"));
}

TEST(TCVEditMask, ConformKeepsWhatEachPositionTakes) {
    // A 9 takes a digit and a # takes a letter or a digit. In 12345678 the 3 falls on the dash and
    // is dropped, 4 and 5 fill the last positions and the rest is cut, giving 12-45. A refused
    // character leaves a blank, a short text is padded, and a text with nothing filled in becomes
    // empty.
    const TCVEditMask mask(U("99-##"));
    struct Case {
        const char* text;
        const char* conformed;
    } cases[] = {
        {"12-ab", "12-ab"}, {"1x-ab", "1 -ab"},    {"12", "12-  "},    {"", ""},
        {"  -  ", ""},      {"12345678", "12-45"}, {"ab-cd", "  -cd"},
    };
    for (const Case& c : cases) EXPECT_EQ(mask.Conform(U(c.text)), U(c.conformed)) << c.text;
    // The blank form keeps its literals here, whereas Conform turns the same text into an empty
    // one.
    EXPECT_EQ(mask.EmptyText(), U("  -  "));
    EXPECT_EQ(TCVEditMask(U("99.99.9999")).Conform(u"01.02.2005"), u"01.02.2005");
    // Cyrillic letters go where "#" stands.
    EXPECT_EQ(TCVEditMask(u"##").Conform(u"Жи"), u"Жи");
}

TEST(TCVEditMask, TypingSkipsLiteralsAndRefusesWhatAPositionDoesNotTake) {
    const TCVEditMask mask(U("99.99"));
    std::u16string text;
    size_t caret = 0;
    // Typing into an empty text first lays out the blank mask, then fills position 0.
    ASSERT_TRUE(mask.Type(text, 0, 0, u'1', caret));
    EXPECT_EQ(text, U("1 .  "));
    EXPECT_EQ(caret, 1u);
    // The caret would stop at 2, but the dot stands there, so it moves on to 3.
    ASSERT_TRUE(mask.Type(text, 1, 1, u'2', caret));
    EXPECT_EQ(text, U("12.  "));
    EXPECT_EQ(caret, 3u); // over the literal
    EXPECT_FALSE(mask.Type(text, 3, 3, u'x', caret));
    EXPECT_FALSE(mask.Type(text, 2, 2, u'5', caret)); // the literal itself
    EXPECT_FALSE(mask.Type(text, 5, 5, u'5', caret)); // past the end
    EXPECT_EQ(text, U("12.  "));
    // Position 4 can be filled while 3 is still blank; there is no need to type in order.
    ASSERT_TRUE(mask.Type(text, 4, 4, u'9', caret));
    EXPECT_EQ(text, U("12. 9"));
    EXPECT_EQ(caret, 5u);
}

TEST(TCVEditMask, ErasingBlanksPositionsAndAnEmptiedTextIsEmpty) {
    // With nothing selected, backspace blanks the position before the caret and delete the one at
    // it; at the very start backspace blanks the first. Erasing 1 to 4 in 12.34 blanks the 2 and
    // the 3 but keeps the dot, giving "1 . 4".
    const TCVEditMask mask(U("99.99"));
    struct Case {
        const char* text;
        size_t start, end;
        bool backspace;
        const char* after;
        size_t caret;
    } cases[] = {
        {"12.34", 2, 2, true, "1 .34", 1},  {"12.34", 0, 0, true, " 2.34", 0}, {"12.34", 0, 0, false, " 2.34", 0},
        {"12.34", 1, 4, false, "1 . 4", 1}, {"1 .  ", 1, 1, true, "", 0},      {"", 0, 0, true, "", 0},
    };
    for (const Case& c : cases) {
        std::u16string text = U(c.text);
        // 99 lies past every text here, so a caret that Erase failed to set would show.
        size_t caret = 99;
        mask.Erase(text, c.start, c.end, c.backspace, caret);
        EXPECT_EQ(text, U(c.after)) << c.text << " " << c.start << "-" << c.end;
        EXPECT_EQ(caret, c.caret) << c.text << " " << c.start << "-" << c.end;
    }
}

TEST(TCVEditNumberInput, AcceptsDigitsOneMinusFirstAndOneSeparator) {
    // The first flag allows a minus and the second a separator, which is the third member.
    TCVEditNumberInput integer{true, false, u','};
    TCVEditNumberInput unsignedFloat{false, true, u','};
    struct Case {
        // The cases refer to the two rules above rather than copying them, so the rules must
        // outlive the table.
        const TCVEditNumberInput& rule;
        const char* text;
        size_t caret;
        char16_t c;
        bool accepted;
    } cases[] = {
        {integer, "", 0, u'5', true},           {integer, "", 0, u'-', true},
        {integer, "1", 1, u'-', false},         {integer, "-1", 0, u'-', false},
        {integer, "-1", 0, u'2', false},        {integer, "-1", 1, u'2', true},
        {integer, "1", 1, u',', false},         {integer, "1", 1, u'a', false},
        {unsignedFloat, "", 0, u'-', false},    {unsignedFloat, "1", 1, u',', true},
        {unsignedFloat, "1,5", 3, u',', false}, {unsignedFloat, "1", 1, u'.', false},
    };
    // The caret matters as well as the text: in -1 a 2 is taken after the minus but refused before
    // it. A dot is refused because the separator is a comma.
    for (const Case& c : cases)
        EXPECT_EQ(c.rule.Accepts(U(c.text), c.caret, c.c), c.accepted) << c.text << " " << char(c.c);
}

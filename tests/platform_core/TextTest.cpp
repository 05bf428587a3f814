/*
 * Checks trimming, case conversion of ASCII and Russian letters, and character counting on UTF-8
 * strings.
 */
#include "core/Text.h"

#include <gtest/gtest.h>

namespace {

TEST(TextTest, TrimsAndConvertsCase) {
    EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a "), "  a");
    EXPECT_EQ(UpperCaseAscii("DbParams=ё"), "DBPARAMS=ё");
    EXPECT_TRUE(SameTextAscii("-reginsys", "-RegInSys"));
    EXPECT_FALSE(SameTextAscii("-reginsys", "-RegInSysX"));
    EXPECT_EQ(AnsiLowerCase("ОДИН Ёж Zz"), "один ёж zz");
    EXPECT_EQ(AnsiUpperCase("абвгдеёжзийклмнопрстуфхцчшщъыьэюя"), "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ");
    // 0xff never occurs in UTF-8, and 0xd0 lacks its second byte here.
    EXPECT_EQ(AnsiUpperCase(std::string("a\xff\xd0")), std::string("A\xff\xd0")) << "stray bytes stay";
    // The word takes eight bytes but has four characters.
    EXPECT_EQ(Utf8Length("Ёлка"), 4u);
}

} // namespace

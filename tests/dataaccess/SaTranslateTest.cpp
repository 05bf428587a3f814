/*
 * Checks the conversion between the program's UTF-8 text and the engine's Cp866 bytes, in both
 * directions, and that whatever the table lacks passes through.
 */
#include "dataaccess/SaTranslate.h"

#include <gtest/gtest.h>

TEST(SaTranslate, Cp866MapsEveryCyrillicLetterBothWays) {
    const std::string upper = "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";
    const std::string lower = "абвгдежзийклмнопрстуфхцчшщъыьэюя";
    std::string expectedBytes;
    // Cp866 splits the alphabet: 0x80 to 0xAF holds 32 capitals and 16 small letters, 0xE0 to 0xEF
    // the other 16 small ones, and Ёё follow at 0xF0 and 0xF1.
    for (int b = 0x80; b <= 0xAF; ++b) expectedBytes += char(b);
    for (int b = 0xE0; b <= 0xEF; ++b) expectedBytes += char(b);
    expectedBytes += "\xF0\xF1";

    std::string engine = SaToEngineText(upper + lower + "Ёё", stCp866);
    EXPECT_EQ(engine, expectedBytes);
    EXPECT_EQ(SaFromEngineText(engine, stCp866), upper + lower + "Ёё");
}

TEST(SaTranslate, OtherTextPassesUnchanged) {
    // Latin, digits, a Ukrainian letter and the euro sign are not Cyrillic letters of the table.
    const std::string text = "Lada 2107, ї €";
    EXPECT_EQ(SaToEngineText(text, stCp866), text);
    EXPECT_EQ(SaToEngineText("Жигули", stNone), "Жигули");
    EXPECT_EQ(SaFromEngineText("\x80\x81", stNone), "\x80\x81");
    EXPECT_EQ(SaFromEngineText("abc\xB0", stCp866), "abc\xB0"); // pseudographics stay
}

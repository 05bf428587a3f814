/*
 * Spells a number by cutting it into groups of three digits and joining table words from the
 * billions down to the units. One routine serves both languages, because each has a table of the
 * same layout; gender and scale forms are looked up for English too, where the entries are equal.
 * Table words are upper case with a trailing blank, so they can be appended directly, and the case
 * is settled at the end.
 */
#include "controls/base/NumberToWords.h"

#include "core/Text.h"

namespace {

struct TWordTable {
    // Entry 0 of the digit rows is an empty string, so a zero digit adds nothing and needs no
    // test.
    const char* Units[3][10]; // by gender
    const char* Teens[10];
    const char* Tens[10];
    const char* Hundreds[10];
    const char* Scales[3][3]; // thousand, million, billion; by form
    const char* Zero;
};

const TWordTable Russian = {
    {{"", "ОДИН ", "ДВА ", "ТРИ ", "ЧЕТЫРЕ ", "ПЯТЬ ", "ШЕСТЬ ", "СЕМЬ ", "ВОСЕМЬ ", "ДЕВЯТЬ "},
     {"", "ОДНА ", "ДВЕ ", "ТРИ ", "ЧЕТЫРЕ ", "ПЯТЬ ", "ШЕСТЬ ", "СЕМЬ ", "ВОСЕМЬ ", "ДЕВЯТЬ "},
     {"", "ОДНО ", "ДВА ", "ТРИ ", "ЧЕТЫРЕ ", "ПЯТЬ ", "ШЕСТЬ ", "СЕМЬ ", "ВОСЕМЬ ", "ДЕВЯТЬ "}},
    {"", "ОДИННАДЦАТЬ ", "ДВЕНАДЦАТЬ ", "ТРИНАДЦАТЬ ", "ЧЕТЫРНАДЦАТЬ ", "ПЯТНАДЦАТЬ ", "ШЕСТНАДЦАТЬ ", "СЕМНАДЦАТЬ ",
     "ВОСЕМНАДЦАТЬ ", "ДЕВЯТНАДЦАТЬ "},
    {"", "ДЕСЯТЬ ", "ДВАДЦАТЬ ", "ТРИДЦАТЬ ", "СОРОК ", "ПЯТЬДЕСЯТ ", "ШЕСТЬДЕСЯТ ", "СЕМЬДЕСЯТ ", "ВОСЕМЬДЕСЯТ ",
     "ДЕВЯНОСТО "},
    {"", "СТО ", "ДВЕСТИ ", "ТРИСТА ", "ЧЕТЫРЕСТА ", "ПЯТЬСОТ ", "ШЕСТЬСОТ ", "СЕМЬСОТ ", "ВОСЕМЬСОТ ", "ДЕВЯТЬСОТ "},
    {{"ТЫСЯЧА ", "ТЫСЯЧИ ", "ТЫСЯЧ "},
     {"МИЛЛИОН ", "МИЛЛИОНА ", "МИЛЛИОНОВ "},
     {"МИЛЛИАРД ", "МИЛЛИАРДА ", "МИЛЛИАРДОВ "}},
    "Ноль",
};

#define EN_UNITS                                                                                                       \
    { "", "ONE ", "TWO ", "THREE ", "FOUR ", "FIVE ", "SIX ", "SEVEN ", "EIGHT ", "NINE " }
const TWordTable English = {
    {EN_UNITS, EN_UNITS, EN_UNITS},
    {"", "ELEVEN ", "TWELVE ", "THIRTEEN ", "FOURTEEN ", "FIFTEEN ", "SIXTEEN ", "SEVENTEEN ", "EIGHTEEN ",
     "NINETEEN "},
    {"", "TEN ", "TWENTY ", "THIRTY ", "FORTY ", "FIFTY ", "SIXTY ", "SEVENTY ", "EIGHTY ", "NINETY "},
    {"", "ONE HUNDRED ", "TWO HUNDRED ", "THREE HUNDRED ", "FOUR HUNDRED ", "FIVE HUNDRED ", "SIX HUNDRED ",
     "SEVEN HUNDRED ", "EIGHT HUNDRED ", "NINE HUNDRED "},
    {{"THOUSAND ", "THOUSAND ", "THOUSAND "},
     {"MILLION ", "MILLION ", "MILLION "},
     {"BILLION ", "BILLION ", "BILLION "}},
    "ZERO",
};
#undef EN_UNITS

std::string GroupWords(const TWordTable& t, int group, int gender) {
    int h = group / 100, tens = group / 10 % 10, u = group % 10;
    std::string s = t.Hundreds[h];
    // Ten itself comes from Tens: 215 takes the teens entry 5, while 210 takes the tens entry 1
    // and an empty unit.
    if (tens == 1 && u != 0) {
        s += t.Teens[u];
    } else {
        s += t.Tens[tens];
        s += t.Units[gender][u];
    }
    return s;
}

// 0: one (1), 1: a few (2-4), 2: many (0, 5-9, 11-19).
int ScaleForm(int group) {
    int lastTwo = group % 100, last = group % 10;
    // The teens must be ruled out before the last digit is looked at: 11 and 111 take form 2, but
    // 21 takes form 0.
    if (lastTwo >= 11 && lastTwo <= 19) return 2;
    if (last == 1) return 0;
    if (last >= 2 && last <= 4) return 1;
    return 2;
}

} // namespace

std::string NumberToWords(int32_t value, int gender, int language) {
    const TWordTable& t = language == 1 ? Russian : English;
    if (value == 0) return t.Zero;
    if (gender < 0 || gender > 2) gender = 0;
    // Widening comes before the negation because -2147483648 has no positive counterpart in 32
    // bits.
    long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
    // Lowest group first: 2147483648 fills them with 648, 483, 147 and 2, so four are enough.
    int groups[4];
    for (int& g : groups) {
        g = static_cast<int>(magnitude % 1000);
        magnitude /= 1000;
    }
    std::string s;
    for (int scale = 3; scale >= 1; --scale) {
        // An empty group must drop its scale word too, or 1000000 would mention thousands.
        if (groups[scale] == 0) continue;
        // The Russian word for thousand is feminine, those for million and billion are masculine,
        // whatever gender the caller asked for.
        s += GroupWords(t, groups[scale], scale == 1 ? 1 : 0);
        s += t.Scales[scale - 1][ScaleForm(groups[scale])];
    }
    s += GroupWords(t, groups[0], gender);
    s = AnsiLowerCase(s);
    // Capitalise the first letter, which may be a two-byte Cyrillic one.
    size_t len = (static_cast<unsigned char>(s[0]) & 0xE0) == 0xC0 ? 2 : 1;
    return AnsiUpperCase(s.substr(0, len)) + s.substr(len);
}

#include "dataaccess/SaTranslate.h"

namespace {

// Code page 866 byte of a Cyrillic letter, or 0 when the code point is not one of them.
unsigned char Cp866Of(char32_t cp) {
    if (cp >= 0x410 && cp <= 0x42F) return static_cast<unsigned char>(0x80 + (cp - 0x410)); // А–Я
    if (cp >= 0x430 && cp <= 0x43F) return static_cast<unsigned char>(0xA0 + (cp - 0x430)); // а–п
    if (cp >= 0x440 && cp <= 0x44F) return static_cast<unsigned char>(0xE0 + (cp - 0x440)); // р–я
    if (cp == 0x401) return 0xF0;                                                           // Ё
    if (cp == 0x451) return 0xF1;                                                           // ё
    return 0;
}

// The letter a code page 866 byte stands for, or 0.
char32_t LetterOf(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F) return 0x410 + (b - 0x80);
    if (b >= 0xA0 && b <= 0xAF) return 0x430 + (b - 0xA0);
    if (b >= 0xE0 && b <= 0xEF) return 0x440 + (b - 0xE0);
    if (b == 0xF0) return 0x401;
    if (b == 0xF1) return 0x451;
    return 0;
}

} // namespace

std::string SaToEngineText(std::string_view text, TSaTranslator translator) {
    if (translator != stCp866) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The Cyrillic letters are the two-byte sequences D0 xx and D1 xx.
        if ((c == 0xD0 || c == 0xD1) && i + 1 < text.size()) {
            unsigned char c2 = static_cast<unsigned char>(text[i + 1]);
            if ((c2 & 0xC0) == 0x80) {
                char32_t cp = (char32_t(c & 0x1F) << 6) | (c2 & 0x3F);
                if (unsigned char b = Cp866Of(cp)) {
                    out += static_cast<char>(b);
                    ++i;
                    continue;
                }
            }
        }
        out += static_cast<char>(c);
    }
    return out;
}

std::string SaFromEngineText(std::string_view bytes, TSaTranslator translator) {
    if (translator != stCp866) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        unsigned char b = static_cast<unsigned char>(ch);
        if (char32_t cp = LetterOf(b)) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += ch;
        }
    }
    return out;
}

/*
 * Copies the text byte by byte, writing two Latin letters as their Cyrillic look-alikes.
 */
#include "import/TElLetterConverter.h"

std::string ConvertLetters(std::string text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == 'p') out += "р";      // U+0440
        else if (c == 'H') out += "Н"; // U+041D
        else out += c;
    }
    return out;
}

#pragma once
// Text helpers over the program's UTF-8 strings.

#include <string>
#include <string_view>

// Without blanks and control characters (codes up to 32) at both ends, or at one end.
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);

// Case conversion of ASCII letters only.
std::string UpperCaseAscii(std::string_view text);
bool SameTextAscii(std::string_view a, std::string_view b);

// Case conversion of Latin and Cyrillic letters (Ё included); other characters stay as they are.
std::string AnsiUpperCase(std::string_view text);
std::string AnsiLowerCase(std::string_view text);

// Number of characters (code points) of a UTF-8 text.
size_t Utf8Length(std::string_view text);

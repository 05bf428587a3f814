#pragma once
// Small helpers the whole program shares. They report failures through their results.

#include "core/DateTime.h"

#include <memory>
#include <string>

inline int IMin(int a, int b) { return a < b ? a : b; }
inline int IMax(int a, int b) { return a > b ? a : b; }

// Bit number bit (0-31) of value is set.
inline bool BitIsSet(unsigned value, int bit) { return bit >= 0 && bit < 32 && ((value >> bit) & 1u) != 0; }

// The text is not empty and differs from "0".
inline bool TextIsTrue(const std::string& text) { return !text.empty() && text != "0"; }

// The text read as a date in the short date format, or the default when it is no date.
TDateTime SafeStrToDate(const std::string& text, TDateTime defaultValue);

// Frees the object and empties the reference.
template <typename T> void FreeAndClear(std::unique_ptr<T>& reference) { reference.reset(); }
template <typename T> void FreeAndClear(T*& reference) {
    delete reference;
    reference = nullptr;
}

// The text with every "&" removed.
std::string StripAmpersands(const std::string& text);

struct TVersionText {
    std::string Version; // major.minor
    std::string Build;   // the two lower parts
    unsigned Flags = 0;  // 2: pre-release
    std::string Text;    // "Version %s %s ( build %s )"
};
// The program's version, compiled in from the project version.
TVersionText GetVersionText();

// "5 марта 2005 г": day, month name in the genitive case, year.
std::string FormatLongDate(TDateTime date);

// Copies a file, creating the target's missing folders; false on any failure. A source that is
// not a readable ordinary file fails before the target is touched, and a folder standing in the
// target's place is never removed.
bool CopyFileSafe(const std::string& source, const std::string& target);

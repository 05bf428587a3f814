#pragma once
// The letter converter of the import: the old version's users typed two Latin letters where they
// meant Cyrillic ones. Every Latin "p" becomes the Cyrillic "р" and every Latin "H" the Cyrillic
// "Н"; nothing else changes.

#include <string>

std::string ConvertLetters(std::string text);

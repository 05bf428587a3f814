#pragma once
// A whole number written in words for printed documents, in Russian (language 1) or English (any
// other language). Gender 0, 1, 2 (masculine, feminine, neuter) chooses the Russian words for one
// and two in the lowest group. The magnitude is written, a sign is not. The text starts with a
// capital letter and keeps the trailing blank of its last word ("Ноль" and "ZERO" have none).

#include <cstdint>
#include <string>

std::string NumberToWords(int32_t value, int gender, int language);

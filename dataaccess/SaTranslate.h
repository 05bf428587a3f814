#pragma once
// The text translator of the statement wrapper. With stCp866 the Cyrillic letters (А–Я, а–я, Ё, ё)
// travel as code page 866 bytes on the engine side and as UTF-8 in the program; every other byte
// passes unchanged. With stNone texts pass as they are.

#include "dataaccess/SaTypes.h"

#include <string>
#include <string_view>

// Program text on its way to the engine.
std::string SaToEngineText(std::string_view text, TSaTranslator translator);
// Engine bytes on their way into the program.
std::string SaFromEngineText(std::string_view bytes, TSaTranslator translator);

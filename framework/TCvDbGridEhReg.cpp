/*
 * Joins section and name with a backslash into one value path and passes each call on to the
 * current store; while none is set, reads return the default and writes and erasures do nothing.
 */
#include "framework/TCvDbGridEhReg.h"

#include "controls/base/TReg.h"

std::string TCvDbGridEhReg::ReadString(const std::string& section, const std::string& name,
                                       const std::string& defaultValue) {
    return Reg ? Reg->ReadString(section + "\\" + name, defaultValue) : defaultValue;
}

void TCvDbGridEhReg::WriteString(const std::string& section, const std::string& name, const std::string& value) {
    if (Reg) Reg->WriteString(section + "\\" + name, value);
}

void TCvDbGridEhReg::EraseSection(const std::string& section) {
    if (Reg) Reg->DeleteKey(section, false);
}

#pragma once
// The settings store bound to its file.

#include "controls/base/TReg.h"

class TRegEx : public TReg {
public:
    explicit TRegEx(int growStep = 1) : TReg(growStep) {}

    std::string FileName;

    // An empty name means FileName. A file that cannot be opened gives false.
    bool LoadFromFile(const std::string& name = {}, bool createNew = false);
    // Saves the key's subtree (0: the whole store). The file is written beside the old one and
    // then put in its place, so a failed save leaves the old file whole.
    bool SaveToFile(const std::string& name = {}, int index = 0);
};

#pragma once
// The settings store bound to its file.

#include "controls/base/TReg.h"

class TRegEx : public TReg {
public:
    explicit TRegEx(int growStep = 1) : TReg(growStep) {}

    std::string FileName;

    // An empty name means FileName. Only an ordinary file is read (a folder, FIFO or device is
    // treated as missing); a file that cannot be opened or read gives false.
    bool LoadFromFile(const std::string& name = {}, bool createNew = false);
    // Saves the key's subtree (0: the whole store). The text goes to a new file beside the old
    // one, created for this save alone (never through a link planted there), with the old file's
    // permissions, flushed to disk and then put in the old one's place, so a failed save leaves
    // the old file whole. When the name is a symbolic link, the file it points to is replaced
    // and the link stays.
    bool SaveToFile(const std::string& name = {}, int index = 0);
};

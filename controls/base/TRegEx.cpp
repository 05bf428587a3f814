#include "controls/base/TRegEx.h"

#include <cstdio>
#include <fstream>

bool TRegEx::LoadFromFile(const std::string& name, bool createNew) {
    std::ifstream file(name.empty() ? FileName : name, std::ios::binary);
    if (!file) return false;
    return LoadFromStream(file, createNew);
}

bool TRegEx::SaveToFile(const std::string& name, int index) {
    const std::string target = name.empty() ? FileName : name;
    if (target.empty()) return false;
    const std::string temporary = target + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) return false;
        if (!SaveToStream(index, file, false) || !file.flush()) {
            file.close();
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

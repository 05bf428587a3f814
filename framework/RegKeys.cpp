/*
 * Builds key paths for the settings store and lists the names below a path.
 */
#include "framework/RegKeys.h"

#include "controls/base/TReg.h"

#include <cstdio>

std::string RegIndexName(int index) {
    char buf[16];
    // The cast prints -1 as FFFFFFFF, and eight digits with the terminator fit in 16 bytes.
    std::snprintf(buf, sizeof buf, "%08X", unsigned(index));
    return buf;
}

std::string RegJoin(const std::string& key, const std::string& name) { return key.empty() ? name : key + "\\" + name; }

std::vector<std::string> RegChildNames(TReg& store, const std::string& path) {
    std::vector<std::string> names;
    const int key = store.FindKey(path);
    if (key == 0) return names;
    int cursor = store.OpenChildEnum(key);
    int child = 0;
    while (store.NextChild(cursor, child)) names.push_back(store.GetKeyName(child));
    return names;
}

/*
 * Looks up one value by scanning an ini file line by line on each call, keeping nothing between
 * calls. Read tries the user's file first and goes on to the machine's only when that gives no
 * value, so a present but empty user value still wins.
 */
#include "TRegistryIni.h"

#include "core/Text.h"

#include <cstdlib>
#include <fstream>

std::optional<std::string> TRegistryIni::Value(const std::string& keyPath, const std::string& valueName) const {
    std::ifstream in(Path_);
    if (!in) return std::nullopt;
    std::string line;
    bool inKey = false;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            // Each header line sets the flag anew: a different or unclosed header ends the
            // section, and a later section with the same key is searched as well.
            inKey = line.back() == ']' && SameTextAscii(Trim(line.substr(1, line.size() - 2)), keyPath);
            continue;
        }
        if (!inKey) continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos || !SameTextAscii(Trim(line.substr(0, eq)), valueName)) continue;
        std::string value = Trim(line.substr(eq + 1));
        // Quotes come off after trimming, so blanks inside them survive; the size check leaves a
        // lone quote as it is.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        return value;
    }
    return std::nullopt;
}

std::string TRegistryIni::UserFile() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (config && *config) {
        folder = config;
    } else {
        const char* home = std::getenv("HOME");
        // With no home folder the path is empty, and Read then skips the user's file.
        if (!home || !*home) return {};
        folder = std::string(home) + "/.config";
    }
    return folder + "/Garagio/registry.ini";
}

std::string TRegistryIni::MachineFile() {
    const char* path = std::getenv("GARAGIO_MACHINE_REGISTRY");
    return path ? std::string(path) : std::string("/etc/Garagio/registry.ini");
}

std::optional<std::string> TRegistryIni::Read(const std::string& keyPath, const std::string& valueName) {
    const std::string user = UserFile();
    if (!user.empty()) {
        if (auto value = TRegistryIni(user).Value(keyPath, valueName)) return value;
    }
    return TRegistryIni(MachineFile()).Value(keyPath, valueName);
}

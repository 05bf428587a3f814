// The stand-in for the system registry: an ini file whose sections are key paths (with their
// backslashes, compared without regard to case, as registry keys are) and whose entries are
// value names. The gateway reads one value from it, the engine's install location.
#pragma once

#include <optional>
#include <string>

class TRegistryIni {
public:
    explicit TRegistryIni(std::string path) : Path_(std::move(path)) {}

    // The value's text; none when the file, the key or the value is absent.
    std::optional<std::string> Value(const std::string& keyPath, const std::string& valueName) const;

    // The current user's file: ${XDG_CONFIG_HOME:-~/.config}/Garagio/registry.ini.
    static std::string UserFile();
    // The machine's file: /etc/Garagio/registry.ini, or GARAGIO_MACHINE_REGISTRY when set.
    static std::string MachineFile();

    // The user's value, or the machine's when the user's file lacks the key or the value.
    static std::optional<std::string> Read(const std::string& keyPath, const std::string& valueName);

private:
    std::string Path_;
};

#pragma once
// The platform's ini-file interface, as the grids save and restore their column layouts through it:
// values by section and name, and the erasing of a section. Implementations decide where the
// values live (TCvDbGridEhReg puts them into the settings store).

#include <string>
#include <vector>

class TCustomIniFile {
public:
    virtual ~TCustomIniFile() = default;

    virtual std::string ReadString(const std::string& section, const std::string& name,
                                   const std::string& defaultValue) = 0;
    virtual void WriteString(const std::string& section, const std::string& name, const std::string& value) = 0;
    virtual void EraseSection(const std::string& section) = 0;
    virtual void ReadSection(const std::string& section, std::vector<std::string>& names) = 0;
    virtual void ReadSections(std::vector<std::string>& sections) = 0;
    virtual void ReadSectionValues(const std::string& section, std::vector<std::string>& values) = 0;
    virtual void DeleteKey(const std::string& section, const std::string& name) = 0;
    virtual void UpdateFile() = 0;
};

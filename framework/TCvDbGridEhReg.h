#pragma once
// The grid panel's adapter between the grid's column layout and the settings store: a section is a
// key path of the store, a value name the last part of a value's path ("section\name"). The panel
// hands it the store before each save or restore; it never owns the store. Listing sections and
// values and deleting single values are not needed by the grid and do nothing.

#include "framework/TCustomIniFile.h"

class TReg;

class TCvDbGridEhReg : public TCustomIniFile {
public:
    TReg* Store() const { return Reg; }
    void SetStore(TReg* store) { Reg = store; }

    std::string ReadString(const std::string& section, const std::string& name,
                           const std::string& defaultValue) override;
    void WriteString(const std::string& section, const std::string& name, const std::string& value) override;
    // Deletes the section's key with everything below it.
    void EraseSection(const std::string& section) override;
    void ReadSection(const std::string&, std::vector<std::string>&) override {}
    void ReadSections(std::vector<std::string>&) override {}
    void ReadSectionValues(const std::string&, std::vector<std::string>&) override {}
    void DeleteKey(const std::string&, const std::string&) override {}
    void UpdateFile() override {}

private:
    TReg* Reg = nullptr;
};

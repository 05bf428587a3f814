#pragma once
// The field records (TFieldProp) of a record controller, or of a reference book, which keeps them
// without a controller until it hands them to one.

#include "framework/TFieldProp.h"

#include <memory>
#include <string>
#include <vector>

class TCVDSCenter;
class TDataSet;
class TField;

class TFieldProps {
public:
    explicit TFieldProps(TCVDSCenter* center = nullptr) : Owner(center) {}
    ~TFieldProps();
    TFieldProps(const TFieldProps&) = delete;
    TFieldProps& operator=(const TFieldProps&) = delete;

    TCVDSCenter* Center() const { return Owner; }
    // The controller's dataset, or none.
    TDataSet* DataSet() const;

    // The record of that field name, created and appended when missing.
    TFieldProp* AddProp(const std::string& fieldName);
    // Case-insensitive; none when missing.
    TFieldProp* FindProp(const std::string& fieldName) const;
    // The record bound to the field (same field number), or none.
    TFieldProp* PropOfField(const TField* field) const;
    int Count() const { return int(Props.size()); }
    // None outside the range.
    TFieldProp* Item(int index) const;

    // Frees every record; with the controller's dataset active, also takes the get-text and
    // set-text handlers off its fields.
    void Clear();
    // Clears, then copies every record of the source by name (flags, value map, pick list, null
    // substitute, width, caption).
    void Assign(const TFieldProps& source);
    // Applies every record; repaints the dataset's controls when a value map was installed.
    void Apply();
    // Disables and enables the dataset's controls so that they show the fields anew.
    void RefreshControls();

private:
    TCVDSCenter* Owner;
    std::vector<std::unique_ptr<TFieldProp>> Props;
};

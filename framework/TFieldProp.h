#pragma once
// How a record controller presents one field: caption, width, flags (TFieldPropFlag), pick list,
// value map and null substitute. The record names its field by FieldName (case-insensitive), or by
// position when FieldName is a whole number 1..field count. It is bound to the field (FieldNo) each
// time the controller's dataset opens; until then it only waits.
//
// A value map shows other texts than the stored values: its first half holds the stored values,
// its second half the texts shown, pairwise (entry i belongs to entry count/2 + i). Applying the
// record installs it as the field's get-text and set-text handler; a stored value without an entry
// shows the first text, a typed text without an entry stores the first value. The handlers outlive
// neither the record's meaning nor the record: once the record is gone or its fpValueMap is off,
// they show and store the plain values.

#include "framework/CenterTypes.h"

#include <memory>
#include <string>
#include <vector>

class TDataSet;
class TField;
class TFieldProps;

class TFieldProp {
public:
    explicit TFieldProp(TFieldProps* owner = nullptr);
    ~TFieldProp();
    TFieldProp(const TFieldProp&) = delete;
    TFieldProp& operator=(const TFieldProp&) = delete;

    TFieldProps* Owner() const { return PropsOwner; }

    TFieldPropFlags Flags() const { return FlagBits; }
    bool HasFlag(TFieldPropFlag flag) const { return (FlagBits & flag) != 0; }
    // When different: stores the flags, creates or frees PickList and ValueMap to match fpPickList
    // and fpValueMap, applies the record and repaints the dataset's controls when that installed a
    // value map.
    void SetFlags(TFieldPropFlags flags);

    // Exist exactly while fpPickList / fpValueMap are set.
    std::vector<std::string>* PickList() const { return Picks.get(); }
    std::vector<std::string>* ValueMap() const { return Map.get(); }

    std::string NullSubst;
    std::string FieldName;
    std::string Caption;
    int Width = 0;
    // Number of the bound field (TField::FieldNo); 0 while unbound.
    int FieldNo = 0;

    // The field this record names in the dataset, or none.
    TField* FindIn(const TDataSet& dataSet) const;
    // Binds the record to its field of the controller's active dataset and gives the field the
    // caption, width, required, read-only and visibility; installs the value map. Returns whether
    // value-map handlers were installed. Nothing without an active dataset.
    bool Apply();

    // The value map in both directions (the record's case rule; see above).
    std::string StoredToText(const std::string& stored) const;
    std::string TextToStored(const std::string& text) const { return TextToStoredAs(text, HasFlag(fpCaseSensitive)); }
    std::string TextToStoredAs(const std::string& text, bool caseSensitive) const;

private:
    TFieldProps* PropsOwner;
    TFieldPropFlags FlagBits = 0;
    std::unique_ptr<std::vector<std::string>> Picks;
    std::unique_ptr<std::vector<std::string>> Map;
    // Seen by the installed handlers; emptied when the record goes.
    std::shared_ptr<const TFieldProp*> Self;
};

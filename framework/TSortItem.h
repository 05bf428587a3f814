#pragma once
// A sort order: a named list of field names, each ascending or descending. The record controller
// keeps the current order (without a name) and the user's favourites (TSortItems); the order
// dialog edits them. A name occurs at most once, compared case-insensitively.
//
// Stored under a key as key\Name (the favourite's name) and, per field j, key\<j as 8 hex
// digits>\Name and \Desc. Loading reads every child key as a field, so the Name entry itself comes
// back as a field with an empty name: applying an order skips it and describing removes it.

#include <string>
#include <vector>

class TDataSet;
class TReg;

class TSortItem {
public:
    std::string Name;

    void Clear() { Fields.clear(); }
    // Name and fields.
    void Assign(const TSortItem& other);
    // False when the name is already present.
    bool AddField(const std::string& fieldName, bool descending);
    int IndexOf(const std::string& fieldName) const;
    int Count() const { return int(Fields.size()); }
    // Empty / false outside the range.
    std::string FieldAt(int index) const;
    bool IsDesc(int index) const;
    void SetDesc(int index, bool descending);
    void Delete(int index);

    // The fields' display names joined by ", ", each descending one followed by " (убыв)"; empty
    // without an active dataset. Fields the dataset does not have are removed from the item.
    std::string Describe(const TDataSet* dataSet);

    void Save(TReg& store, const std::string& key) const;
    void Load(TReg& store, const std::string& key);

private:
    struct TEntry {
        std::string FieldName;
        bool Descending = false;
    };
    std::vector<TEntry> Fields;
};

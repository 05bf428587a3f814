/*
 * Edits, describes and stores one sort order, kept as an ordered list of field names with
 * directions. AddField refuses a name that IndexOf already finds, and Load adds through it, so
 * stored duplicates collapse to the first one. Describe also changes the list, removing entries
 * the dataset cannot resolve. Save does not empty its key first; for favourites TOwnedList::Save
 * has done that, so no fields of a longer, older order remain.
 */
#include "framework/TSortItem.h"

#include "framework/RegKeys.h"

#include "controls/base/TReg.h"
#include "core/Text.h"
#include "db/TDataSet.h"

void TSortItem::Assign(const TSortItem& other) {
    Name = other.Name;
    Fields = other.Fields;
}

bool TSortItem::AddField(const std::string& fieldName, bool descending) {
    if (IndexOf(fieldName) >= 0) return false;
    Fields.push_back({fieldName, descending});
    return true;
}

int TSortItem::IndexOf(const std::string& fieldName) const {
    for (int i = 0; i < Count(); ++i)
        if (AnsiUpperCase(Fields[size_t(i)].FieldName) == AnsiUpperCase(fieldName)) return i;
    return -1;
}

std::string TSortItem::FieldAt(int index) const {
    return index >= 0 && index < Count() ? Fields[size_t(index)].FieldName : std::string();
}

bool TSortItem::IsDesc(int index) const { return index >= 0 && index < Count() && Fields[size_t(index)].Descending; }

void TSortItem::SetDesc(int index, bool descending) {
    if (index >= 0 && index < Count()) Fields[size_t(index)].Descending = descending;
}

void TSortItem::Delete(int index) {
    if (index >= 0 && index < Count()) Fields.erase(Fields.begin() + index);
}

std::string TSortItem::Describe(const TDataSet* dataSet) {
    // Returning here also keeps the fields: the loop below would remove those it cannot find.
    if (!dataSet || !dataSet->Active()) return {};
    std::string text;
    for (size_t i = 0; i < Fields.size();) {
        const TField* field = Fields[i].FieldName.empty() ? nullptr : dataSet->FindField(Fields[i].FieldName);
        if (!field) {
            // The next entry slides into slot i, so i must not advance. With A, X and B
            // (descending), X unknown to the dataset and display names equal to field names, the
            // text is "A, B (убыв)" and two entries remain.
            Fields.erase(Fields.begin() + long(i));
            continue;
        }
        if (!text.empty()) text += ", ";
        text += field->DisplayName();
        if (Fields[i].Descending) text += " (убыв)";
        ++i;
    }
    return text;
}

void TSortItem::Save(TReg& store, const std::string& key) const {
    store.WriteString(RegJoin(key, "Name"), Name);
    for (int j = 0; j < Count(); ++j) {
        const std::string fieldKey = RegJoin(key, RegIndexName(j));
        store.WriteString(RegJoin(fieldKey, "Name"), Fields[size_t(j)].FieldName);
        store.WriteBool(RegJoin(fieldKey, "Desc"), Fields[size_t(j)].Descending);
    }
}

void TSortItem::Load(TReg& store, const std::string& key) {
    Clear();
    // A missing key leaves no fields but keeps the old Name.
    if (store.FindKey(key) == 0) return;
    Name = store.ReadString(RegJoin(key, "Name"), std::string());
    for (const std::string& child : RegChildNames(store, key)) {
        const std::string fieldKey = RegJoin(key, child);
        const bool descending = store.ReadBool(RegJoin(fieldKey, "Desc"), false);
        AddField(store.ReadString(RegJoin(fieldKey, "Name"), std::string()), descending);
    }
}

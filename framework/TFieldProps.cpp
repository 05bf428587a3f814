/*
 * Keeps the field records in the order they were added and finds them by a linear search, by name
 * or by bound field number. Apply binds the records to the controller's dataset and repaints at
 * most once for all of them. Without a controller there is no dataset: records can still be added,
 * copied and cleared, but applying them binds nothing.
 */
#include "framework/TFieldProps.h"

#include "framework/TCVDSCenter.h"

#include "core/Text.h"
#include "db/TDataSet.h"

// Handlers left on the fields are not removed here; they fall back to plain values once their
// records are gone.
TFieldProps::~TFieldProps() { Props.clear(); }

TDataSet* TFieldProps::DataSet() const { return Owner ? Owner->DataSet() : nullptr; }

TFieldProp* TFieldProps::AddProp(const std::string& fieldName) {
    if (TFieldProp* prop = FindProp(fieldName)) return prop;
    Props.push_back(std::make_unique<TFieldProp>(this));
    Props.back()->FieldName = fieldName;
    return Props.back().get();
}

TFieldProp* TFieldProps::FindProp(const std::string& fieldName) const {
    const std::string wanted = AnsiUpperCase(fieldName);
    for (const auto& prop : Props)
        if (AnsiUpperCase(prop->FieldName) == wanted) return prop.get();
    return nullptr;
}

TFieldProp* TFieldProps::PropOfField(const TField* field) const {
    if (!field) return nullptr;
    // Field numbers identify a field only within one dataset, so a field of another dataset is
    // turned away before numbers are compared. Number 0 marks an unbound record and never matches.
    if (const TDataSet* own = DataSet(); own && &field->DataSet() != own) return nullptr;
    for (const auto& prop : Props)
        if (prop->FieldNo != 0 && prop->FieldNo == field->FieldNo()) return prop.get();
    return nullptr;
}

TFieldProp* TFieldProps::Item(int index) const {
    return index >= 0 && index < Count() ? Props[size_t(index)].get() : nullptr;
}

void TFieldProps::Clear() {
    // The handlers are taken off every field of the dataset, including any that no record here
    // installed.
    if (TDataSet* dataSet = DataSet(); dataSet && dataSet->Active()) {
        for (int i = 0; i < dataSet->FieldCount(); ++i) {
            dataSet->Fields(i).OnGetText = nullptr;
            dataSet->Fields(i).OnSetText = nullptr;
        }
    }
    Props.clear();
}

void TFieldProps::Assign(const TFieldProps& source) {
    // Clear would otherwise empty the source before it is copied.
    if (&source == this) return;
    Clear();
    for (const auto& from : source.Props) {
        TFieldProp* prop = AddProp(from->FieldName);
        // The flags go first because SetFlags creates the map and the pick list that the next two
        // lines fill. The entries are copied, so the two sets share no lists.
        prop->SetFlags(from->Flags());
        if (from->ValueMap() && prop->ValueMap()) *prop->ValueMap() = *from->ValueMap();
        if (from->PickList() && prop->PickList()) *prop->PickList() = *from->PickList();
        prop->NullSubst = from->NullSubst;
        prop->Width = from->Width;
        prop->Caption = from->Caption;
    }
}

void TFieldProps::Apply() {
    bool installed = false;
    // The |= does not short-circuit, so each record is applied even after one has installed a map.
    for (const auto& prop : Props) installed |= prop->Apply();
    if (installed) RefreshControls();
}

void TFieldProps::RefreshControls() {
    if (TDataSet* dataSet = DataSet(); dataSet && dataSet->Active()) {
        dataSet->DisableControls();
        dataSet->EnableControls();
    }
}

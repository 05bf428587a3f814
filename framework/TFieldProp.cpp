/*
 * Ties a field record to a live dataset field and translates values through the record's map.
 * Changing the flags first creates or drops the lists, then applies the record; applying finds the
 * field, notes its number, installs the map handlers and sets the field's properties. The handlers
 * reach the record through a shared cell which the destructor empties, so they may stay on a field
 * after the record is gone.
 */
#include "framework/TFieldProp.h"

#include "framework/TFieldProps.h"

#include "core/Number.h"
#include "core/Text.h"
#include "db/TDataSet.h"

namespace {

bool SameValue(const std::string& a, const std::string& b, bool caseSensitive) {
    return caseSensitive ? a == b : AnsiUpperCase(a) == AnsiUpperCase(b);
}

} // namespace

TFieldProp::TFieldProp(TFieldProps* owner) : PropsOwner(owner), Self(std::make_shared<const TFieldProp*>(this)) {}

TFieldProp::~TFieldProp() { *Self = nullptr; }

void TFieldProp::SetFlags(TFieldPropFlags flags) {
    if (flags == FlagBits) return;
    FlagBits = flags;
    // A list whose flag stays set keeps its entries. Turning the flag off frees them, so turning
    // it on again starts with an empty list.
    if (HasFlag(fpPickList) && !Picks) Picks = std::make_unique<std::vector<std::string>>();
    if (!HasFlag(fpPickList)) Picks.reset();
    if (HasFlag(fpValueMap) && !Map) Map = std::make_unique<std::vector<std::string>>();
    if (!HasFlag(fpValueMap)) Map.reset();
    if (Apply() && PropsOwner) PropsOwner->RefreshControls();
}

TField* TFieldProp::FindIn(const TDataSet& dataSet) const {
    int32_t position = 0;
    // A position wins over a name: "3" means Fields(2). The Trim comparison keeps " 3" from
    // counting as a position, and a number beyond the field count, such as "12" among five fields,
    // is still looked up as a name.
    if (TryStrToInt(FieldName, position) && Trim(FieldName) == FieldName && position >= 1 &&
        position <= dataSet.FieldCount())
        return &dataSet.Fields(position - 1);
    for (int i = 0; i < dataSet.FieldCount(); ++i)
        if (AnsiUpperCase(dataSet.Fields(i).FieldName()) == AnsiUpperCase(FieldName)) return &dataSet.Fields(i);
    return nullptr;
}

bool TFieldProp::Apply() {
    TDataSet* dataSet = PropsOwner ? PropsOwner->DataSet() : nullptr;
    if (!dataSet || !dataSet->Active()) return false;
    TField* field = FindIn(*dataSet);
    if (!field) {
        FieldNo = 0;
        return false;
    }
    FieldNo = field->FieldNo();
    bool installed = false;
    if (HasFlag(fpValueMap)) {
        // The handler holds only a weak pointer and reads flag and map at each call, so later
        // edits of the map take effect without applying the record again.
        std::weak_ptr<const TFieldProp*> self = Self;
        field->OnGetText = [self](TField& sender, std::string& text, bool) {
            auto prop = self.lock();
            text = prop && *prop && (*prop)->HasFlag(fpValueMap) ? (*prop)->StoredToText(sender.AsString())
                                                                 : sender.AsString();
        };
        field->OnSetText = [self](TField& sender, const std::string& text) {
            auto prop = self.lock();
            sender.SetAsString(prop && *prop && (*prop)->HasFlag(fpValueMap) ? (*prop)->TextToStored(text) : text);
        };
        installed = true;
    }
    field->SetDisplayLabel(Caption);
    // A width of 0 leaves the field's own display width alone.
    if (Width > 0) field->SetDisplayWidth(Width);
    field->SetRequired(HasFlag(fpRequired));
    field->SetReadOnly(HasFlag(fpReadOnly) || HasFlag(fpNoTyping));
    // fpUserHidden counts only together with fpUserHideable; the other two flags hide the field on
    // their own.
    field->SetVisible(!HasFlag(fpHidden) && !HasFlag(fpGridHidden) &&
                      !(HasFlag(fpUserHideable) && HasFlag(fpUserHidden)));
    return installed;
}

// With the map {"0", "1", "No", "Yes"} half is 2: "1" matches entry 1 and gives entry 3, "Yes",
// while an unknown "7" gives entry 2, "No". The first match wins, the last entry of an odd count
// is not used, and a map of fewer than two entries returns the value unchanged.
std::string TFieldProp::StoredToText(const std::string& stored) const {
    if (!Map || Map->size() < 2) return stored;
    const size_t half = Map->size() / 2;
    for (size_t i = 0; i < half; ++i)
        if (SameValue(stored, (*Map)[i], HasFlag(fpCaseSensitive))) return (*Map)[half + i];
    return (*Map)[half];
}

std::string TFieldProp::TextToStoredAs(const std::string& text, bool caseSensitive) const {
    if (!Map || Map->size() < 2) return text;
    const size_t half = Map->size() / 2;
    for (size_t i = 0; i < half; ++i)
        if (SameValue(text, (*Map)[half + i], caseSensitive)) return (*Map)[i];
    return (*Map)[0];
}

// TCVDSCenter: ordering, finding and filtering - the current order, find and filter, the saved
// ones, the order dialog and the shared find and filter dialog, and their translation into the
// TSaDs's order text, searches and filter tree.
//
// The texts a user searches for in the field menu and the toolbar's quick filter are found as they
// are: "%" and "_" in them are no wildcards. Masks go to the dataset with "\" as their escape
// character, and those texts are put into their masks escaped.
#include "framework/TCVDSCenter.h"

#include "framework/TCVCenterShared.h"
#include "framework/TCVDBFilterWCl.h"
#include "framework/TCVDBOrderWCl.h"
#include "framework/TCVDialogHost.h"

#include "controls/WindowHelpers.h"
#include "core/Number.h"
#include "core/Text.h"
#include "dataaccess/TSaDs.h"
#include "dataaccess/TSaFlt.h"

#include <QDialog>

namespace {

// The filter-tree condition kind of a condition item's kind.
int FltCondKind(uint8_t kind) {
    // The result is the numeric condition kind that TSaFlt::AddCond takes, and the two numberings
    // differ, so a new item kind needs its own case here. Anything unlisted, fiEqual included,
    // becomes 0. Node items never get this far from BuildFlt, which handles them before it asks
    // for a kind.
    switch (kind) {
    case fiNotEqual: return 5;
    case fiLess: return 1;
    case fiLessEqual: return 2;
    case fiGreater: return 3;
    case fiGreaterEqual: return 4;
    case fiMask: return 6;
    case fiExpression: return 7;
    default: return 0;
    }
}

// The text with the mask characters "%", "_" and the escape character itself escaped.
std::string LiteralMask(const std::string& text) {
    // The escape character has to be escaped as well, or a backslash in the text would swallow the
    // character after it. For example, 50%_a becomes 50\%\_a. Callers add their own unescaped "%"
    // around the result, and BuildFlt sets the matching LikeEscape on the condition.
    std::string out;
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// Runs the shared find and filter dialog with the fields that carry `allowed`; on OK the dialog's
// result is in `current`.
bool RunFilterDialog(TCVDSCenter& center, TSaDs& ds, QWidget* control, TFieldPropFlags allowed, const char* caption,
                     TFilters& saved, TFilter& current) {
    // Host and dialog are shared by all controllers and by both find and filter, so caption, field
    // list and contents are set again on each run.
    TCVDialogHost& host = TCVCenterShared::FilterHost();
    TCVDBFilterWCl& dialog = TCVCenterShared::FilterDialog();
    host.Window()->setWindowTitle(caption);
    dialog.ClearFields();
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const TField& field = ds.Fields(i);
        // A field without a bound record has flags 0 and is therefore not offered.
        if (center.FieldFlags(&field) & allowed) dialog.AddField(field.DisplayName(), field.FieldName());
    }
    dialog.FieldsFilled();
    dialog.Setup(&center, &ds, saved, current);
    const bool ok = host.Run(control);
    // The result has to be fetched before Release. After a cancel GetResult is not called, but
    // Release still runs.
    if (ok) dialog.GetResult(current);
    dialog.Release();
    return ok;
}

} // namespace

// --- Ordering ---

bool TCVDSCenter::OrderDlg(QWidget* control) {
    TSaDs* ds = SaDs();
    if (!HasOpt(dsoOrderDlg) || !ds || !ds->Active()) return false;
    TCVDialogHost& host = TCVCenterShared::OrderHost();
    TCVDBOrderWCl& dialog = TCVCenterShared::OrderDialog();
    dialog.ClearAvailable();
    for (int i = 0; i < ds->FieldCount(); ++i) {
        const TField& field = ds->Fields(i);
        if (FieldFlags(&field) & fpCanOrder) dialog.AddAvailable(field.DisplayName(), field.FieldName());
    }
    dialog.Setup(ds, CurSort, SavedSorts);
    // Unlike FindDlg and FilterDlg, which return true once the dialog was shown, a cancelled order
    // dialog returns false. The current order is then not applied again.
    if (!host.Run(control)) return false;
    dialog.GetResult(CurSort);
    ApplyOrder();
    return true;
}

bool TCVDSCenter::FindDlg(QWidget* control) {
    TSaDs* ds = SaDs();
    if (!HasOpt(dsoFindDlg) || !ds || !ds->Active() || !ds->CanExLocate()) return false;
    if (RunFilterDialog(*this, *ds, control, fpCanFind, "Параметры поиска", SavedFinds, CurFind)) {
        // A search from the dialog starts afresh: the field, value and mode left by FindByField,
        // FindNext or FindPrev are dropped, so DoFind runs with mode 0 and the conditions of
        // CurFind alone.
        FindField.clear();
        FindValue = TVariant();
        FindMode = 0;
        DoFind();
    }
    return true;
}

bool TCVDSCenter::FilterDlg(QWidget* control) {
    TSaDs* ds = SaDs();
    if (!HasOpt(dsoFilterDlg) || !ds || !ds->Active()) return false;
    if (RunFilterDialog(*this, *ds, control, fpCanFilter, "Параметры фильтрации", SavedFilters, CurFilter))
        ApplyFilter();
    return true;
}

std::string TCVDSCenter::OrderText() const {
    const TDataSet* ds = DataSet();
    // With an active dataset the names are checked against its fields and the records are found
    // through the field binding. Otherwise the names are taken as stored and the records are
    // looked up by name.
    const bool active = ds && ds->Active();
    std::string text;
    for (int i = 0; i < CurSort.Count(); ++i) {
        const std::string name = CurSort.FieldAt(i);
        if (Trim(name).empty()) continue;
        std::string item = name;
        const TFieldProp* prop = nullptr;
        if (active) {
            const TField* field = ds->FindField(name);
            // The entry is only left out of the text. It stays in CurSort and counts again once a
            // dataset has the field.
            if (!field) continue;
            item = field->FieldName();
            prop = Props.PropOfField(field);
        } else {
            prop = Props.FindProp(name);
        }
        if (CurSort.IsDesc(i)) item += " DESC";
        if (prop && prop->HasFlag(fpNullSubst)) item += " " + prop->NullSubst;
        // The comma is added only after a first accepted entry, so skipped ones leave no stray
        // separators. Ascending A followed by descending B with the null substitute 0 gives "A,B
        // DESC 0".
        text += (text.empty() ? "" : ",") + item;
    }
    return text;
}

void TCVDSCenter::ApplyOrder() {
    TSaDs* ds = SaDs();
    // The dataset need not be open here, so an order can be set before opening; OrderText copes
    // with both states.
    if (!ds) return;
    ds->SetTblOrder(OrderText());
    FireEvent(ceFilterChanged);
}

void TCVDSCenter::SortByField(const std::string& fieldName, bool descending) {
    CurSort.Clear();
    CurSort.AddField(fieldName, descending);
    ApplyOrder();
}

void TCVDSCenter::SelectSort(int index) {
    TDataSet* ds = DataSet();
    const TSortItem* saved = SavedSorts.Item(index);
    if (!ds || !ds->Active() || !saved) return;
    // The saved order is copied into the current one, so later changes to CurSort do not touch the
    // favourite.
    CurSort.Assign(*saved);
    ApplyOrder();
}

void TCVDSCenter::ClearOrder() {
    CurSort.Clear();
    ApplyOrder();
}

std::string TCVDSCenter::SortName(int index) const {
    const TSortItem* item = SavedSorts.Item(index);
    return item ? item->Name : std::string();
}

int TCVDSCenter::SortMarker(const TField* field) const {
    if (!field) return 0;
    // The answer comes from CurSort, not from the dataset's order text. A field in the list
    // ascending gives 1, descending gives 2.
    const int index = CurSort.IndexOf(field->FieldName());
    if (index < 0) return 0;
    return CurSort.IsDesc(index) ? 2 : 1;
}

// --- Filtering ---

void TCVDSCenter::ApplyFilter() {
    TSaDs* ds = SaDs();
    if (!ds || !ds->Active()) return;
    // The dataset's own tree is rebuilt in place. BuildFlt empties it first, so an empty CurFilter
    // removes the old conditions, and the refresh must come afterwards to use the new tree.
    BuildFlt(CurFilter, ds->Filter());
    ds->Refresh();
    FireEvent(ceFilterChanged);
}

void TCVDSCenter::DelFilter() {
    // The current filter is dropped even without an active dataset. The refresh is spared when the
    // tree held nothing, but listeners are told either way.
    CurFilter.Clear();
    TSaDs* ds = SaDs();
    if (!ds || !ds->Active()) return;
    if (!ds->Filter().IsEmpty()) {
        ds->Filter().Clear();
        ds->Refresh();
    }
    FireEvent(ceFilterChanged);
}

void TCVDSCenter::FilterByField(const TField* field, const std::string& text, unsigned mode) {
    if (!field || !ActiveSaDs()) return;
    CurFilter.Clear();
    // Bit 2 (contains) wins over bit 1 (starts with), so mode 3 also searches inside the text.
    // With mode 2, 50% becomes the mask %50\%%. An empty text falls through to equality, which
    // BuildFlt turns into a test for empty values rather than a mask that matches everything.
    if ((mode & 2) && !text.empty())
        CurFilter.AddCond(fiMask, "%" + LiteralMask(text) + "%", nullptr, field->FieldName());
    else if ((mode & 1) && !text.empty())
        CurFilter.AddCond(fiMask, LiteralMask(text) + "%", nullptr, field->FieldName());
    else CurFilter.AddCond(fiEqual, text, nullptr, field->FieldName());
    ApplyFilter();
}

void TCVDSCenter::SelectFilter(int index) {
    TDataSet* ds = DataSet();
    const TFilter* saved = SavedFilters.Item(index);
    if (!ds || !ds->Active() || !saved) return;
    CurFilter.Assign(*saved);
    ApplyFilter();
}

bool TCVDSCenter::IsFiltered() const {
    TSaDs* ds = SaDs();
    // This looks at the dataset's tree, not at CurFilter, so a filter that is chosen but not yet
    // applied does not count.
    return ds && !ds->Filter().IsEmpty();
}

std::string TCVDSCenter::FilterName(int index) const {
    const TFilter* item = SavedFilters.Item(index);
    return item ? item->Name : std::string();
}

// --- Finding ---

void TCVDSCenter::DoFind() {
    TSaDs* ds = SaDs();
    if (!ds || !ds->Active() || !ds->CanExLocate()) return;
    std::unique_ptr<TSaFlt> tree;
    // Without conditions the tree stays null, and ExLocate gets only the mode, field and value.
    if (CurFind.Count() > 0) {
        tree = std::make_unique<TSaFlt>();
        BuildFlt(CurFind, *tree);
        // Nothing of the find could be used (its errors are shown): no search.
        if (tree->IsEmpty()) {
            FireEvent(ceFindChanged);
            return;
        }
    }
    if (!ds->ExLocate(FindMode, FindField, tree.get(), {FindValue}))
        ShowMessageBox("Запись не найдена", "Информация", MB_OK | MB_ICONINFORMATION);
    // The search tree is released before listeners are told, so it is no longer around while their
    // handlers run.
    tree.reset();
    FireEvent(ceFindChanged);
}

void TCVDSCenter::FindNext() {
    // Only the two low bits, which hold the match mode, survive; the direction and start bits are
    // replaced. After FindByField with mode 2 the value is 0x12, FindNext makes it 10, and a
    // following FindPrev makes it 6.
    FindMode = uint8_t((FindMode & 3) | 8);
    DoFind();
}

void TCVDSCenter::FindPrev() {
    FindMode = uint8_t((FindMode & 3) | 4);
    DoFind();
}

void TCVDSCenter::FindByField(const TField* field, const std::string& text, unsigned mode) {
    TSaDs* ds = SaDs();
    if (!field || !ds || !ds->Active()) return;
    FindMode = uint8_t(mode | 0x10);
    CurFind.Clear();
    if (ds->CanExLocate()) {
        FindField.clear();
        FindValue = TVariant();
        // Masks are used for string and memo fields only. For other types the text is compared as
        // a value, whatever the mode says.
        const bool text_field = field->DataType() == ftString || field->DataType() == ftMemo;
        if (text_field && (mode & 2))
            CurFind.AddCond(fiMask, "%" + LiteralMask(text) + "%", nullptr, field->FieldName());
        else if (text_field && (mode & 1))
            CurFind.AddCond(fiMask, LiteralMask(text) + "%", nullptr, field->FieldName());
        else CurFind.AddCond(fiEqual, text, nullptr, field->FieldName());
    } else {
        FindField = field->FieldName();
        FindValue = TextToValue(field, text);
    }
    DoFind();
}

void TCVDSCenter::SelectFind(int index) {
    TSaDs* ds = SaDs();
    const TFilter* saved = SavedFinds.Item(index);
    if (!ds || !ds->Active() || !ds->CanExLocate() || !saved) return;
    FindField.clear();
    FindValue = TVariant();
    FindMode = 0;
    CurFind.Assign(*saved);
    DoFind();
}

void TCVDSCenter::ClearFind() {
    // Only the conditions are dropped and listeners told; no search runs.
    CurFind.Clear();
    FireEvent(ceFindChanged);
}

bool TCVDSCenter::CanFindNext() const {
    TSaDs* ds = SaDs();
    return ds && !ds->IsEmpty() && (CurFind.Count() > 0 || !FindField.empty());
}

std::string TCVDSCenter::FindName(int index) const {
    const TFilter* item = SavedFinds.Item(index);
    return item ? item->Name : std::string();
}

// --- Translation ---

bool TCVDSCenter::BuildFlt(const TFilter& list, TSaFlt& tree) {
    TSaDs* ds = SaDs();
    if (!ds || !ds->Active()) return false;
    // The target is emptied only after the dataset test, so a false return leaves it as it was.
    // True does not mean that every condition was usable: faulty ones are left out and reported
    // together at the end.
    tree.Clear();
    std::vector<std::string> errors;
    // A std::function is used because the lambda calls itself for nested groups. A null parent
    // puts the item at the top level of the tree.
    std::function<void(const TFilterItem&, TSaFltItem*)> translate = [&](const TFilterItem& item, TSaFltItem* parent) {
        if (item.IsNode()) {
            TSaFltItem* node = tree.AddNode(parent, item.Kind == fiAnd ? 0 : 1);
            for (int i = 0; i < item.ChildCount(); ++i) translate(*item.Child(i), node);
            return;
        }
        const TField* field = item.FieldName.empty() ? nullptr : ds->FindField(item.FieldName);
        if (!field) {
            errors.push_back("Поле " + item.FieldName + " не найдено");
            return;
        }
        const int kind = FltCondKind(item.Kind);
        // Masks are handled before CheckValue and the value map, since a pattern such as 12% is
        // neither a valid number nor a mapped text.
        if (item.Kind == fiMask) {
            if (TSaFltCond* cond = tree.AddCond(parent, kind, TVariant(item.Value), item.FieldName))
                cond->LikeEscape = '\\';
            return;
        }
        if (item.Kind == fiExpression) {
            tree.AddCond(parent, kind, TVariant(), item.FieldName);
            return;
        }
        if (std::string error = CheckValue(field, item.Kind, item.Value); !error.empty()) {
            errors.push_back(std::move(error));
            return;
        }
        // With fpValueMap the user types the displayed text while the dataset holds the stored
        // one, so it is translated before conversion.
        const TFieldProp* prop = Props.PropOfField(field);
        const std::string text =
            prop && prop->HasFlag(fpValueMap) ? prop->TextToStoredAs(item.Value, false) : item.Value;
        const TVariant value = TextToValue(field, text);
        // An empty string stands for both NULL and the empty text, so an equality test becomes an
        // OR group of the two. A typed "null" is already a Null variant here and gives a single
        // condition.
        if (value.VarType() == varString && value.AsString().empty()) {
            TSaFltItem* either = tree.AddNode(parent, 1);
            tree.AddCond(either, kind, TVariant::Null(), item.FieldName);
            tree.AddCond(either, kind, TVariant(std::string()), item.FieldName);
        } else {
            tree.AddCond(parent, kind, value, item.FieldName);
        }
    };
    for (int i = 0; i < list.Count(); ++i) translate(*list.Item(i), nullptr);
    if (!errors.empty()) ShowMessageBox(ValueErrorsText(errors), "Ошибка", MB_OK | MB_ICONERROR);
    return true;
}

std::string TCVDSCenter::ValueErrorsText(const std::vector<std::string>& errors) {
    std::string text = "При подготовке поиска/фильтра обнаружены ошибки:";
    for (const std::string& line : errors) text += "\r\n" + line;
    return text;
}

std::string TCVDSCenter::CheckValue(const TField* field, uint8_t kind, const std::string& text) const {
    if (!field || kind < fiEqual || kind == fiMask || kind == fiExpression) return {};
    const TFieldProp* prop = Props.PropOfField(field);
    // The check runs on the stored form of the text, as BuildFlt will use it, but the error line
    // quotes what the user typed.
    const std::string value = prop && prop->HasFlag(fpValueMap) ? prop->TextToStoredAs(text, false) : text;
    // TextToValue returns Null both for a real null and for unreadable text. Taking out the
    // legitimate nulls first lets the test below read Null as an error.
    if (Trim(value).empty() || SameTextAscii(Trim(value), "null")) return {};
    switch (field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftFloat:
    case ftBCD:
    case ftFMTBcd:
    case ftDate:
    case ftTime:
    case ftDateTime:
        if (TextToValue(field, value).IsNull())
            return "Поле " + field->DisplayName() + ": неверное значение '" + text + "'";
        return {};
    // Other types, strings and Booleans among them, never produce an error line.
    default: return {};
    }
}

TVariant TCVDSCenter::TextToValue(const TField* field, const std::string& text) const {
    if (!field || SameTextAscii(text, "null")) return TVariant::Null();
    switch (field->DataType()) {
    case ftString:
    case ftMemo: return TVariant(text);
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: {
        int64_t value = 0;
        return TryStrToInt64(text, value) ? TVariant(value) : TVariant::Null();
    }
    case ftFloat: {
        double value = 0;
        return TryStrToFloat(text, value) ? TVariant(value) : TVariant::Null();
    }
    case ftBCD:
    case ftFMTBcd: {
        // The text goes straight into a TBcd, not through a double, so decimal digits are not lost
        // to binary rounding.
        TBcd value;
        return TryStrToBcd(text, value) ? TVariant(value) : TVariant::Null();
    }
    case ftBoolean:
        if (text.empty()) return TVariant::Null();
        // Any text other than "True", in any letter case and with blanks around it, gives False;
        // only an empty text or "null" gives Null.
        return TVariant(SameTextAscii(Trim(text), "True"));
    case ftDate:
    case ftTime:
    case ftDateTime: {
        TDateTime value = 0;
        // A time field tries a plain time first and then a full date and time; the other two types
        // accept only what TryStrToDateTime reads.
        const bool ok = field->DataType() == ftTime ? TryStrToTime(text, value) || TryStrToDateTime(text, value)
                                                    : TryStrToDateTime(text, value);
        return ok ? TVariant::FromDateTime(value) : TVariant::Null();
    }
    default: return TVariant::Null();
    }
}

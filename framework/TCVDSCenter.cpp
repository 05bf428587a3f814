/*
 * Stands between a data source and the controls that work on its records. Record commands pass an
 * option check and then go to the shared edit dialogs, to the dataset or out as an event. Opts and
 * the field records in Props are the shared state: the column dialog and the settings store change
 * them, while the required-field check and the editor set-up read them. Changes travel through
 * FireEvent to OnEvent and the registered listeners. When the dataset opens, ActiveChanged applies
 * the field records and rebuilds the current sort before telling anyone.
 */
#include "framework/TCVDSCenter.h"

#include "framework/TCVCenterListener.h"
#include "framework/TCVCenterShared.h"
#include "framework/TCVColumnDialog.h"
#include "framework/TCVDBEditProperties.h"
#include "framework/TCVDSEdits.h"
#include "framework/TCVDialogHost.h"
#include "framework/TCVFieldPopupMenu.h"

#include "controls/TCVEditProperties.h"
#include "controls/TCVLabelExtension.h"
#include "controls/WindowHelpers.h"
#include "controls/base/TReg.h"
#include "core/Text.h"
#include "dataaccess/TSaDs.h"
#include "db/TDataSource.h"

#include <algorithm>
#include <sstream>
#include <vector>

TCVDSCenter::TCVDSCenter()
    : Link(std::make_unique<TCenterDataLink>(*this)), Self(std::make_shared<TCVDSCenter*>(this)) {
    // Paired with RemoveCenter, the last step of the destructor.
    TCVCenterShared::AddCenter();
}

TCVDSCenter::~TCVDSCenter() {
    *Self = nullptr;
    // Detached first: the field records no longer reach the fields, whose value-map handlers then
    // fall back to the plain values.
    Link->SetDataSource(nullptr);
    // Runs over a copy, so that a listener may call RemoveListener in response without disturbing
    // the loop.
    for (TCVCenterListener* listener : std::vector<TCVCenterListener*>(Listeners)) listener->CenterDestroyed(*this);
    Listeners.clear();
    TCVCenterShared::RemoveCenter();
}

// --- Properties ---

TDataSource* TCVDSCenter::DataSource() const { return Link->DataSource(); }

void TCVDSCenter::SetDataSource(TDataSource* source) { Link->SetDataSource(source); }

void TCVDSCenter::SetDsOpts(TDsOpts value) {
    // Only a real change raises the event, so callers can assign the same options again at no
    // cost.
    if (value == Opts) return;
    Opts = value;
    FireEvent(ceDSOptsChanged);
}

TDataSet* TCVDSCenter::DataSet() const { return DataSource() ? DataSource()->DataSet() : nullptr; }

// Null for a dataset of another class; the column dialog and the rebuilding of the sort then do
// nothing.
TSaDs* TCVDSCenter::SaDs() const { return dynamic_cast<TSaDs*>(DataSet()); }

bool TCVDSCenter::ActiveSaDs() const {
    TSaDs* ds = SaDs();
    return ds && ds->Active();
}

// --- Record actions ---

void TCVDSCenter::RecordNew(QWidget* control) {
    if (HasOpt(dsoCanNew)) RecordAction(rkNew, control);
}

void TCVDSCenter::RecordEdit(QWidget* control) {
    if (HasOpt(dsoCanEdit)) RecordAction(rkEdit, control);
}

void TCVDSCenter::RecordView(QWidget* control) {
    if (HasOpt(dsoCanView)) RecordAction(rkView, control);
}

void TCVDSCenter::RecordOpen(QWidget* control) {
    if (HasOpt(dsoCanOpen)) RecordAction(rkOpen, control);
}

// Tries three ways in a fixed order: the dialog option wins over in-place editing, and with
// neither of them the request goes out as a click event for the program to handle.
void TCVDSCenter::RecordAction(TRecordKind kind, QWidget* control) {
    if (HasOpt(dsoDialogEdit)) {
        TCVCenterShared::EditPool().Run(kind, *this, control);
        return;
    }
    if (HasOpt(dsoInplaceEdit)) {
        TDataSet* ds = DataSet();
        if (!ds) return;
        // Viewing has no in-place form, so rkView leaves the dataset untouched.
        if (kind == rkNew) ds->Insert();
        else if (kind == rkEdit || kind == rkOpen) ds->Edit();
        return;
    }
    // Indexed by the record kind, so the entries must keep the order of the TRecordKind values.
    static const TCenterEvent clicks[] = {ceClickEdit, ceClickNew, ceClickView, ceClickOpen};
    FireEvent(clicks[kind]);
}

void TCVDSCenter::RecordDel() {
    TDataSet* ds = DataSet();
    if (!HasOpt(dsoCanDelete) || !ds || !ds->Active() || ds->IsEmpty()) return;
    // Without dsoDirectDelete nothing is deleted or asked here; the handler of ceClickDelete takes
    // over both.
    if (!HasOpt(dsoDirectDelete)) {
        FireEvent(ceClickDelete);
        return;
    }
    if (ShowMessageBox("Удалить?", "Вопрос", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
    // The second question makes Cancel the default button, so pressing Enter twice does not delete
    // the record.
    if (HasOpt(dsoDeleteHardConfirm) &&
        ShowMessageBox("Точно удалить???", "Вопрос", MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK)
        return;
    ds->Delete();
}

void TCVDSCenter::RecordPrintRec() { (void)HasOpt(dsoCanPrintRec); }

void TCVDSCenter::RecordPrintAll() { (void)HasOpt(dsoCanPrintAll); }

// Returns true only if the dialog was confirmed; a missing option, a closed dataset, a missing
// dialog or a cancel gives false and changes nothing in the fields.
bool TCVDSCenter::ConfigDlg(QWidget* control) {
    TSaDs* ds = SaDs();
    if (!HasOpt(dsoConfigDlg) || !ds || !ds->Active()) return false;
    TCVDialogHost* host = TCVCenterShared::ColumnHost();
    TCVColumnDialog* dialog = TCVCenterShared::ColumnDialog();
    if (!host || !dialog) return false;
    // The dialog is shared by the controllers, so the fields of the previous run must go first.
    dialog->Clear();
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TField* field = &ds->Fields(i);
        const TFieldPropFlags flags = FieldFlags(field);
        // Offers only columns the user may hide and the program has not hidden itself; the second
        // argument says whether the user has hidden the column already.
        if ((flags & fpUserHideable) && !(flags & fpHidden)) dialog->AddField(field, (flags & fpUserHidden) != 0);
    }
    const bool autoFit = HasOpt(dsoAutoColWidths);
    dialog->SetAutoFit(autoFit);
    if (!host->Run(control)) return false;
    // Only the fpUserHidden bit is changed, the other flags of each field are written back as they
    // were.
    for (TField* field : dialog->HiddenFields()) SetFieldFlags(field, FieldFlags(field) | fpUserHidden);
    for (TField* field : dialog->VisibleFields()) SetFieldFlags(field, FieldFlags(field) & ~fpUserHidden);
    if (dialog->AutoFit() != autoFit) {
        SetDsOpts(dialog->AutoFit() ? Opts | dsoAutoColWidths : Opts & ~dsoAutoColWidths);
        if (dialog->AutoFit() && ds->FieldCount() > 0) {
            // The grids lay their columns out again and take up the new setting.
            TField& first = ds->Fields(0);
            const int width = first.DisplayWidth();
            // The width ends where it began, for example 20, 19, 20; what counts is the change
            // notice on the way. This runs only when the fitting has just been switched on.
            first.SetDisplayWidth(width - 1);
            first.SetDisplayWidth(width);
        }
    }
    return true;
}

// True means that nothing stands in the way of posting, which includes a missing or closed dataset
// and one that is not being edited. The check stops at the first empty field and names it to the
// user.
bool TCVDSCenter::CheckRequired() {
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || (ds->State() != dsEdit && ds->State() != dsInsert)) return true;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TField& field = ds->Fields(i);
        // Either source is enough: the field's own Required or the fpRequired flag of its record.
        if (!field.Required() && !(FieldFlags(&field) & fpRequired)) continue;
        // A string of blanks counts as empty, while a number 0 is a value and passes.
        const bool empty = field.IsNull() || (field.DataType() == ftString && Trim(field.AsString()).empty());
        if (!empty) continue;
        ShowMessageBox("Поле '" + field.DisplayName() + "' не может быть пустым", "Информация",
                       MB_OK | MB_ICONINFORMATION);
        return false;
    }
    return true;
}

void TCVDSCenter::FieldPopup(TField* field, int x, int y, int kind) {
    if (!field) return;
    TCVCenterShared::FieldMenu().Show(*this, field, kind, x, y);
}

// --- Settings store ---

void TCVDSCenter::SaveToReg(TReg* store, const std::string& path, unsigned parts) {
    if (!store) return;
    // A parts value of 0 means everything; otherwise its bits pick the saved lists, the column
    // settings or both. LoadFromReg reads the mask the same way.
    if (parts == 0 || (parts & rpLists)) {
        SavedSorts.Save(*store, path + "\\Sorts");
        SavedFinds.Save(*store, path + "\\Finds");
        SavedFilters.Save(*store, path + "\\Filters");
    }
    if (parts == 0 || (parts & rpColumns)) {
        std::string hidden;
        for (int i = 0; i < Props.Count(); ++i) {
            const TFieldProp* prop = Props.Item(i);
            const TFieldPropFlags f = prop->Flags();
            // Records only the user's own choice. Columns hidden by the program are left out, so
            // that a later change in the program is not overruled by old settings.
            if ((f & fpUserHidden) && (f & fpUserHideable) && !(f & (fpHidden | fpGridHidden)))
                hidden += (hidden.empty() ? "" : " ") + prop->FieldName;
        }
        // Written even when empty, so that loading can tell "nothing hidden" from settings never
        // saved.
        store->WriteString(path + "\\Hidden", hidden);
        store->WriteBool(path + "\\Autofit", HasOpt(dsoAutoColWidths));
    }
}

void TCVDSCenter::LoadFromReg(TReg* store, const std::string& path, unsigned parts) {
    if (!store) return;
    if (parts == 0 || (parts & rpLists)) {
        SavedSorts.Load(*store, path + "\\Sorts");
        SavedFinds.Load(*store, path + "\\Finds");
        SavedFilters.Load(*store, path + "\\Filters");
    }
    if (parts == 0 || (parts & rpColumns)) {
        // If FindKey returns 0 the present flags stay. An empty list, by contrast, shows every
        // column the user may hide.
        if (store->FindKey(path + "\\Hidden") != 0) {
            std::vector<std::string> names;
            std::istringstream words(store->ReadString(path + "\\Hidden", std::string()));
            // Both sides are compared in upper case, so a stored "Name" also matches a field NAME.
            for (std::string word; words >> word;) names.push_back(AnsiUpperCase(word));
            for (int i = 0; i < Props.Count(); ++i) {
                TFieldProp* prop = Props.Item(i);
                const TFieldPropFlags f = prop->Flags();
                // The same condition as in SaveToReg: columns outside the user's control keep
                // their flags whatever the store says.
                if (!(f & fpUserHideable) || (f & (fpHidden | fpGridHidden))) continue;
                const bool hide = std::find(names.begin(), names.end(), AnsiUpperCase(prop->FieldName)) != names.end();
                prop->SetFlags(hide ? f | fpUserHidden : f & ~fpUserHidden);
            }
        }
        const bool autoFit = store->ReadBool(path + "\\Autofit", false);
        // Goes through SetDsOpts so that the listeners hear of a changed setting.
        SetDsOpts(autoFit ? Opts | dsoAutoColWidths : Opts & ~dsoAutoColWidths);
    }
}

// --- Notifications ---

void TCVDSCenter::FireEvent(TCenterEvent event) {
    // OnEvent comes first, then the listeners in the order they registered. The loop runs over a
    // copy, and the look-up in the live list skips a listener that an earlier one has removed. One
    // added meanwhile first hears the next event.
    if (OnEvent) OnEvent(*this, event);
    // A listener may come or go while the others hear of it.
    for (TCVCenterListener* listener : std::vector<TCVCenterListener*>(Listeners))
        if (std::find(Listeners.begin(), Listeners.end(), listener) != Listeners.end())
            listener->CenterEvent(*this, event);
}

void TCVDSCenter::AddListener(TCVCenterListener* listener) {
    // Duplicates are not filtered: a listener added twice is called twice for each event, and
    // RemoveListener takes out all its entries at once.
    if (listener) Listeners.push_back(listener);
}

void TCVDSCenter::RemoveListener(TCVCenterListener* listener) {
    Listeners.erase(std::remove(Listeners.begin(), Listeners.end(), listener), Listeners.end());
}

void TCVDSCenter::ActiveChanged() {
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active()) return;
    // Must come before the loop below, which reads the flags of the fields.
    Props.Apply();
    TSaDs* sa = SaDs();
    if (!sa) return;
    // The visible fields the dataset is ordered by, in the sequence of its order list (not of its
    // columns), so that the grid's sort numbers and the order dialog tell the order the rows are in.
    struct TOrdered {
        int Position;
        const TField* Field;
        bool Desc;
    };
    std::vector<TOrdered> ordered;
    for (int i = 0; i < sa->FieldCount(); ++i) {
        const TField& field = sa->Fields(i);
        if (FieldFlags(&field) & fpHidden) continue;
        // 1 is ascending and 2 descending; with another value the field takes no part in the
        // order.
        const int direction = sa->OrderDirection(field.FieldName());
        if (direction == 1 || direction == 2)
            ordered.push_back({sa->Order().IndexOf(field.FieldName()), &field, direction == 2});
    }
    // With columns A, B and the order "B descending, A", the loop collects A at position 1 and B
    // at position 0; sorting puts B first. Fields of equal position keep their column order.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const TOrdered& a, const TOrdered& b) { return a.Position < b.Position; });
    CurSort.Clear();
    for (const TOrdered& item : ordered) CurSort.AddField(item.Field->FieldName(), item.Desc);
    FireEvent(ceActiveChanged);
}

// --- Field records ---

TFieldPropFlags TCVDSCenter::FieldFlags(const TField* field) const {
    const TFieldProp* prop = Props.PropOfField(field);
    // A field without a record has no flags, so it counts as visible, writable and not hideable by
    // the user.
    return prop ? prop->Flags() : 0;
}

void TCVDSCenter::SetFieldFlags(const TField* field, TFieldPropFlags flags) {
    if (TFieldProp* prop = Props.PropOfField(field)) prop->SetFlags(flags);
}

bool TCVDSCenter::HasPickList(const TField* field) const { return (FieldFlags(field) & fpPickList) != 0; }

void TCVDSCenter::GetPickList(const TField* field, QStringList& target) const {
    // Cleared before the look-up, so a field without a list leaves the target empty and not with
    // the entries of another field.
    target.clear();
    const TFieldProp* prop = Props.PropOfField(field);
    if (!prop || !prop->PickList()) return;
    for (const std::string& entry : *prop->PickList()) target.append(QString::fromStdString(entry));
}

// --- Editor configuration ---

void TCVDSCenter::SetupByFieldType(TCVEditProperties* properties, const TField* field) {
    // Resets first, since the same properties may have served another field. Without a field, and
    // for types not listed such as strings, this neutral state remains.
    properties->EnterLimitation = elNone;
    properties->BtnType = ebNone;
    properties->BtnAction = baNone;
    if (!field) return;
    switch (field->DataType()) {
    case ftBoolean: properties->EnterLimitation = elCheckBox; break;
    case ftSmallint:
    case ftInteger:
    case ftLargeint: properties->EnterLimitation = elInt; break;
    case ftWord: properties->EnterLimitation = elUInt; break;
    case ftFloat:
    case ftBCD:
    case ftFMTBcd: properties->EnterLimitation = elFloat; break;
    case ftCurrency: properties->EnterLimitation = elUFloat; break;
    case ftDate:
        properties->EnterLimitation = elDateMask;
        properties->BtnType = ebDate;
        properties->BtnAction = baPickUpCalendar;
        break;
    case ftTime:
        properties->EnterLimitation = elTimeMask;
        properties->BtnType = ebTime;
        properties->BtnAction = baSetCurTime;
        break;
    case ftDateTime:
        properties->EnterLimitation = elDateTimeMask;
        properties->BtnType = ebDate;
        properties->BtnAction = baPickUpCalendar;
        break;
    default: break;
    }
    // Both branches are needed, as the bit may be left over from a read-only field.
    if (field->ReadOnly()) properties->Opts |= eoNoKeyBoard;
    else properties->Opts &= ~eoNoKeyBoard;
}

void TCVDSCenter::SetupEditProperties(TCVEditProperties* properties, const TField* field) const {
    if (!properties) return;
    properties->BtnType = ebNone;
    properties->BtnAction = baNone;
    // The type gives the defaults; the field record then refines them, so the order of the two
    // steps matters.
    SetupByFieldType(properties, field);
    if (!field) return;
    const TFieldPropFlags flags = FieldFlags(field);
    // Only a writable field with a pick list gets the list button, which replaces a date or time
    // button set by type. In the other case old entries are cleared.
    if ((flags & fpReadOnly) || !HasPickList(field)) {
        properties->Opts |= eoExtStrings;
        properties->Strings.clear();
    } else {
        properties->BtnType = ebPickUp;
        properties->BtnAction = baPickUpStringList;
        properties->Opts &= ~eoExtStrings;
        GetPickList(field, properties->Strings);
    }
    // A field that is read-only itself keeps the block set by SetupByFieldType. Otherwise the
    // record decides: fpNoTyping blocks the keyboard but leaves the pick list usable.
    if (!field->ReadOnly()) {
        if (flags & (fpReadOnly | fpNoTyping)) properties->Opts |= eoNoKeyBoard;
        else properties->Opts &= ~eoNoKeyBoard;
    }
}

// Adds to the general set-up the buttons whose click the program handles. Handlers and the
// on-change option of an earlier field are removed before any return for a missing field or
// missing flags, so they cannot fire for the wrong one.
void TCVDSCenter::SetupInplaceProperties(TCVEditProperties* properties, const TField* field) {
    if (!properties) return;
    properties->Opts &= ~eoBtnActionOnChange;
    SetupEditProperties(properties, field);
    auto* dbProperties = dynamic_cast<TCVDBEditProperties*>(properties);
    if (dbProperties) dbProperties->OnFldBtnClick = nullptr;
    properties->OnBtnClick = nullptr;
    if (!field) return;
    const TFieldPropFlags flags = FieldFlags(field);
    if (!(flags & (fpEllipsis | fpPickUp | fpPickUpOnChange))) return;
    // The click reaches OnCenterFldBtnClick while this controller lives.
    std::weak_ptr<TCVDSCenter*> self = Self;
    auto raise = [self](TCVEditExtension* extension, TField* clicked) {
        auto center = self.lock();
        // Both tests are needed: the destructor sets *Self to null before the shared pointer
        // itself is released. The handler is looked up at the click, so it may be assigned after
        // this set-up.
        if (center && *center && (*center)->OnCenterFldBtnClick)
            (*center)->OnCenterFldBtnClick(**center, extension, clicked);
    };
    auto install = [&] {
        if (dbProperties) {
            dbProperties->OnFldBtnClick = raise;
            return;
        }
        // Plain properties do not supply a field with the click. The name is kept in place of the
        // pointer and looked up at the click, because the field may be gone by then; with a closed
        // dataset the handler receives null.
        const std::string name = field->FieldName();
        properties->OnBtnClick = [self, raise, name](TCVEditExtension* extension) {
            auto center = self.lock();
            TDataSet* ds = center && *center ? (*center)->DataSet() : nullptr;
            raise(extension, ds && ds->Active() ? ds->FindField(name) : nullptr);
        };
    };
    if (flags & fpEllipsis) {
        properties->BtnType = ebDoProc;
        install();
    }
    // An ellipsis button therefore remains on a read-only field, while the pick-up button needs a
    // writable one. If both are asked for, pick-up is set last and wins.
    if (flags & fpReadOnly) return;
    if (flags & (fpPickUp | fpPickUpOnChange)) {
        properties->BtnType = ebPickUp;
        install();
    }
    if (flags & fpPickUpOnChange) properties->Opts |= eoBtnActionOnChange;
}

// For texts edited in place: a Boolean becomes a check box, and the buttons can raise
// OnCenterFldBtnClick. Missing edit properties are accepted, as SetupInplaceProperties returns on
// null.
void TCVDSCenter::SetupTextExtension(TCVLabelExtension* extension, const TField* field) {
    if (!extension) return;
    const bool check = field && field->DataType() == ftBoolean;
    extension->SetOpts(check ? extension->Opts() | loCheckBox : extension->Opts() & ~loCheckBox);
    SetupInplaceProperties(extension->CVEditProperties(), field);
}

// Differs from SetupTextExtension in the last step: it installs no click handlers and leaves
// existing ones alone.
void TCVDSCenter::SetupLabelExtension(TCVLabelExtension* extension, const TField* field) const {
    if (!extension) return;
    const bool check = field && field->DataType() == ftBoolean;
    extension->SetOpts(check ? extension->Opts() | loCheckBox : extension->Opts() & ~loCheckBox);
    SetupEditProperties(extension->CVEditProperties(), field);
}

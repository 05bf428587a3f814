#pragma once
// The record controller: the one object between a dataset (through its data source) and every
// control that works on the dataset's records - grids, the record toolbar, the generated edit
// window, the field menu and the order, find and filter dialogs.
//
// A window places one controller per dataset, links it to the data source, sets DsOpts and the
// field records (FieldProps), and links its grids and toolbars to it. Every record action a user
// starts from a grid, a toolbar or a menu passes through the controller: RecordNew/Edit/View/Open
// open the generated edit window (dsoDialogEdit), switch the dataset itself into insert or edit
// state (dsoInplaceEdit), or tell the owner (ceClick* notifications); RecordDel deletes after
// "Удалить?" (and "Точно удалить???") or tells the owner. Every operation first checks its option
// and the dataset; an unavailable action does nothing. Errors of the dataset itself are not caught.
//
// The controller reads nothing on its own: its data link asks for one record buffer and only
// listens (activity, records, editing). Field records are bound to the fields each time the
// dataset opens; for a TSaDs the current order is then rebuilt from the dataset's own order.
//
// Notifications (TCenterEvent) go to OnEvent first, then to the listeners in registration order.
// Grids and toolbars attach through AddListener, the shared shortcut table (TCVShortCuts.h) and
// the operations below; ordering, finding and filtering live in TCVDSCenterSearch.cpp.
//
// Shared objects - the edit-window pool, the dialog hosts and the field menu - are made on first
// use and freed with the last controller (TCVCenterShared).
//
// State in the settings store (SaveToReg / LoadFromReg, under a path the window chooses, such as
// "CarsCenter"): path\Sorts, \Finds, \Filters (the favourites), \Hidden (the user-hidden columns,
// names separated by blanks) and \Autofit. The current order, find and filter are not stored.

#include "framework/CenterTypes.h"
#include "framework/TFieldProps.h"
#include "framework/TFilters.h"
#include "framework/TSortItems.h"

#include "db/TDataLink.h"
#include "db/TVariant.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;
class TCVCenterListener;
class TCVEditExtension;
class TCVEditProperties;
class TCVLabelExtension;
class TDataSet;
class TDataSource;
class TField;
class TReg;
class TSaDs;
class TSaFlt;

class TCVDSCenter {
public:
    using TCenterFldBtnClick = std::function<void(TCVDSCenter& center, TCVEditExtension* extension, TField* field)>;
    using TCenterNotifyEvent = std::function<void(TCVDSCenter& center, TCenterEvent event)>;

    // SaveToReg / LoadFromReg parts; 0 means everything.
    enum : unsigned { rpLists = 1, rpColumns = 2 };

    TCVDSCenter();
    ~TCVDSCenter();
    TCVDSCenter(const TCVDSCenter&) = delete;
    TCVDSCenter& operator=(const TCVDSCenter&) = delete;

    // --- Properties ---
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);
    TDsOpts DsOpts() const { return Opts; }
    // A different value sends ceDSOptsChanged.
    void SetDsOpts(TDsOpts value);
    bool HasOpt(TDsOpt opt) const { return (Opts & opt) != 0; }
    TCenterFldBtnClick OnCenterFldBtnClick;
    TCenterNotifyEvent OnEvent;

    TFieldProps& FieldProps() { return Props; }
    // The current order, find and filter, and the saved ones.
    TSortItem& Sort() { return CurSort; }
    TSortItems& Sorts() { return SavedSorts; }
    TFilter& Find() { return CurFind; }
    TFilters& Finds() { return SavedFinds; }
    TFilter& Filter() { return CurFilter; }
    TFilters& Filters() { return SavedFilters; }
    // The find state handed to TSaDs::ExLocate between finds.
    uint8_t FindMode = 0;
    std::string FindField;
    TVariant FindValue;

    // The data source's dataset; SaDs() the same only when it is a TSaDs.
    TDataSet* DataSet() const;
    TSaDs* SaDs() const;

    // --- Record actions (control: the window control they start from; dialogs centre over it) ---
    void RecordNew(QWidget* control);
    void RecordEdit(QWidget* control);
    void RecordView(QWidget* control);
    void RecordOpen(QWidget* control);
    void RecordDel();
    // Test dsoCanPrintRec / dsoCanPrintAll and do nothing else: printing is the owner's business.
    void RecordPrintRec();
    void RecordPrintAll();
    // Column dialog; true when closed with OK.
    bool ConfigDlg(QWidget* control);
    // Required fields of the record being edited: false, after telling the user about the first
    // empty one, when one is empty.
    bool CheckRequired();
    // The field menu for the field at (x, y) in screen coordinates; kind 10 selects its search box.
    void FieldPopup(TField* field, int x, int y, int kind);

    // --- Settings store ---
    void SaveToReg(TReg* store, const std::string& path, unsigned parts = 0);
    void LoadFromReg(TReg* store, const std::string& path, unsigned parts = 0);

    // --- Notifications ---
    void FireEvent(TCenterEvent event);
    void AddListener(TCVCenterListener* listener);
    // Removes every registration of the listener.
    void RemoveListener(TCVCenterListener* listener);

    // --- Field records ---
    // Flags of the record bound to the field; 0 without one.
    TFieldPropFlags FieldFlags(const TField* field) const;
    void SetFieldFlags(const TField* field, TFieldPropFlags flags);
    bool HasPickList(const TField* field) const;
    // Copies the pick list (the target is cleared first).
    void GetPickList(const TField* field, QStringList& target) const;

    // --- Editor configuration for the editable controls ---
    static void SetupByFieldType(TCVEditProperties* properties, const TField* field);
    void SetupEditProperties(TCVEditProperties* properties, const TField* field) const;
    // Also the field buttons (fpEllipsis, fpPickUp, fpPickUpOnChange) raising OnCenterFldBtnClick.
    void SetupInplaceProperties(TCVEditProperties* properties, const TField* field);
    // A data-aware text of the edit window: check box for a Boolean field, then the in-place setup.
    void SetupTextExtension(TCVLabelExtension* extension, const TField* field);
    // An editable label: check box for a Boolean field, then the edit setup (no field buttons).
    void SetupLabelExtension(TCVLabelExtension* extension, const TField* field) const;

    // --- Ordering, finding and filtering (TCVDSCenterSearch.cpp) ---
    // Order dialog; true when it was closed with OK.
    bool OrderDlg(QWidget* control);
    // The find and filter dialogs; true when they were shown. On OK the find runs at once, the
    // filter is applied.
    bool FindDlg(QWidget* control);
    bool FilterDlg(QWidget* control);
    // The current order as TblOrder text: field name, " DESC", and " " + the null substitute of
    // fields with fpNullSubst; with an active dataset only the fields it has, named as it names them.
    std::string OrderText() const;
    // Writes the order text into the TSaDs (refreshing it when open) and sends ceFilterChanged.
    void ApplyOrder();
    void SortByField(const std::string& fieldName, bool descending);
    void SelectSort(int index);
    void ClearOrder();
    int SortCount() const { return SavedSorts.Count(); }
    std::string SortName(int index) const;
    // 0 not in the current order, 1 ascending, 2 descending.
    int SortMarker(const TField* field) const;

    // Puts the current filter into the TSaDs's filter tree and refreshes.
    void ApplyFilter();
    void DelFilter();
    void FilterByField(const TField* field, const std::string& text, unsigned mode);
    void SelectFilter(int index);
    bool IsFiltered() const;
    int FilterCount() const { return SavedFilters.Count(); }
    std::string FilterName(int index) const;

    // Runs the current find (keyed TSaDs only); "Запись не найдена" when nothing matches.
    void DoFind();
    void FindNext();
    void FindPrev();
    void FindByField(const TField* field, const std::string& text, unsigned mode);
    void SelectFind(int index);
    void ClearFind();
    bool CanFindNext() const;
    int FindCount() const { return SavedFinds.Count(); }
    std::string FindName(int index) const;

    // Turns a condition list into a filter tree of the active TSaDs; conditions on missing fields
    // are left out and reported in one error box. False when there is no active TSaDs.
    bool BuildFlt(const TFilter& list, TSaFlt& tree);
    // A typed text as a value of the field's type (Null when it is none).
    TVariant TextToValue(const TField* field, const std::string& text) const;
    // The error line for a condition's value that the field cannot take (a date "31.02.2024" or a
    // number "12,3,4"; an empty text and "null" stand for NULL); empty when it can. Masks and
    // expressions are taken as they are.
    std::string CheckValue(const TField* field, uint8_t kind, const std::string& text) const;
    // The message that lists the errors of a find or filter.
    static std::string ValueErrorsText(const std::vector<std::string>& errors);

private:
    class TCenterDataLink : public TDataLink {
    public:
        explicit TCenterDataLink(TCVDSCenter& center) : Center(center) {}

    protected:
        void ActiveChanged() override { Center.ActiveChanged(); }
        void DataSetChanged() override { Center.FireEvent(ceDataSetChanged); }
        void EditingChanged() override { Center.FireEvent(ceEditingChanged); }

    private:
        TCVDSCenter& Center;
    };

    void RecordAction(TRecordKind kind, QWidget* control);
    void ActiveChanged();
    bool ActiveSaDs() const;

    TDsOpts Opts = DefaultDsOpts;
    TFieldProps Props{this};
    TSortItem CurSort;
    TSortItems SavedSorts;
    TFilter CurFind;
    TFilters SavedFinds;
    TFilter CurFilter;
    TFilters SavedFilters;
    std::vector<TCVCenterListener*> Listeners;
    std::unique_ptr<TCenterDataLink> Link;
    // Seen by the field-button handlers the controller installs in editors; emptied when it goes.
    std::shared_ptr<TCVDSCenter*> Self;
};

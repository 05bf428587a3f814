#pragma once
// The option bits, notifications and field flags of the record controller (TCVDSCenter). Option
// sets and flag words are bit sets with fixed bit numbers, so applications may set them as numbers.

#include <cstdint>

// Which record actions a controller offers and how they behave.
enum TDsOpt : uint32_t {
    dsoCanEdit = 1u << 0,           // RecordEdit (and RecordOpen in the edit window)
    dsoCanNew = 1u << 1,            // RecordNew
    dsoCanDelete = 1u << 2,         // RecordDel
    dsoDialogEdit = 1u << 3,        // edit, new, view and open use the generated edit window
    dsoDeleteHardConfirm = 1u << 4, // with dsoDirectDelete: a second confirmation
    dsoPostConfirm = 1u << 5,       // the edit window asks before posting
    dsoCancelConfirm = 1u << 6,     // the edit window asks before dropping changes
    dsoCheckRequired = 1u << 7,     // the edit window checks required fields before posting
    dsoOrderDlg = 1u << 8,          // the order dialog and ordering from the field menu
    dsoFindDlg = 1u << 9,           // the find dialog, find next/previous, the field find
    dsoFilterDlg = 1u << 10,        // the filter dialog, "Фильтр по текущему", removing the filter
    dsoInplaceEdit = 1u << 11,      // without dsoDialogEdit: the dataset itself goes into edit
    dsoDirectDelete = 1u << 12,     // the controller deletes (else it only sends ceClickDelete)
    dsoAppend = 1u << 13,           // the edit window adds with Append instead of Insert
    dsoCanView = 1u << 14,          // RecordView
    dsoCanPrintRec = 1u << 15,      // the toolbar's "Печать записи"
    dsoCanPrintAll = 1u << 16,      // the toolbar's "Печать всего"
    dsoCanOpen = 1u << 17,          // RecordOpen
    dsoConfigDlg = 1u << 18,        // the column visibility dialog
    dsoAutoColWidths = 1u << 19,    // linked grids fit their columns to their width
};
using TDsOpts = uint32_t;

// What a new controller (and a new reference book) offers: 0x417EF.
inline constexpr TDsOpts DefaultDsOpts = dsoCanEdit | dsoCanNew | dsoCanDelete | dsoDialogEdit | dsoPostConfirm |
                                         dsoCancelConfirm | dsoCheckRequired | dsoOrderDlg | dsoFindDlg | dsoFilterDlg |
                                         dsoDirectDelete | dsoConfigDlg;
static_assert(DefaultDsOpts == 0x417EF);

// Notifications of a controller to its OnEvent and its listeners.
enum TCenterEvent {
    ceFilterChanged,  // an order was applied, a filter applied or removed
    ceFindChanged,    // a find ran or the current find was cleared
    ceActiveChanged,  // the dataset (a TSaDs) became active; closing sends nothing
    ceEditingChanged, // the dataset entered or left edit/insert state
    ceDataSetChanged, // the records changed or the active record moved
    ceDSOptsChanged,  // DsOpts changed
    ceClickEdit,      // RecordEdit without dsoDialogEdit and dsoInplaceEdit: the owner acts
    ceClickNew,       // RecordNew likewise
    ceClickDelete,    // RecordDel without dsoDirectDelete
    ceClickView,      // RecordView likewise
    ceClickOpen,      // RecordOpen likewise
    ceOrderChanged,   // declared for completeness; an applied order is reported as ceFilterChanged
};

// Presentation flags of one field (TFieldProp).
enum TFieldPropFlag : uint32_t {
    fpRequired = 1u << 0,       // required value; the edit window paints its label red
    fpHidden = 1u << 1,         // never shown
    fpGridHidden = 1u << 2,     // no grid column; still in the edit window
    fpEditHidden = 1u << 3,     // no edit-window row; still a grid column
    fpReadOnly = 1u << 4,       // no typing, no pick-up buttons (an ellipsis stays)
    fpNoTyping = 1u << 5,       // no typing, buttons kept
    fpEllipsis = 1u << 6,       // an ellipsis button raising OnCenterFldBtnClick
    fpPickUp = 1u << 7,         // a pick-up button raising OnCenterFldBtnClick
    fpPickUpOnChange = 1u << 8, // as fpPickUp, and the action runs on every change of the text
    fpCanOrder = 1u << 9,       // offered for ordering
    fpCanFind = 1u << 10,       // offered for finding
    fpCanFilter = 1u << 11,     // offered for filtering
    fpPickList = 1u << 12,      // the record has a PickList
    fpValueMap = 1u << 13,      // the field shows mapped texts
    fpNullSubst = 1u << 14,     // ordering by the field appends NullSubst
    fpCaseSensitive = 1u << 15, // the value map compares case-sensitively
    fpUserHidden = 1u << 16,    // the user hid the column
    fpUserHideable = 1u << 17,  // the column may be hidden by the user
};
using TFieldPropFlags = uint32_t;

// The kinds of RecordAction and of the edit window.
enum TRecordKind { rkEdit = 0, rkNew = 1, rkView = 2, rkOpen = 3 };

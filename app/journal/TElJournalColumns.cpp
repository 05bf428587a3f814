/*
 * Holds the journal's columns as one table of constants and turns the rows of a chosen table into
 * field properties. SetUpJournalColumns walks the table, adds a property per matching row and lets
 * FlagsOf translate the column's kind and the options into flags. The options are read once,
 * during the call.
 */
#include "journal/TElJournalColumns.h"

#include "framework/CenterTypes.h"
#include "framework/TFieldProp.h"

namespace {

// What a column may do besides being shown.
enum TColumnKind : unsigned {
    ckKey,      // hidden
    ckSearch,   // ordered, found and filtered by
    ckDollar,   // as ckSearch, hidden with HideDollars
    ckHotList,  // as ckSearch, with the book hot list
    ckNoteOnly, // only its null substitute
};

struct TColumn {
    TElJournalTable Table;
    const char* Name;
    const char* Caption;
    int Width;
    TColumnKind Kind;
    const char* NullSubst;
    bool Required;
};

// The quotes are part of the substitute: text columns get the literal ' ', number columns a bare
// 0.
constexpr const char* Blank = "' '";

// The names must match the table's fields, and the rows of one table are added in the order
// written here.
const TColumn Columns[] = {
    {jtDates, "idRec", "", 0, ckKey, "", false},
    {jtDates, "dDate", "Дата", 0, ckSearch, "", true},
    {jtCars, "idRec", "", 0, ckKey, "", false},
    {jtCars, "IdDate", "", 0, ckKey, "", false},
    {jtCars, "sCarFirm", "Марка", 20, ckHotList, Blank, false},
    {jtCars, "sCarNum", "Гос. номер", 10, ckHotList, Blank, false},
    {jtCars, "iCarRun", "Пробег", 10, ckSearch, "0", false},
    {jtCars, "sCarOwner", "Владелец", 20, ckHotList, Blank, false},
    {jtCars, "sCarNote", "Примечание", 20, ckNoteOnly, Blank, false},
    {jtWorks, "IdRec", "", 0, ckKey, "", false},
    {jtWorks, "IdCar", "", 0, ckKey, "", false},
    {jtWorks, "sWorkName", "Наименование работ", 20, ckHotList, Blank, false},
    {jtWorks, "fWorkRubleCost", "Ст., руб.", 10, ckSearch, "0", false},
    {jtWorks, "fWorkDollarCost", "Ст., $", 10, ckDollar, "0", false},
    {jtDetails, "IdRec", "", 0, ckKey, "", false},
    {jtDetails, "IdCar", "", 0, ckKey, "", false},
    {jtDetails, "sDetailName", "Название деталей", 20, ckHotList, Blank, false},
    {jtDetails, "fDetailRubleCostOne", "Ст. одной, руб.", 10, ckSearch, "0", false},
    {jtDetails, "fDetailDollarCostOne", "Ст. одной, $", 10, ckDollar, "0", false},
    {jtDetails, "iDetailCount", "Кол-во", 10, ckSearch, "0", false},
};

constexpr TFieldPropFlags Searchable = fpCanOrder | fpCanFind | fpCanFilter;

// A key gets fpHidden and nothing else. Under HideDollars fWorkDollarCost gets fpNullSubst, the
// Searchable flags and fpHidden, so hiding does not take the search flags away. A hot list column
// gets either fpPickUpOnChange or fpPickUp, depending on AutoHotLists.
TFieldPropFlags FlagsOf(const TColumn& column, const TElColumnOptions& options) {
    TFieldPropFlags flags = column.Required ? TFieldPropFlags(fpRequired) : 0;
    // An empty string means the column has no substitute.
    if (*column.NullSubst) flags |= fpNullSubst;
    switch (column.Kind) {
    case ckKey: return fpHidden;
    case ckSearch: return flags | Searchable;
    case ckDollar: return flags | Searchable | (options.HideDollars ? TFieldPropFlags(fpHidden) : 0);
    case ckHotList: return flags | Searchable | TFieldPropFlags(options.AutoHotLists ? fpPickUpOnChange : fpPickUp);
    case ckNoteOnly: return flags;
    }
    return flags;
}

} // namespace

void SetUpJournalColumns(TFieldProps& props, TElJournalTable table, const TElColumnOptions& options) {
    for (const TColumn& column : Columns) {
        if (column.Table != table) continue;
        TFieldProp* prop = props.AddProp(column.Name);
        prop->SetFlags(FlagsOf(column, options));
        prop->Caption = column.Caption;
        prop->Width = column.Width;
        prop->NullSubst = column.NullSubst;
    }
}

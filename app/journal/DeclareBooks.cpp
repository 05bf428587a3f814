/*
 * Adds the journal's reference books to the registry it is given and returns pointers to them in a
 * TElJournalBooks. Declare fills in one book's table, key, fields, order and options; Columns then
 * describes its columns, with the hidden key first. The works, parts and makes books leave the
 * field list empty, while the car books name their fields. The two hot lists take their column
 * settings from the cars book, so that book has to be complete before them.
 */
#include "journal/DeclareBooks.h"

#include "framework/TCVDBBook.h"
#include "framework/TCVDBBooks.h"
#include "shell/TElConfig.h"

#include <initializer_list>
#include <string>

namespace {

constexpr TFieldPropFlags Listed = fpCanOrder | fpCanFind | fpCanFilter | fpNullSubst;

struct TColumn {
    const char* Name;
    const char* Caption;
    int Width;
    // Quoted for a text column, as in "' '", and bare for a number, as in "0".
    const char* NullSubst;
    bool Dollars; // hidden while the dollar columns are hidden
};

TCVDBBook* Declare(TCVDBBooks& books, const char* caption, const char* table, const char* key,
                   const std::string& fields, const char* order, TDsOpts options, bool hidden) {
    TCVDBBook* book = books.Add();
    book->Caption = caption;
    book->TblNames = table;
    book->TblKeys = key;
    book->TblFields = fields;
    book->TblOrder = order;
    book->DsOpts = options;
    book->Hidden = hidden;
    return book;
}

void Columns(TCVDBBook* book, const char* key, std::initializer_list<TColumn> columns, bool hideDollars) {
    TFieldProps& props = book->FieldProps();
    props.AddProp(key)->SetFlags(fpHidden);
    for (const TColumn& column : columns) {
        TFieldProp* prop = props.AddProp(column.Name);
        prop->Caption = column.Caption;
        prop->Width = column.Width;
        prop->NullSubst = column.NullSubst;
        // A dollar column is still declared when hidden, so the book's set of columns is the same
        // under either setting: with HideDollars on, fWorkDollarCost gets Listed plus fpHidden,
        // with it off plain Listed.
        prop->SetFlags(Listed | (column.Dollars && hideDollars ? TFieldPropFlags(fpHidden) : 0u));
    }
}

} // namespace

TElJournalBooks DeclareBooks(TCVDBBooks& books, const TElConfig& config) {
    // Read once: the flags set below follow the setting as it is at this call.
    const bool hideDollars = config.HideDollars;
    constexpr TDsOpts browse = dsoOrderDlg | dsoFindDlg | dsoFilterDlg;
    TElJournalBooks out;

    out.WorksBook =
        Declare(books, "Справочник работ", "tblSprWorks", "IdRec", "", "sWorkName '  '", DefaultDsOpts, false);
    Columns(out.WorksBook, "IdRec",
            {{"sWorkName", "Наименование работ", 60, "' '", false},
             {"fWorkRubleCost", "Ст., руб.", 10, "0", false},
             {"fWorkDollarCost", "Ст., $", 10, "0", true}},
            hideDollars);

    out.DetailsBook =
        Declare(books, "Справочник деталей", "tblSprDetails", "IdRec", "", "sDetailName '  '", DefaultDsOpts, false);
    Columns(out.DetailsBook, "IdRec",
            {{"sDetailName", "Название деталей", 60, "' '", false},
             {"fDetailRubleCostOne", "Ст. одной, руб.", 10, "0", false},
             {"fDetailDollarCostOne", "Ст. одной, $", 10, "0", true}},
            hideDollars);

    out.CarFirmsBook =
        Declare(books, "Справочник марок авто", "tblSprCarFirms", "IdRec", "", "sCarFirm '  '", DefaultDsOpts, false);
    Columns(out.CarFirmsBook, "IdRec", {{"sCarFirm", "Марка", 60, "' '", false}}, hideDollars);

    const char* num = "sCarNum";
    const char* firm = "sCarFirm";
    const char* owner = "sCarOwner";
    out.CarsBook = Declare(books, "Справочник авто (по номеру)", "tblCars", "idRec",
                           std::string("idRec, ") + num + ", " + firm + ", " + owner, "sCarNum '  '", browse, true);
    Columns(out.CarsBook, "idRec",
            {{num, "Гос. номер", 10, "' '", false},
             {firm, "Марка", 15, "' '", false},
             {owner, "Владелец", 30, "' '", false}},
            hideDollars);

    // idRec is left out, since it would make each row distinct: three tblCars rows with the same
    // owner, number and make give one row here. Without idRec there is no key to name, hence the
    // empty one.
    out.OwnerHotList = Declare(books, "Hot-List авто (по владельцу)", "tblCars", "",
                               std::string("DISTINCT ") + owner + ", " + num + ", " + firm, "sCarOwner", 0, true);
    out.OwnerHotList->FieldProps().Assign(out.CarsBook->FieldProps());

    out.CarNumHotList = Declare(books, "Hot-List авто (по номеру)", "tblCars", "",
                                std::string("DISTINCT ") + num + ", " + firm + ", " + owner, "sCarNum", 0, true);
    out.CarNumHotList->FieldProps().Assign(out.CarsBook->FieldProps());
    return out;
}

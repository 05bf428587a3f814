/*
 * Links the journal's name columns with the reference books and copies a chosen book row into the
 * journal record. KindOf turns a column name into a kind, which then selects the book, the hot
 * list, the search field, the copied fields and the target dataset. OpenBook passes the kind to
 * the book as a tag, and the answer comes back with it to FillIn.
 */
#include "journal/TElBookFill.h"

#include "framework/TCVDBBook.h"
#include "shell/TElSys.h"

#include "db/TDataSet.h"
#include "db/TField.h"

#include <vector>

namespace {

struct TColumnBook {
    const char* Column;
    // The book's column its one-book window searches in.
    const char* SearchField;
    std::vector<const char*> Copied;
};

// Rows follow TElBookColumn. Number and owner copy the same three fields, so choosing by either
// fills in the whole car.
const TColumnBook& ColumnOf(int kind) {
    static const TColumnBook columns[] = {
        {"sWorkName", "sWorkName", {"sWorkName", "fWorkRubleCost", "fWorkDollarCost"}},
        {"sDetailName", "sDetailName", {"sDetailName", "fDetailRubleCostOne", "fDetailDollarCostOne"}},
        {"sCarFirm", "sCarFirm", {"sCarFirm"}},
        {"sCarNum", "sCarNum", {"sCarFirm", "sCarNum", "sCarOwner"}},
        {"sCarOwner", "sCarNum", {"sCarFirm", "sCarNum", "sCarOwner"}},
    };
    return columns[kind];
}

} // namespace

int TElBookFill::KindOf(const std::string& fieldName) {
    for (int kind = bcWork; kind <= bcCarOwner; ++kind)
        if (fieldName == ColumnOf(kind).Column) return kind;
    return -1;
}

TCVDBBook* TElBookFill::BookOf(int kind) {
    TElSys* sys = ElSys();
    if (!sys) return nullptr;
    switch (kind) {
    case bcWork: return sys->WorksBook;
    case bcDetail: return sys->DetailsBook;
    case bcFirm: return sys->CarFirmsBook;
    case bcCarNum:
    case bcCarOwner: return sys->CarsBook;
    }
    return nullptr;
}

// Only the car kinds have a hot list of their own; the others show the book itself.
TCVDBBook* TElBookFill::HotListOf(int kind) {
    TElSys* sys = ElSys();
    if (!sys) return nullptr;
    switch (kind) {
    case bcCarNum: return sys->CarNumHotList;
    case bcCarOwner: return sys->OwnerHotList;
    default: return BookOf(kind);
    }
}

TDataSet& TElBookFill::Target(int kind) const {
    switch (kind) {
    case bcWork: return Works;
    case bcDetail: return Details;
    default: return Cars;
    }
}

bool TElBookFill::OpenBook(int kind, const std::string& text) {
    TCVDBBook* book = BookOf(kind);
    if (!book) return false;
    std::string start = text;
    // The cars book is searched by sCarNum, so an owner's name is no use as a start; the record's
    // number is taken instead, or an empty text while the cars are closed.
    if (kind == bcCarOwner) {
        const TField* number = Cars.Active() ? Cars.FindField("sCarNum") : nullptr;
        start = number ? number->AsString() : std::string();
    }
    return book->Select(ColumnOf(kind).SearchField, start, 0, kind, 0,
                        [this](TDataSet& chosen, QWidget*, int tag1, int) { FillIn(chosen, tag1); });
}

void TElBookFill::FillIn(TDataSet& book, int kind) {
    if (kind < bcWork || kind > bcCarOwner) return;
    TDataSet& target = Target(kind);
    if (!target.Active()) return;
    // A record already being edited or inserted goes on as it is; Edit() is called only from
    // another state.
    if (target.State() != dsEdit && target.State() != dsInsert) target.Edit();
    for (const char* name : ColumnOf(kind).Copied) {
        const TField* from = book.FindField(name);
        TField* to = target.FindField(name);
        if (from && to) to->SetAsString(from->AsString());
    }
}

/*
 * Finds out when a name written to a journal record is new to its reference book, and adds it
 * there if the user agrees. NoteUpdate compares old and new values while the dataset still has
 * both, and AfterPost acts on that note later, so the two are called in this order for the same
 * kind. One flag per kind carries the result between them.
 */
#include "journal/TElBookCheck.h"

#include "journal/TElJournalQuery.h"

#include "controls/WindowHelpers.h"
#include "core/Text.h"
#include "db/TDataSet.h"
#include "db/TField.h"

#include <vector>

namespace {

struct TBook {
    const char* Table;
    const char* Name;
    // The book's price columns, copied from the record's columns of the same names; none for makes.
    std::vector<const char*> Prices;
    const char* Word;
};

// Indexed by the kind, so the rows keep the order of TElBookKind.
const TBook& BookOf(TElBookKind kind) {
    static const TBook books[] = {
        {"tblSprCarFirms", "sCarFirm", {}, "марок авто"},
        {"tblSprWorks", "sWorkName", {"fWorkRubleCost", "fWorkDollarCost"}, "работ"},
        {"tblSprDetails", "sDetailName", {"fDetailRubleCostOne", "fDetailDollarCostOne"}, "деталей"},
    };
    return books[kind];
}

} // namespace

void TElBookCheck::NoteUpdate(TElBookKind kind, TDataSet& dataSet) {
    if (!Enabled) return;
    const TField& name = dataSet.FieldByName(BookOf(kind).Name);
    Changed[kind] = !(name.NewValue() == name.OldValue());
}

void TElBookCheck::AfterPost(TElBookKind kind, TDataSet& dataSet) {
    // The note is taken and cleared before any return, question or query, so a refusal or a
    // failure can't leave it for the next post.
    const bool changed = Changed[kind];
    Changed[kind] = false;
    if (!Enabled || !changed) return;
    const TBook& book = BookOf(kind);
    const TField& name = dataSet.FieldByName(book.Name);
    const std::string value = name.AsString();
    if (Trim(value).empty()) return;
    const std::string table = book.Table;
    const std::string column = book.Name;
    if (Query.HasRow("SELECT " + column + " FROM " + table + " WHERE " + column + " = :s1", {name.AsVariant()})) return;
    if (ShowMessageBox(std::string("В справочнике ") + book.Word + " не обнаружено значение\r\n\"" + value +
                           "\".\r\nМогу добавить.",
                       "Вопрос", MB_ICONINFORMATION | MB_OKCANCEL) != IDOK)
        return;
    std::string columns = column;
    std::string markers = ":s1";
    std::vector<TVariant> values{name.AsVariant()};
    // For a work the statement ends as ( sWorkName, fWorkRubleCost, fWorkDollarCost ) VALUES (
    // :s1, :f1, :f2 ), with the values in the same order; for a make it stays at :s1.
    for (size_t i = 0; i < book.Prices.size(); ++i) {
        columns += std::string(", ") + book.Prices[i];
        markers += ", :f" + std::to_string(i + 1);
        values.push_back(dataSet.FieldByName(book.Prices[i]).AsVariant());
    }
    Query.Exec("INSERT INTO " + table + " ( " + columns + " ) VALUES ( " + markers + " )", values);
}

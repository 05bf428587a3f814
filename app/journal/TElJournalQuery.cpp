/*
 * Runs single statements on one reused dataset: Prepare closes it, sets text and parameters, then
 * FirstRow or Exec runs it and a TClosing ends it.
 */
#include "journal/TElJournalQuery.h"

#include "db/TField.h"

namespace {

// Closes the dataset when the scope ends. An exception leaving a destructor would terminate the
// program, so one from Close is swallowed.
class TClosing {
public:
    explicit TClosing(TSaDs& dataSet) : Ds(dataSet) {}
    ~TClosing() {
        try {
            Ds.Close();
        } catch (...) {
            // The statement's own error is the one the caller hears of.
        }
    }
    TClosing(const TClosing&) = delete;
    TClosing& operator=(const TClosing&) = delete;

private:
    TSaDs& Ds;
};

} // namespace

TElJournalQuery::TElJournalQuery(TSaDb& db) { Ds.SetSaDb(&db); }

void TElJournalQuery::Prepare(const std::string& sql, const std::vector<TVariant>& params) {
    Ds.Close();
    Ds.SetQuerySql(sql);
    for (size_t i = 0; i < params.size(); ++i) Ds.SetParam(int(i), params[i]);
    ++Runs;
}

std::vector<TVariant> TElJournalQuery::FirstRow(const std::string& sql, const std::vector<TVariant>& params) {
    Prepare(sql, params);
    TClosing closing(Ds);
    Ds.Open();
    // The values are copied out, as the dataset closes on return.
    std::vector<TVariant> row;
    if (!Ds.IsEmpty())
        for (int i = 0; i < Ds.FieldCount(); ++i) row.push_back(Ds.Fields(i).AsVariant());
    return row;
}

void TElJournalQuery::Exec(const std::string& sql, const std::vector<TVariant>& params) {
    Prepare(sql, params);
    TClosing closing(Ds);
    if (!Ds.Connected()) Ds.SetConnected(true);
    Ds.ExecSql();
}

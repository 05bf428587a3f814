/*
 * Text reaches the database along two paths: pieces collected by Feed, with TakeRest handing over
 * the tail once input ends, or a whole script cut by Split without touching the buffer. Neither
 * path executes anything; the caller passes each resulting statement to Run. Run sends transaction
 * words to the shared database component and opens a cursor for the rest. A result set is read
 * completely into strings before PrintTable lays it out, because column widths depend on every
 * row.
 */
#include "TSaIsql.h"

#include "core/Text.h"
#include "dataaccess/TSaDb.h"
#include "dataaccess/TSaDsBase.h"
#include "sql/TDbSqlLexer.h"
#include "sql/TDbSqlScript.h"

#include <ostream>

namespace {

// Statements end with ";" or a line holding only "go", as the engine's script scanner sees them.
constexpr int Separators = dblib::TDbSqlScript::Semicolons | dblib::TDbSqlScript::GoLines;

enum class TTransactionStatement { None, Begin, Commit, Rollback };

// BEGIN / COMMIT / ROLLBACK [TRAN | TRANSACTION | WORK], by the engine's tokens.
TTransactionStatement TransactionStatement(const std::string& statement) {
    std::vector<dblib::TDbToken> words;
    for (dblib::TDbToken& t : dblib::TDbSqlLexer::Tokens(statement))
        if (t.kind != dblib::TDbToken::Space) words.push_back(std::move(t));
    // Only one or two tokens can match, so a longer form such as COMMIT TRAN t1 gives None and Run
    // sends it to the engine as an ordinary statement.
    if (words.empty() || words.size() > 2) return TTransactionStatement::None;
    if (words.size() == 2 && !words[1].IsWord("TRAN") && !words[1].IsWord("TRANSACTION") && !words[1].IsWord("WORK"))
        return TTransactionStatement::None;
    if (words[0].IsWord("BEGIN")) return TTransactionStatement::Begin;
    if (words[0].IsWord("COMMIT")) return TTransactionStatement::Commit;
    if (words[0].IsWord("ROLLBACK")) return TTransactionStatement::Rollback;
    return TTransactionStatement::None;
}

} // namespace

void TSaIsql::Feed(const std::string& text, std::vector<std::string>& ready) {
    // The buffer carries an unfinished statement over to the next call, so a statement may span
    // several pieces of text. New statements are appended to ready, whose earlier contents stay.
    FBuffer += text;
    size_t used = 0;
    for (std::string& statement : dblib::TDbSqlScript::Complete(FBuffer, used, Separators))
        ready.push_back(std::move(statement));
    // Drops just the part the scanner reported as used; keeping it would return the same
    // statements again on the next call.
    FBuffer.erase(0, used);
}

std::string TSaIsql::TakeRest() {
    std::string rest = Trim(FBuffer);
    // Cleared even when the remainder holds no code, so a second call returns an empty string.
    FBuffer.clear();
    return dblib::TDbSqlScript::HasCode(rest) ? rest : std::string();
}

bool TSaIsql::Pending() const { return dblib::TDbSqlScript::HasCode(FBuffer); }

std::vector<std::string> TSaIsql::Split(const std::string& script) {
    return dblib::TDbSqlScript::Split(script, Separators);
}

void TSaIsql::Run(const std::string& statement) {
    // Transactions go through the database component, which otherwise commits every change at
    // once: so what a script rolls back stays undone.
    switch (TransactionStatement(statement)) {
    case TTransactionStatement::Begin: FDb.StartTransaction(); return;
    case TTransactionStatement::Commit: FDb.Commit(); return;
    case TTransactionStatement::Rollback: FDb.Rollback(); return;
    case TTransactionStatement::None: break;
    }
    TSaDsBase stmt(&FDb.DbBase());
    stmt.OpenCursor(statement, TSaDsBase::cfNoScroll, nullptr);
    // No open cursor means there is no result set to describe or fetch; a row count is printed
    // only when it is above zero.
    if (!stmt.CursorOpen()) {
        if (stmt.RowCount() > 0) FOut << "Строк: " << stmt.RowCount() << "\n";
        return;
    }
    std::vector<TSaFieldDesc> cols;
    stmt.DescribeColumns(cols);
    std::vector<std::string> names;
    std::vector<bool> right;
    for (const TSaFieldDesc& col : cols) {
        names.push_back(col.Name);
        TFieldType t = col.FieldType;
        right.push_back(t == ftSmallint || t == ftInteger || t == ftWord || t == ftLargeint || t == ftFloat ||
                        t == ftBCD || t == ftFMTBcd);
    }
    std::vector<std::vector<std::string>> rows;
    while (stmt.Fetch(true, false, 1) != TSaDsBase::fsNotFound) {
        std::vector<std::string> row;
        for (size_t i = 0; i < cols.size(); ++i) {
            TVariant v;
            stmt.ReadColumn(true, int(i), FDb.Translator(), v);
            // NULL is printed as a word, which keeps it distinct from an empty string but not from
            // the text "NULL".
            row.push_back(v.IsNull() ? "NULL" : v.AsString());
        }
        rows.push_back(std::move(row));
    }
    stmt.CloseCursor();
    PrintTable(names, rows, right);
}

void TSaIsql::PrintTable(const std::vector<std::string>& names, const std::vector<std::vector<std::string>>& rows,
                         const std::vector<bool>& rightAligned) {
    std::vector<size_t> widths;
    for (const std::string& n : names) widths.push_back(Utf8Length(n));
    for (const auto& row : rows)
        for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], Utf8Length(row[i]));
    auto line = [&](const std::vector<std::string>& cells, bool header) {
        std::string text;
        for (size_t i = 0; i < cells.size(); ++i) {
            // Widths and cell lengths must both come from Utf8Length: the subtraction is unsigned
            // and would wrap if a cell measured longer than its column. In a numeric column of
            // width 5, "42" gets three spaces in front, while headers are padded on the right.
            std::string pad(widths[i] - Utf8Length(cells[i]), ' ');
            if (i) text += " | ";
            text += !header && rightAligned[i] ? pad + cells[i] : cells[i] + pad;
        }
        FOut << TrimRight(text) << "\n";
    };
    line(names, true);
    std::string rule;
    for (size_t i = 0; i < widths.size(); ++i) {
        // Three characters, matching " | ", so widths 5 and 3 give "------+----" with the plus
        // under the bar.
        if (i) rule += "-+-";
        rule += std::string(widths[i], '-');
    }
    FOut << rule << "\n";
    for (const auto& row : rows) line(row, false);
    FOut << "(строк: " << rows.size() << ")\n";
}

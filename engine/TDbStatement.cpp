/*
 * Turns a caller's SQL text into a prepared statement and answers descriptor requests from what
 * was learned while preparing it. The constructor translates the dialect, puts in variable values,
 * prepares the text and then types the result columns; the order matters because each step works
 * on what the one before left. The column list is built once there, so Describe and SingleTable
 * only read it. Bind keeps no state: it copies a parameter descriptor into whichever driver
 * statement it is given.
 */
#include "TDbStatement.h"

#include "TDbDescriptor.h"
#include "TDbException.h"
#include "sql/TDbSqlLexer.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace dblib {

TDbStatement::TDbStatement(TDbDriver& db, const std::string& text, const TDbVariables* variables)
    : sql_(TDbDialect::Translate(text, db.Flavour())) {
    // Assigning to an unknown variable fails before anything is prepared. Variables inside the
    // assigned expression are replaced first, and Assignment then builds the final text from the
    // result.
    if (sql_.kind == TDbSql::SetVariable) {
        if (!variables || !variables->Has(sql_.name)) throw TDbException(SQLE_VARIABLE_NOT_FOUND, sql_.name);
        sql_.text = variables->Assignment(sql_.name, variables->Substitute(sql_.text));
    } else if (sql_.kind == TDbSql::Plain && variables) {
        sql_.text = variables->Substitute(sql_.text);
    }
    // Other kinds leave stmt_ null, with no columns and a parameter count of 0, so callers must
    // test Stmt() before using it.
    if (sql_.kind == TDbSql::Plain || sql_.kind == TDbSql::Ddl || sql_.kind == TDbSql::SetVariable) {
        size_t tail = 0;
        // A script of the dialect pass runs whole; any other text holds one statement.
        stmt_ = db.Prepare(sql_.text, sql_.script ? nullptr : &tail);
        if (!stmt_) throw TDbException(SQLE_SYNTAX_ERROR, "пустой оператор");
        // One statement per prepare: a second one would otherwise be silently ignored.
        if (!sql_.script)
            for (const TDbToken& t : TDbSqlLexer::Tokens(std::string_view(sql_.text).substr(tail)))
                if (t.kind != TDbToken::Space && !t.IsPunct(";"))
                    throw TDbException(SQLE_SYNTAX_ERROR, "в тексте больше одного оператора");
        DescribeColumns(db);
    }
}

void TDbStatement::DescribeColumns(TDbDriver& db) {
    int n = stmt_->ColumnCount();
    if (n == 0) return;
    std::vector<std::string> exprs = TDbDialect::SelectList(sql_.text);
    // Expressions are matched to columns by position. When the counts differ, as * can cause, all
    // of them are dropped and the column name is typed instead.
    if ((int)exprs.size() != n) exprs.clear();
    std::vector<std::string> tables;
    bool tablesRead = false;
    columns_.reserve((size_t)n);
    for (int i = 0; i < n; ++i) {
        TDbColumnDesc c;
        c.name = stmt_->Name(i);
        c.table = stmt_->TableName(i);
        c.origin = stmt_->OriginName(i);
        std::string decl = stmt_->DeclType(i);
        // A column stays nullable unless the driver finds its base column and reports it NOT NULL,
        // so expressions count as nullable.
        if (!c.table.empty() && !c.origin.empty()) {
            bool notNull = false;
            std::string tableDecl;
            if (db.ColumnDecl(c.table, c.origin, tableDecl, &notNull)) c.nullable = !notNull;
        }
        if (!TDbTypes::FromDecl(decl, c.type)) {
            std::string expr = exprs.empty() ? c.name : exprs[(size_t)i];
            c.type = TDbTypes::FromExpression(expr, [&](const std::string& name) {
                // The FROM clause is parsed only when a name has to be resolved, and at most once
                // for all columns of the statement.
                if (!tablesRead) {
                    tables = TDbDialect::FromTables(sql_.text);
                    tablesRead = true;
                }
                std::string column = name, qualifier;
                auto dot = name.rfind('.');
                if (dot != std::string::npos) column = name.substr(dot + 1);
                // Qualifier and quotes are removed before the lookup: t."Id" is looked up as Id.
                if (!column.empty() && column.front() == '"') column = column.substr(1, column.size() - 2);
                // The first table that knows the column wins; an empty answer makes FromExpression
                // fall back to text.
                for (auto& t : tables) {
                    std::string d;
                    if (db.ColumnDecl(t, column, d)) return d;
                }
                return std::string();
            });
        }
        columns_.push_back(std::move(c));
    }
}

std::string TDbStatement::SingleTable() const {
    if (columns_.empty()) return {};
    std::string table = columns_[0].table;
    // Expressions have an empty table name, so mixing one with table columns gives "".
    for (auto& c : columns_)
        if (c.table != table) return {};
    return table;
}

void TDbStatement::Describe(sqlda* da, unsigned int kind) const {
    TDbDescriptor::Check(da);
    if (kind == SQL_DESCRIBE_INPUT) {
        int n = ParamCount();
        // The full count is stored even when it exceeds sqln, which tells the caller how many
        // entries a complete description needs; only the first sqln are filled.
        da->sqld = (int16_t)n;
        for (int i = 0; i < std::min<int>(n, da->sqln); ++i) {
            sqlvar& v = da->sqlvar[i];
            v.sqltype = DT_STRING | DT_NULLS_ALLOWED;
            v.sqllen = 0;
            v.sqldata = nullptr;
            if (v.sqlind) *v.sqlind = DT_DESCRIBE_INPUT | DT_PROCEDURE_IN;
            v.sqlname.length = 0;
            std::memset(v.sqlname.data, 0, sizeof v.sqlname.data);
        }
        return;
    }
    int n = (int)columns_.size();
    da->sqld = (int16_t)n;
    for (int i = 0; i < std::min<int>(n, da->sqln); ++i) {
        const TDbColumnDesc& c = columns_[(size_t)i];
        sqlvar& v = da->sqlvar[i];
        v.sqltype = (int16_t)(c.type.type | (c.nullable ? DT_NULLS_ALLOWED : 0));
        v.sqllen = c.type.len;
        v.sqldata = nullptr;
        if (v.sqlind) *v.sqlind = 0;
        // Longer names are cut to the buffer, and one that fills it has no terminating zero, so
        // readers must use the length.
        size_t len = std::min(c.name.size(), sizeof v.sqlname.data);
        std::memset(v.sqlname.data, 0, sizeof v.sqlname.data);
        std::memcpy(v.sqlname.data, c.name.data(), len);
        v.sqlname.length = (int16_t)len;
    }
}

void TDbStatement::Bind(TDbDriverStmt& stmt, const sqlda* params, int count) {
    if (params) TDbDescriptor::Check(params);
    std::string storage;
    // Parameters beyond the described ones become NULL: with count 3 and sqld 2, the third is
    // NULL. Surplus descriptor entries are ignored.
    int described = params ? std::min(params->sqld, params->sqln) : 0;
    for (int i = 0; i < count; ++i) {
        if (i < described) stmt.Bind(i + 1, TDbDescriptor::Read(params->sqlvar[i], storage));
        else stmt.Bind(i + 1, TDbValue::OfNull());
    }
}

} // namespace dblib

/*
 * Runs a query as a cursor that can move over its rows, notice rows changed since they were read,
 * and insert, update or delete through them. Fetch turns a request into a row number, steps the
 * query until that row is read, and delivers it. count_ is the number of rows read so far and pos_
 * the caller's place: 0 before the first row, count_ + 1 after the last. A scroll cursor keeps the
 * rows it read in store_; a no-scroll one has only its current row in values_. The connection may
 * suspend an open cursor around a transaction, and the next step runs the query again up to the
 * same count.
 */
#include "TDbCursor.h"

#include "TDbConnection.h"
#include "TDbDescriptor.h"
#include "TDbException.h"
#include "TDbStatement.h"
#include "sql/TDbSqlLexer.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace dblib {

namespace {

std::string Quote(const std::string& name) { return TDbSqlLexer::QuoteName(name); }

// True when the statement has, outside quotes and comments, a word of the list (each as upper
// case).
bool HasAnyWord(const std::vector<TDbToken>& tokens, std::initializer_list<const char*> words) {
    for (const TDbToken& t : tokens)
        for (const char* w : words)
            if (t.IsWord(w)) return true;
    return false;
}

// Already quoted, since it goes into SQL text as it stands: as the alias of the added column and
// in the WHERE of Reread.
constexpr const char* kRowidName = "\"__dblib_rowid\"";

// True when an ORDER BY names a result column by its number, which the extra row-id column
// would shift.
bool PositionalOrder(const std::vector<TDbToken>& tokens) {
    // "ORDER BY 2" and "ORDER BY name, 3" match, "ORDER BY price * 2" does not. The flag stays on
    // to the end of the text, so a number after a later comma counts too; the cursor then merely
    // goes without a row id.
    bool inOrder = false;
    const TDbToken* prev = nullptr;
    for (auto& t : tokens) {
        if (t.kind == TDbToken::Space) continue;
        if (prev && prev->IsWord("ORDER") && t.IsWord("BY")) inOrder = true;
        else if (inOrder && t.kind == TDbToken::Number && prev && (prev->IsWord("BY") || prev->IsPunct(",")))
            return true;
        prev = &t;
    }
    return false;
}

} // namespace

TDbCursor::TDbCursor(TDbConnection& conn, TDbStatement& stmt, db_stmt_no stmtNo, const std::string& name,
                     unsigned int options)
    : conn_(conn), stmt_(stmt), stmtNo_(stmtNo), name_(name), options_(options),
      scroll_((options & CUR_NOSCROLL) == 0) {
    // A cursor needs result columns; a statement without them is refused at declaration, not at
    // open.
    if (!stmt.Stmt() || stmt.Columns().empty()) throw TDbException(SQLE_INVALID_STATEMENT);
    runText_ = stmt.Sql().text;
    // A single-table query also reads the row id, so that the row can be read again, changed
    // and deleted through the cursor.
    auto tokens = TDbSqlLexer::Tokens(runText_);
    size_t first = 0;
    while (first < tokens.size() && tokens[first].kind == TDbToken::Space) ++first;
    // Empty for a query over no single table or when the driver has no row id for it. The cursor
    // can then still read, but Update and Delete refuse it.
    std::string rowid = Table().empty() ? std::string() : conn.Driver().RowIdOf(Table());
    // With these words a result row no longer stands for one table row, or the extra column would
    // alter the result, as it would under DISTINCT.
    if (!rowid.empty() && first < tokens.size() && tokens[first].IsWord("SELECT") && !PositionalOrder(tokens) &&
        !HasAnyWord(tokens, {"GROUP", "DISTINCT", "UNION", "INTERSECT", "EXCEPT"})) {
        // With R as the driver's row id expression, "SELECT name FROM t" becomes "SELECT R AS
        // "__dblib_rowid", name FROM t".
        std::string augmented = TDbSqlLexer::Join({tokens.begin(), tokens.begin() + first + 1}) + " " + rowid + " AS " +
                                kRowidName + "," + TDbSqlLexer::Join({tokens.begin() + first + 1, tokens.end()});
        try {
            run_ = conn.Driver().Prepare(augmented);
            // Exactly one column more shows that the insertion was understood as meant. base_ = 1
            // then says that the caller's columns start at index 1 of run_.
            if (run_ && run_->ColumnCount() == ColumnCount() + 1) {
                runText_ = augmented;
                base_ = 1;
            } else {
                run_.reset();
            }
        } catch (const TDbException&) {
            // A failed attempt is not an error for the caller: the original text is prepared below
            // instead.
            run_.reset();
        }
    }
    if (!run_) run_ = conn.Driver().Prepare(runText_);
    run_->FetchInBatches();
    // Holds the caller's columns only; the row id is kept apart in rowid_.
    values_.resize((size_t)ColumnCount());
}

int TDbCursor::ColumnCount() const { return (int)stmt_.Columns().size(); }
std::string TDbCursor::Table() const { return stmt_.SingleTable(); }

void TDbCursor::Open(const sqlda* params) {
    if (open_) throw TDbException(SQLE_CURSOR_ALREADY_OPEN, name_);
    run_->Reset();
    int count = run_->ParamCount();
    TDbStatement::Bind(*run_, params, count);
    // Keep the values for reading rows again.
    paramStore_.assign((size_t)count, std::string());
    params_.assign((size_t)count, TDbValue());
    // Without a descriptor no value is read, and the kept parameters stay default ones.
    int described = params ? std::min(params->sqld, params->sqln) : 0;
    for (int i = 0; i < count && i < described; ++i) {
        std::string tmp;
        TDbValue v = TDbDescriptor::Read(params->sqlvar[i], tmp);
        if (v.kind == TDbValue::Text || v.kind == TDbValue::Blob) {
            // The value only points at bytes of the descriptor or of tmp, but Restart and Reread
            // bind it long after this call. The copy is kept and pointed at; paramStore_ got its
            // full size above, so its strings do not move.
            paramStore_[(size_t)i] = std::string(v.s);
            v.s = paramStore_[(size_t)i];
        }
        params_[(size_t)i] = v;
    }
    store_ = TDbRowStore();
    pos_ = count_ = 0;
    exhausted_ = restart_ = false;
    open_ = true;
}

// The statement stays prepared, so the cursor can be opened again with other parameters.
void TDbCursor::Close() {
    if (!open_) throw TDbException(SQLE_CURSOR_NOT_OPEN, name_);
    open_ = false;
    run_->Reset();
    store_ = TDbRowStore();
}

// Finds the old place by counting: with count_ 3 it steps over three rows, and the next Step reads
// the fourth. If the query now returns fewer rows, the cursor is at its end.
void TDbCursor::Restart() {
    restart_ = false;
    run_->Reset();
    for (size_t i = 0; i < params_.size(); ++i) run_->Bind((int)i + 1, params_[i]);
    for (int64_t k = 0; k < count_; ++k)
        if (!run_->Step()) {
            exhausted_ = true;
            return;
        }
    // The values of a no-scroll cursor point into the statement's row, so they are taken anew
    // after the rerun.
    if (!scroll_ && count_ > 0) ReadCurrent();
}

void TDbCursor::Suspend() {
    // A closed, finished or already suspended cursor holds no running query, so there is nothing
    // to let go.
    if (!open_ || exhausted_ || restart_) return;
    if (!scroll_ && count_ > 0) {
        // The current row of a no-scroll cursor lives in the statement: keep a copy.
        store_.Clear();
        store_.Append(rowid_, values_);
        // Points values_ at the copy, because the Reset below ends the life of the bytes it
        // pointed to.
        store_.Get(1, rowid_, values_);
    }
    run_->Reset();
    restart_ = true;
}

void TDbCursor::Step() {
    // Has to precede the exhausted_ test, because the rerun itself may find the end.
    if (restart_) Restart();
    if (exhausted_) return;
    bool row;
    try {
        row = run_->Step();
    } catch (...) {
        // A failed or cancelled step leaves the statement reset: start again next time.
        restart_ = true;
        throw;
    }
    if (!row) {
        exhausted_ = true;
        // Ends the read at once; in SQLite a statement left running would hold on to its snapshot.
        run_->Reset();
        return;
    }
    ReadCurrent();
    // The values last only until the next step, so a scroll cursor must copy each row now to be
    // able to go back to it.
    if (scroll_) store_.Append(rowid_, values_);
    ++count_;
}

void TDbCursor::ReadCurrent() {
    run_->Row(base_, ColumnCount(), values_.data());
    rowid_ = 0;
    if (base_) {
        TDbValue id;
        run_->Row(0, 1, &id);
        rowid_ = id.i;
    }
}

// The values in now still point into reread_, so callers may reset that statement only after this
// has copied them. A no-scroll cursor uses store_ as a holder for just one row.
void TDbCursor::ReplaceCurrent(int64_t t, const std::vector<TDbValue>& now) {
    if (scroll_) {
        store_.Replace(t, rowid_, now);
        store_.Get(t, rowid_, values_);
    } else {
        store_.Clear();
        store_.Append(rowid_, now);
        store_.Get(1, rowid_, values_);
    }
}

// True only when this call itself read row t, so that values_ holds it fresh. It is false both
// when the row had been read before and when the end came first; Fetch tells these apart by
// comparing t with count_.
bool TDbCursor::Reach(int64_t t) {
    bool stepped = false;
    while (count_ < t && !exhausted_) {
        Step();
        stepped = true;
    }
    return stepped && count_ == t;
}

void TDbCursor::ReadAll() {
    while (!exhausted_) Step();
}

int TDbCursor::Fetch(unsigned int kind, int32_t offset, sqlda* da, int32_t& rowCount) {
    if (!open_) throw TDbException(SQLE_CURSOR_NOT_OPEN, name_);
    if (da) TDbDescriptor::Check(da);
    rowCount = 0;
    int64_t t;
    if (kind == CUR_ABSOLUTE) {
        if (offset < 0) {
            if (!scroll_) throw TDbException(SQLE_NO_SCROLL);
            ReadAll();
            // Counting from the end needs the total, hence ReadAll. With 10 rows, -1 gives 10, the
            // last row, and -11 gives 0, before the first.
            t = count_ + 1 + offset;
        } else {
            t = offset;
        }
    } else if (kind == CUR_RELATIVE) {
        // Offset 0 delivers the current row again, which is how a caller learns that it has
        // changed.
        t = pos_ + offset;
    } else {
        throw TDbException(SQLE_INVALID_PARAMETER, "вид выборки");
    }
    // The second test matters when a step threw on the way: with pos_ 2 and count_ 5, row 4 lies
    // ahead of the caller but has already been passed.
    if (!scroll_ && (t < pos_ || (t >= 1 && t < count_))) throw TDbException(SQLE_NO_SCROLL);
    if (t >= 1) {
        bool fresh = Reach(t);
        if (t <= count_) {
            pos_ = t;
            rowCount = 1;
            return Deliver(t, fresh, da);
        }
        // The row count takes the caller from the position it asked for to the one reached:
        // negative past the end, positive before the start.
        pos_ = count_ + 1;
        // With 10 rows, asking for row 13 leaves pos_ at 11 and gives 11 - 13 = -2; asking for row
        // 11 gives 0.
        rowCount = (int32_t)std::max<int64_t>(pos_ - t, INT32_MIN);
        return SQLE_NOTFOUND;
    }
    pos_ = 0;
    // A target of -3 gives 3; the target 0 gives 0.
    rowCount = (int32_t)std::min<int64_t>(-t, INT32_MAX);
    return SQLE_NOTFOUND;
}

int TDbCursor::Deliver(int64_t t, bool fresh, sqlda* da) {
    // A row just read is in values_ already (a no-scroll cursor keeps its current row there).
    if (!fresh && scroll_) store_.Get(t, rowid_, values_);
    int code = 0;
    // A row read earlier is compared with the table again, provided it has a row id and the cursor
    // is not insensitive. A vanished row yields the error code, yet its old values are still
    // written to the descriptor.
    if (!fresh && base_ && (options_ & CUR_INSENSITIVE) == 0) {
        std::vector<TDbValue> now(values_.size());
        if (!Reread(rowid_, now)) {
            code = SQLE_NO_CURRENT_ROW;
        } else {
            if (now != values_) {
                code = SQLE_ROW_UPDATED_WARNING;
                // The new values are stored, so the next fetch warns only if the row has changed
                // once more.
                ReplaceCurrent(t, now);
            }
            reread_->Reset();
        }
    }
    if (da) {
        int n = std::min<int>({da->sqld, da->sqln, ColumnCount()});
        for (int i = 0; i < n; ++i) TDbDescriptor::Write(da->sqlvar[i], values_[(size_t)i]);
    }
    return code;
}

bool TDbCursor::Reread(int64_t rowid, std::vector<TDbValue>& values) {
    // Wraps the cursor's own query, so a row that no longer meets its WHERE counts as gone too.
    // Needs the row id column, so callers check base_ first. Prepared once and then reused.
    if (!reread_)
        reread_ = conn_.Driver().Prepare("SELECT * FROM (" + runText_ + ") AS dblib_q WHERE " + kRowidName + " = ?");
    reread_->Reset();
    for (size_t i = 0; i < params_.size(); ++i) reread_->Bind((int)i + 1, params_[i]);
    // The row id's mark comes after those of the inner query, so it takes the last number.
    reread_->Bind((int)params_.size() + 1, TDbValue::OfInt(rowid));
    if (!reread_->Step()) {
        reread_->Reset();
        return false;
    }
    for (size_t i = 0; i < values.size(); ++i) values[i] = reread_->Column((int)i + 1);
    // The statement is left on its row because values point into it; the caller resets it when
    // done with them.
    return true;
}

void TDbCursor::CurrentRow(int64_t& rowid) {
    if (!open_) throw TDbException(SQLE_CURSOR_NOT_OPEN, name_);
    if (pos_ < 1 || pos_ > count_) throw TDbException(SQLE_NO_CURRENT_ROW);
    // Fetch may have left another row in values_, for instance after running past the end or a
    // failed step, so the row at pos_ is loaded again.
    if (scroll_) store_.Get(pos_, rowid_, values_);
    rowid = rowid_;
}

void TDbCursor::Put(const sqlda* values, sqlda* into, int32_t& rowCount) {
    if (!open_) throw TDbException(SQLE_CURSOR_NOT_OPEN, name_);
    TDbDescriptor::Check(values);
    std::string table = Table();
    if (table.empty()) throw TDbException(SQLE_NON_UPDATEABLE_CURSOR, name_);
    const auto& cols = stmt_.Columns();
    int n = std::min<int>({values->sqld, values->sqln, ColumnCount()});
    // NULL values are left out, so that the column's default (or a generated key) applies.
    std::vector<std::string> store((size_t)n);
    std::vector<TDbValue> bound;
    std::string names, marks;
    for (int i = 0; i < n; ++i) {
        // A computed column has no table column behind it and cannot be stored.
        if (cols[(size_t)i].origin.empty()) continue;
        TDbValue v = TDbDescriptor::Read(values->sqlvar[i], store[(size_t)i]);
        if (v.IsNull()) continue;
        if (!names.empty()) {
            names += ", ";
            marks += ", ";
        }
        names += Quote(cols[(size_t)i].origin);
        marks += "?";
        bound.push_back(v);
    }
    // For columns id and name with id NULL, only name is listed, with one mark. If nothing is
    // left, DEFAULT VALUES still inserts a row.
    std::string sql = names.empty() ? "INSERT INTO " + Quote(table) + " DEFAULT VALUES"
                                    : "INSERT INTO " + Quote(table) + " (" + names + ") VALUES (" + marks + ")";
    if (into) {
        // The stored row (generated key and defaults included) comes back with the insert.
        TDbDescriptor::Check(into);
        std::string list;
        for (int i = 0; i < ColumnCount(); ++i) {
            if (i) list += ", ";
            // NULL stands in for a computed column, so the returned values keep the positions of
            // the cursor's columns.
            list += cols[(size_t)i].origin.empty() ? std::string("NULL") : Quote(cols[(size_t)i].origin);
        }
        sql += " RETURNING " + list;
    }
    // Comes after the checks, so a bad descriptor or a cursor without a table opens no
    // transaction.
    conn_.BeforeWrite();
    auto ins = conn_.Driver().Prepare(sql);
    for (size_t i = 0; i < bound.size(); ++i) ins->Bind((int)i + 1, bound[i]);
    if (into && ins->Step()) {
        int m = std::min<int>({into->sqld, into->sqln, ColumnCount()});
        for (int i = 0; i < m; ++i) TDbDescriptor::Write(into->sqlvar[i], ins->Column(i));
    }
    while (ins->Step()) {}
    rowCount = 1;
}

void TDbCursor::Update(const sqlda* values, int32_t& rowCount) {
    TDbDescriptor::Check(values);
    int64_t rowid = 0;
    CurrentRow(rowid);
    std::string table = Table();
    if (table.empty() || !base_) throw TDbException(SQLE_NON_UPDATEABLE_CURSOR, name_);
    const auto& cols = stmt_.Columns();
    int n = std::min<int>({values->sqld, values->sqln, ColumnCount()});
    std::vector<std::string> store((size_t)n);
    std::vector<TDbValue> bound;
    std::string sets;
    for (int i = 0; i < n; ++i) {
        // Unlike in Put, a NULL value is written here: it sets the column to NULL.
        if (cols[(size_t)i].origin.empty()) continue;
        if (!sets.empty()) sets += ", ";
        sets += Quote(cols[(size_t)i].origin) + " = ?";
        bound.push_back(TDbDescriptor::Read(values->sqlvar[i], store[(size_t)i]));
    }
    if (sets.empty()) throw TDbException(SQLE_NON_UPDATEABLE_CURSOR, name_);
    conn_.BeforeWrite();
    auto upd = conn_.Driver().Prepare("UPDATE " + Quote(table) + " SET " + sets + " WHERE " +
                                      conn_.Driver().RowIdOf(table) + " = ?");
    for (size_t i = 0; i < bound.size(); ++i) upd->Bind((int)i + 1, bound[i]);
    upd->Bind((int)bound.size() + 1, TDbValue::OfInt(rowid));
    while (upd->Step()) {}
    rowCount = (int32_t)conn_.Driver().Changes();
    // No row with this id is left, so it was deleted after the cursor read it.
    if (rowCount == 0) throw TDbException(SQLE_NO_CURRENT_ROW);
    // The cursor's own change is not a change "since it was read".
    std::vector<TDbValue> now(values_.size());
    // If the change takes the row out of the query, the old values stay, and a later fetch reports
    // the row as gone.
    if (Reread(rowid, now)) {
        ReplaceCurrent(pos_, now);
        reread_->Reset();
    }
}

// The cursor keeps its place and its copy of the row; unless it is insensitive, fetching that row
// again reports SQLE_NO_CURRENT_ROW.
void TDbCursor::Delete(int32_t& rowCount) {
    int64_t rowid = 0;
    CurrentRow(rowid);
    std::string table = Table();
    if (table.empty() || !base_) throw TDbException(SQLE_NON_UPDATEABLE_CURSOR, name_);
    conn_.BeforeWrite();
    auto del =
        conn_.Driver().Prepare("DELETE FROM " + Quote(table) + " WHERE " + conn_.Driver().RowIdOf(table) + " = ?");
    del->Bind(1, TDbValue::OfInt(rowid));
    while (del->Step()) {}
    rowCount = (int32_t)conn_.Driver().Changes();
    if (rowCount == 0) throw TDbException(SQLE_NO_CURRENT_ROW);
}

// Hands out one column of the current row in pieces, into the first variable of the descriptor;
// the caller repeats the call with a growing offset. The row is taken as last read, without
// looking at the table again.
void TDbCursor::GetData(unsigned int column, uint32_t offset, sqlda* da, int32_t& rowCount) {
    TDbDescriptor::Check(da);
    int64_t rowid = 0;
    CurrentRow(rowid);
    if (column < 1 || (int)column > ColumnCount()) throw TDbException(SQLE_INVALID_PARAMETER, "номер столбца");
    if (da->sqln < 1) throw TDbException(SQLE_INVALID_DESCRIPTOR);
    sqlvar& var = da->sqlvar[0];
    const TDbValue& v = values_[column - 1];
    rowCount = 0;
    if (v.IsNull()) {
        if (var.sqlind) *var.sqlind = -1;
        if (var.sqldata && (var.sqltype & DT_TYPES) != DT_STRING) std::memset(var.sqldata, 0, 2);
        else if (var.sqldata) *static_cast<char*>(var.sqldata) = 0;
        return;
    }
    if (!var.sqldata) throw TDbException(SQLE_INVALID_DESCRIPTOR);
    std::string tmp;
    std::string_view bytes;
    if (v.kind == TDbValue::Text || v.kind == TDbValue::Blob) {
        bytes = v.s;
    } else {
        // Numbers are handed out as text, and offset then counts characters of that text.
        char buf[64];
        if (v.kind == TDbValue::Int) std::snprintf(buf, sizeof buf, "%lld", (long long)v.i);
        else std::snprintf(buf, sizeof buf, "%.15g", v.d);
        tmp = buf;
        bytes = tmp;
    }
    int type = var.sqltype & DT_TYPES;
    int len = std::max<int>(var.sqllen, 0);
    size_t room;
    char* p = static_cast<char*>(var.sqldata);
    switch (type) {
    case DT_VARCHAR:
    // sqllen counts data bytes only; the length prefix comes on top, so the buffer needs sqllen +
    // 2 bytes here and sqllen + 4 for the long types.
    case DT_BINARY: room = (size_t)len; break;
    // One byte is kept for the closing zero: sqllen 10 carries 9 bytes.
    case DT_STRING: room = (size_t)std::max(len - 1, 0); break;
    case DT_FIXCHAR: room = (size_t)len; break;
    case DT_LONGVARCHAR:
    case DT_LONGBINARY: room = (size_t)len; break;
    default: throw TDbException(SQLE_INVALID_DESCRIPTOR);
    }
    // Past the end the piece is empty but still points into the value, never at null.
    std::string_view piece = bytes.substr(std::min<size_t>(offset, bytes.size()), room);
    switch (type) {
    case DT_VARCHAR:
    case DT_BINARY: {
        uint16_t n = (uint16_t)piece.size();
        // Copied bytewise because the caller's buffer need not be aligned for an integer.
        std::memcpy(p, &n, 2);
        std::memcpy(p + 2, piece.data(), piece.size());
        break;
    }
    case DT_STRING:
        std::memcpy(p, piece.data(), piece.size());
        p[piece.size()] = 0;
        break;
    // Nothing is padded; bytes after the piece keep their former content.
    case DT_FIXCHAR: std::memcpy(p, piece.data(), piece.size()); break;
    default: {
        uint32_t n = (uint32_t)piece.size();
        std::memcpy(p, &n, 4);
        std::memcpy(p + 4, piece.data(), piece.size());
    }
    }
    size_t after = (size_t)offset + piece.size();
    // The indicator tells how much is still to come, capped at what 16 bits hold. For 100 bytes
    // read 40 at a time it gives 60, 20 and 0, while rowCount is 100 each time.
    if (var.sqlind) *var.sqlind = after < bytes.size() ? (int16_t)std::min<size_t>(bytes.size() - after, 32767) : 0;
    rowCount = (int32_t)std::min<size_t>(bytes.size(), INT32_MAX);
}

} // namespace dblib

#pragma once
// One SQL statement with its cursor, driven through the statement operations of the binding.
// Prepares a text (declaring a cursor named "st" + a process-wide number that never repeats),
// describes result columns (OutDesc) and parameters (BindDesc, renewed at every Prepare so that
// parameter types follow the values), binds values, opens, fetches, executes, inserts through
// the cursor, and converts values between descriptor variables and TVariant values or column
// slots. The binding is not owned; without one every operation does nothing.
//
// States: unprepared -> prepared (SqlText, StmtNo, CursorName, OutDesc) -> open -> closed (still
// prepared) -> unprepared by UnPrepare, a Prepare with another text or flags, SetDbBase with
// another binding, or destruction.

#include "dataaccess/SaTypes.h"
#include "dataaccess/TSaFieldDesc.h"
#include "dataaccess/TSaParams.h"

#include <esqlgate.h>

#include <string>
#include <vector>

class TSaDbBase;

class TSaDsBase {
public:
    // Cursor flags.
    enum : int { cfDynamicScroll = 1, cfNoScroll = 2, cfInsensitive = 4 };
    // Fetch results.
    enum : int { fsOk = 0, fsNotFound = 1, fsNoCurrentRow = 2, fsRowChanged = 3 };

    explicit TSaDsBase(TSaDbBase* dbBase = nullptr);
    ~TSaDsBase();
    TSaDsBase(const TSaDsBase&) = delete;
    TSaDsBase& operator=(const TSaDsBase&) = delete;

    TSaDbBase* DbBase() const { return FDbBase; }
    void SetDbBase(TSaDbBase* dbBase);
    int CursorFlags() const { return FCursorFlags; }
    db_stmt_no StmtNo() const { return FStmtNo; }
    const std::string& SqlText() const { return FSqlText; }
    const std::string& CursorName() const { return FCursorName; }
    bool BindFilled() const { return FBindFilled; }
    SQLDA* OutDesc() const { return FOutDesc; }
    SQLDA* BindDesc() const { return FBindDesc; }
    bool CursorOpen() const { return FCursorOpen; }
    int RowCount() const { return FRowCount; }

    void Prepare(const std::string& text, int flags, TSaParams* params);
    void UnPrepare() { Prepare(std::string(), 0, nullptr); }
    void BindParams(TSaParams* params);
    void ReadOutParams(TSaParams* params);

    // A text without parameters or result, at once.
    void ExecImmediate(const std::string& text);
    // Executes the prepared statement; RowCount takes the engine's row count.
    void Execute(TSaParams* params);
    void ExecSql(const std::string& text, TSaParams* params);
    // Opens a cursor on the text; a text without result columns is executed instead. Reopening
    // the same text moves a scrolling cursor back before its first row.
    void OpenCursor(const std::string& text, int flags, TSaParams* params);
    void CloseCursor();
    // withData false only moves; absolute positions at row `offset` (0 before the first, -1 the
    // last), else moves `offset` rows. fsNotFound also without a binding or an open cursor.
    int Fetch(bool withData, bool absolute, int offset);
    // Inserts a row through the open cursor with OutDesc's values.
    void PutRow();
    // Gives fixed-text result variables back the length words they had after prepare.
    void RestoreCharLengths();

    // fromResult selects OutDesc, else BindDesc; an index outside the descriptor does nothing.
    void ReadColumn(bool fromResult, int index, TSaTranslator translator, TVariant& value);
    void ReadColumn(bool fromResult, int index, TSaTranslator translator, uint8_t* slot);
    void WriteColumn(bool toResult, int index, TSaTranslator translator, const TVariant& value);
    void WriteColumn(bool toResult, int index, TSaTranslator translator, const uint8_t* slot);

    // The result columns as field descriptions; 0 (and no descriptions) without result columns.
    int DescribeColumns(std::vector<TSaFieldDesc>& descs);

private:
    sqlvar* Var(bool result, int index) const;
    // The whole long value of a result column of the current row, read in pieces.
    std::string ReadLongData(int index, bool& isNull);
    // Reads a column into a value or a slot, long data in pieces.
    template <typename Target>
    void ReadColumnInto(bool fromResult, int index, TSaTranslator translator, Target&& target);
    void ReleaseStatement();
    void DescribeParams(TSaParams* params);

    TSaDbBase* FDbBase = nullptr;
    int FCursorFlags = 0;
    db_stmt_no FStmtNo = 0;
    std::string FSqlText;
    bool FBindFilled = false;
    std::string FCursorName;
    SQLDA* FOutDesc = nullptr;
    SQLDA* FBindDesc = nullptr;
    bool FCursorOpen = false;
    std::vector<int16_t> FSavedLens;
    int FRowCount = 0;
};

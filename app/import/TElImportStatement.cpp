/*
 * Runs one SQL text repeatedly with new parameter values: the constructor parses the markers, Set
 * fills them by position counted from 0, and Execute or Count sends text and parameters together.
 */
#include "import/TElImportStatement.h"

#include "dataaccess/TSaDb.h"

TElImportStatement::TElImportStatement(TSaDb& db, const std::string& text) : FDb(db), FStmt(&db.DbBase()) {
    FText = FParams.ParseParams(text);
}

TElImportStatement& TElImportStatement::Set(int index, const TVariant& value) {
    FParams.Visible(index).SetValue(value);
    return *this;
}

void TElImportStatement::Execute() { FStmt.ExecSql(FText, &FParams); }

int64_t TElImportStatement::Count() {
    FStmt.OpenCursor(FText, TSaDsBase::cfNoScroll, &FParams);
    TVariant value;
    // Without a row the value stays null, which becomes 0 below.
    if (FStmt.Fetch(true, false, 1) == TSaDsBase::fsOk) FStmt.ReadColumn(true, 0, FDb.Translator(), value);
    FStmt.CloseCursor();
    return value.IsNull() ? 0 : value.AsInt64();
}

std::string FormatSql(const std::string& format, std::initializer_list<const char*> names) {
    std::string out;
    auto name = names.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        // Once the names run out, a further "%s" is copied as it stands.
        if (format.compare(i, 2, "%s") == 0 && name != names.end()) {
            out += *name++;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

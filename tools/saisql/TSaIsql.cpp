#include "TSaIsql.h"

#include "core/Text.h"
#include "dataaccess/TSaDb.h"
#include "dataaccess/TSaDsBase.h"

#include <cctype>
#include <ostream>

namespace {

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Position just after the end of the first complete statement in text, or npos.
size_t StatementEnd(const std::string& text, size_t& bodyEnd) {
    int depth = 0;
    size_t i = 0;
    size_t lineStart = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\'' || c == '"') {
            size_t close = text.find(c, i + 1);
            if (close == std::string::npos) return std::string::npos;
            i = close + 1;
            continue;
        }
        if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
            size_t nl = text.find('\n', i);
            if (nl == std::string::npos) return std::string::npos;
            i = nl;
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            size_t close = text.find("*/", i + 2);
            if (close == std::string::npos) return std::string::npos;
            i = close + 2;
            continue;
        }
        if (c == '\n') {
            std::string line = Trim(std::string_view(text).substr(lineStart, i - lineStart));
            if (depth == 0 && SameTextAscii(line, "go")) {
                bodyEnd = lineStart;
                return i + 1;
            }
            lineStart = i + 1;
            ++i;
            continue;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) && (i == 0 || !IsWordChar(text[i - 1]))) {
            size_t e = i;
            while (e < text.size() && IsWordChar(text[e])) ++e;
            std::string word = UpperCaseAscii(text.substr(i, e - i));
            if (word == "BEGIN" || word == "CASE") ++depth;
            else if (word == "END" && depth > 0) --depth;
            i = e;
            continue;
        }
        if (c == ';' && depth == 0) {
            bodyEnd = i;
            return i + 1;
        }
        ++i;
    }
    return std::string::npos;
}

// A statement with only comments and blanks is nothing to run.
bool HasCode(const std::string& statement) {
    size_t i = 0;
    while (i < statement.size()) {
        if (statement.compare(i, 2, "--") == 0) {
            size_t nl = statement.find('\n', i);
            if (nl == std::string::npos) return false;
            i = nl + 1;
        } else if (statement.compare(i, 2, "/*") == 0) {
            size_t close = statement.find("*/", i + 2);
            if (close == std::string::npos) return false;
            i = close + 2;
        } else if (std::isspace(static_cast<unsigned char>(statement[i]))) {
            ++i;
        } else {
            return true;
        }
    }
    return false;
}

} // namespace

void TSaIsql::Feed(const std::string& text, std::vector<std::string>& ready) {
    FBuffer += text;
    for (;;) {
        size_t bodyEnd = 0;
        size_t end = StatementEnd(FBuffer, bodyEnd);
        if (end == std::string::npos) return;
        std::string statement = Trim(std::string_view(FBuffer).substr(0, bodyEnd));
        FBuffer.erase(0, end);
        if (HasCode(statement)) ready.push_back(statement);
    }
}

std::string TSaIsql::TakeRest() {
    std::string rest = Trim(FBuffer);
    FBuffer.clear();
    return HasCode(rest) ? rest : std::string();
}

bool TSaIsql::Pending() const { return HasCode(FBuffer); }

std::vector<std::string> TSaIsql::Split(const std::string& script) {
    std::vector<std::string> out;
    size_t pos = 0;
    std::string buffer = script;
    if (buffer.empty() || buffer.back() != '\n') buffer += '\n';
    for (;;) {
        size_t bodyEnd = 0;
        size_t end = StatementEnd(buffer.substr(pos), bodyEnd);
        if (end == std::string::npos) break;
        std::string statement = Trim(std::string_view(buffer).substr(pos, bodyEnd));
        if (HasCode(statement)) out.push_back(statement);
        pos += end;
    }
    std::string rest = Trim(std::string_view(buffer).substr(pos));
    if (HasCode(rest)) out.push_back(rest);
    return out;
}

void TSaIsql::Run(const std::string& statement) {
    TSaDsBase stmt(&FDb.DbBase());
    stmt.OpenCursor(statement, TSaDsBase::cfNoScroll, nullptr);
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
            std::string pad(widths[i] - Utf8Length(cells[i]), ' ');
            if (i) text += " | ";
            text += !header && rightAligned[i] ? pad + cells[i] : cells[i] + pad;
        }
        FOut << TrimRight(text) << "\n";
    };
    line(names, true);
    std::string rule;
    for (size_t i = 0; i < widths.size(); ++i) {
        if (i) rule += "-+-";
        rule += std::string(widths[i], '-');
    }
    FOut << rule << "\n";
    for (const auto& row : rows) line(row, false);
    FOut << "(строк: " << rows.size() << ")\n";
}

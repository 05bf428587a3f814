#include "dataaccess/SaMonitorText.h"

#include "sql/TDbSqlLexer.h"

namespace {

constexpr const char* Stars = "********";

} // namespace

std::string SaMonitorText(std::string_view sql, const std::function<std::string(int)>& value) {
    // Tokens as the engine reads them: quotes and comments are never looked into, and comments
    // between IDENTIFIED, BY and the password change nothing.
    const std::vector<dblib::TDbToken> tokens = dblib::TDbSqlLexer::Tokens(sql);
    std::string out;
    out.reserve(sql.size());
    int marker = 0;
    const dblib::TDbToken* last = nullptr;   // the last significant token
    const dblib::TDbToken* before = nullptr; // the one before it
    for (const dblib::TDbToken& t : tokens) {
        if (t.kind == dblib::TDbToken::Space) {
            out += t.text;
            continue;
        }
        // The password follows IDENTIFIED BY; a statement that lost its BY still holds one.
        const bool password = last && ((before && last->IsWord("BY") && before->IsWord("IDENTIFIED")) ||
                                       (last->IsWord("IDENTIFIED") && !t.IsWord("BY")));
        if (t.kind == dblib::TDbToken::Param && t.text == "?") {
            out += password ? std::string("'") + Stars + "'" : value ? value(marker) : t.text;
            ++marker;
        } else if (password && (t.kind == dblib::TDbToken::Literal || t.kind == dblib::TDbToken::QuotedName)) {
            const char open = t.text[0];
            out += open;
            out += Stars;
            out += open == '[' ? ']' : open;
        } else if (password) {
            out += Stars;
        } else {
            out += t.text;
        }
        before = last;
        last = &t;
    }
    return out;
}

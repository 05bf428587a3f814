/*
 * Keeps the two argument sources in function-local statics and searches them on request. The real
 * arguments are held as a ready list, while the additional line is held as raw text and split
 * again on each query, so a new line takes effect at once. The sources start out empty, so they
 * have to be filled before the first lookup.
 */
#include "controls/base/CmdLine.h"

#include "controls/base/TRegularFileIn.h"
#include "core/Text.h"

namespace {

std::vector<std::string>& RealArgs() {
    static std::vector<std::string> args;
    return args;
}

std::string& AddLine() {
    static std::string line;
    return line;
}

// A token starts at its first kept character, so a"b c"d gives the single token ab cd, and an
// empty pair of quotes gives no token.
std::vector<std::string> AddCmdLineTokens() {
    std::vector<std::string> tokens;
    bool inQuote = false, inToken = false;
    const std::string& line = AddLine();
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"' && inQuote && i + 1 < line.size() && line[i + 1] == '"') {
            // Two double quotes inside a quoted stretch stand for one.
            if (!inToken) tokens.emplace_back();
            tokens.back() += c;
            inToken = true;
            ++i;
        } else if (c == '"') {
            inQuote = !inQuote;
        } else if (c == ' ' && !inQuote) {
            inToken = false;
        } else {
            if (!inToken) tokens.emplace_back();
            tokens.back() += c;
            inToken = true;
        }
    }
    return tokens;
}

} // namespace

void SetCmdLineArgs(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    SetCmdLineArgs(std::move(args));
}

void SetCmdLineArgs(std::vector<std::string> args) { RealArgs() = std::move(args); }

void ReadAddCmdLine(const std::string& path) {
    TRegularFileIn file(path);
    if (!file.IsOpen()) return;
    std::string line;
    char c;
    while (file.get(c)) {
        // Byte 26, the DOS end-of-file mark, ends the line just as a line feed does.
        if (c == '\n' || c == 26) break;
        line += c;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    AddLine() = std::move(line);
}

const std::string& AddCmdLine() { return AddLine(); }
void SetAddCmdLine(std::string line) { AddLine() = std::move(line); }

int AddCmdLineCount() { return static_cast<int>(AddCmdLineTokens().size()); }

std::string AddCmdLineParam(int index) {
    auto tokens = AddCmdLineTokens();
    return index >= 0 && index < static_cast<int>(tokens.size()) ? tokens[index] : std::string();
}

std::string CmdLineValue(const std::string& key) {
    const std::string upperKey = UpperCaseAscii(key);
    auto candidate = [&](const std::string& arg) {
        // The value is cut from the argument as written, so its case survives: with the key
        // DBParams= the argument dbparams=Main gives Main.
        if (UpperCaseAscii(arg).compare(0, upperKey.size(), upperKey) == 0) return arg.substr(key.size());
        return std::string();
    };
    for (const auto& arg : AddCmdLineTokens())
        if (auto v = candidate(arg); !v.empty()) return v;
    for (const auto& arg : RealArgs())
        if (auto v = candidate(arg); !v.empty()) return v;
    return {};
}

bool CmdLineSwitch(const std::string& name) {
    for (const auto& arg : RealArgs())
        if (SameTextAscii(arg, name)) return true;
    for (const auto& arg : AddCmdLineTokens())
        if (SameTextAscii(arg, name)) return true;
    return false;
}

std::string AddCmdLinePathFor(const std::string& executablePath) {
    size_t slash = executablePath.find_last_of('/');
    size_t dot = executablePath.find_last_of('.');
    // A dot counts as the start of an extension only after the last slash, so /opt/app.d/tool
    // becomes /opt/app.d/tool.addcmdline.
    std::string base = (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                           ? executablePath.substr(0, dot)
                           : executablePath;
    return base + ".addcmdline";
}

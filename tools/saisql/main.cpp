// saisql -c "uid=...;pwd=...;dbf=..." [-e STATEMENT]... [-f FILE]... [--sys-path DIR]
// Command-line interactive SQL. Runs the statements given with -e and the scripts given with -f,
// in order; with neither, reads statements from standard input (with a prompt on a terminal).
// Result sets are printed as aligned text under their column names. The first failing statement
// stops the run: its text and the engine's message go to standard error and the exit code is 1
// (2 for wrong arguments, 3 when the connection fails).

#include "TSaIsql.h"
#include "dataaccess/SaException.h"
#include "dataaccess/SaMonitorText.h"
#include "dataaccess/TSaDb.h"

#include "core/ExecutablePath.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

int Usage() {
    std::cerr << "Использование: saisql -c СТРОКА_СОЕДИНЕНИЯ [-e ОПЕРАТОР]... [-f ФАЙЛ]... [--sys-path ПАПКА]\n";
    return 2;
}

bool RunAll(TSaIsql& isql, const std::vector<std::string>& statements) {
    for (const std::string& s : statements) {
        try {
            isql.Run(s);
        } catch (const std::exception& e) {
            std::cout.flush();
            // A refused GRANT must not show its password: the statement is shown as the
            // statement monitor is shown it.
            std::cerr << "Ошибка в операторе: " << SaMonitorText(s) << "\n" << e.what() << "\n";
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string connect, sysPath = ExecutableFolder();
    struct TSource {
        bool isFile;
        std::string text;
    };
    std::vector<TSource> sources;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "-c" && hasValue) connect = argv[++i];
        else if (a == "-e" && hasValue) sources.push_back({false, argv[++i]});
        else if (a == "-f" && hasValue) sources.push_back({true, argv[++i]});
        else if (a == "--sys-path" && hasValue) sysPath = argv[++i];
        else return Usage();
    }
    if (connect.empty()) return Usage();

    TSaDb db;
    db.SetSaSysDllPath(sysPath);
    db.ConnectParams().Agent = saCustom;
    db.ConnectParams().ConnectParamStr = connect;
    try {
        db.SetActive(true);
    } catch (const std::exception& e) {
        std::cerr << "Нет соединения с базой данных: " << e.what() << "\n";
        return 3;
    }

    TSaIsql isql(db, std::cout);
    for (const TSource& src : sources) {
        std::string text = src.text;
        if (src.isFile) {
            std::ifstream in(src.text, std::ios::binary);
            if (!in) {
                std::cerr << "Не удалось открыть файл: " << src.text << "\n";
                return 1;
            }
            std::ostringstream all;
            all << in.rdbuf();
            text = all.str();
        }
        if (!RunAll(isql, TSaIsql::Split(text))) return 1;
    }
    if (!sources.empty()) return 0;

    bool tty = isatty(0) != 0;
    std::string line;
    for (;;) {
        if (tty) std::cout << (isql.Pending() ? "     > " : "saisql> ") << std::flush;
        if (!std::getline(std::cin, line)) break;
        std::vector<std::string> ready;
        isql.Feed(line + "\n", ready);
        if (!RunAll(isql, ready) && !tty) return 1;
    }
    std::string rest = isql.TakeRest();
    if (!rest.empty() && !RunAll(isql, {rest})) return 1;
    return 0;
}

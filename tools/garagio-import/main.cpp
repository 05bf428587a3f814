// garagio-import -c "uid=...;pwd=...;dbf=..." FOLDER [--check] [--fill-books] [--drop-empty] [--convert] [--clear]
// garagio-import -c "..." --clear [--fill-books]
// Imports the old version's journal (dates.dbf, cars.dbf, works.dbf and details.dbf in FOLDER) into
// the journal database in one transaction, as the import window does: --fill-books fills the
// reference books with the names met (and, with --clear, empties them first), --drop-empty leaves
// out records without data, --convert repairs Latin "p" and "H" typed for Cyrillic letters, --clear
// empties the journal first within the same transaction. --check runs the whole import and rolls
// it back, printing what it would do. Without FOLDER, --clear only empties the database.
//
// Exit status: 0 done (for --check: the import would succeed), 1 failed or cancelled (the message
// on standard error; nothing changed), 2 wrong arguments, 3 no connection.

#include "TImportConsole.h"
#include "controls/base/CVException.h"
#include "core/ExecutablePath.h"
#include "dataaccess/TSaDb.h"
#include "import/TElImporter.h"

#include <iostream>
#include <string>
#include <unistd.h>

namespace {

int Usage() {
    std::cerr << "Использование: garagio-import -c СТРОКА_СОЕДИНЕНИЯ ПАПКА [--check] [--fill-books] [--drop-empty]"
                 " [--convert] [--clear]\n"
                 "               garagio-import -c СТРОКА_СОЕДИНЕНИЯ --clear [--fill-books]\n";
    return 2;
}

// The text the exception window would show: the main message, then the details.
std::string Message(const std::exception& e) {
    if (const auto* cv = dynamic_cast<const CVException*>(&e)) {
        std::string inner = cv->InnerMessage();
        if (!inner.empty()) return inner + "\n" + cv->what();
    }
    return e.what();
}

} // namespace

int main(int argc, char** argv) {
    std::string connect, folder;
    bool check = false, clear = false;
    TElImportOptions options;
    options.FillBooks = options.DropEmpty = options.Convert = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-c" && i + 1 < argc) connect = argv[++i];
        else if (a == "--check") check = true;
        else if (a == "--fill-books") options.FillBooks = true;
        else if (a == "--drop-empty") options.DropEmpty = true;
        else if (a == "--convert") options.Convert = true;
        else if (a == "--clear") clear = true;
        else if (folder.empty() && !a.empty() && a[0] != '-') folder = a;
        else return Usage();
    }
    if (connect.empty() || (folder.empty() && (!clear || check))) return Usage();

    TSaDb db;
    db.SetSaSysDllPath(ExecutableFolder());
    db.ConnectParams().Agent = saCustom;
    db.ConnectParams().ConnectParamStr = connect;
    try {
        db.SetActive(true);
    } catch (const std::exception& e) {
        std::cerr << "Нет соединения с базой данных: " << e.what() << "\n";
        return 3;
    }

    TImportConsole console(std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
    TImportConsole::CatchInterrupt();
    TElImporter importer(db, console);
    importer.Options = options;
    importer.Options.ClearFirst = clear;
    try {
        if (folder.empty()) {
            importer.Clear();
        } else if (check) {
            TElImportReport report = importer.Check(folder);
            std::cout << "Проверка: в базу ничего не внесено.\n" << report.Text();
            if (!report.FirstBrokenIndex.empty()) {
                std::cerr << "Broken index\n" << report.FirstBrokenIndex << "\n";
                return 1;
            }
        } else {
            TElImportReport report;
            importer.Import(folder, &report);
            std::cout << report.Text();
        }
    } catch (const std::exception& e) {
        console.EndLine();
        std::cerr << Message(e) << "\n";
        return 1;
    }
    return 0;
}

// garagio-gendata -c "uid=...;pwd=...;dbf=..." [--cars N] [--cars-per-day N] [--works N] [--parts N]
//                 [--seed N] [--schema FILE | --no-schema] [--sys-path DIR]
// Fills a journal database with a deterministic workshop history. The journal tables are created
// first (from FILE, else from the installation's garagio.sql beside the program) unless --no-schema
// says they are there already.

#include "TJournalGen.h"
#include "TJournalSchema.h"
#include "dataaccess/TSaDb.h"

#include "core/ExecutablePath.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

int Usage() {
    std::cerr << "Использование: garagio-gendata -c СТРОКА_СОЕДИНЕНИЯ [--cars N] [--cars-per-day N] [--works N]"
                 " [--parts N] [--seed N] [--schema ФАЙЛ | --no-schema] [--sys-path ПАПКА]\n";
    return 2;
}

// Accepts a whole non-negative number only. "12x" stops after 2 of 3 characters and "-5" is below
// zero, so both are refused; stoll throws on empty or out-of-range text. value may be changed even
// when the result is false.
bool Number(const char* text, int64_t& value) {
    try {
        size_t used = 0;
        value = std::stoll(text, &used);
        return used == std::string(text).size() && value >= 0;
    } catch (...) {
        return false;
    }
}

} // namespace

int main(int argc, char** argv) {
    std::string connect, schema, sysPath = ExecutableFolder();
    bool makeSchema = true;
    TJournalGenOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        int64_t n = 0;
        // An option without its value matches no branch and ends in Usage. So does a refused
        // number, as the remaining branches compare against other names.
        if (a == "-c" && hasValue) connect = argv[++i];
        else if (a == "--schema" && hasValue) schema = argv[++i];
        else if (a == "--no-schema") makeSchema = false;
        else if (a == "--sys-path" && hasValue) sysPath = argv[++i];
        else if (a == "--cars" && hasValue && Number(argv[++i], n)) options.Cars = n;
        else if (a == "--cars-per-day" && hasValue && Number(argv[++i], n) && n > 0) options.CarsPerDay = int(n);
        else if (a == "--works" && hasValue && Number(argv[++i], n)) options.WorksPerCar = int(n);
        else if (a == "--parts" && hasValue && Number(argv[++i], n)) options.PartsPerCar = int(n);
        else if (a == "--seed" && hasValue && Number(argv[++i], n)) options.Seed = uint64_t(n);
        else return Usage();
    }
    if (connect.empty()) return Usage();
    // Worked out after the loop so that --sys-path counts wherever it stands on the command line.
    if (schema.empty()) schema = sysPath + "/garagio.sql";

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
    try {
        // The tables have to exist before Generate prepares its first row.
        if (makeSchema) CreateJournalSchema(db, schema);
        TJournalGen gen(db);
        // Generate reports every 10000 cars, and this passes on every tenth report. Progress goes
        // to standard error, leaving standard output to the final totals.
        TJournalGenCounts c = gen.Generate(options, [](int64_t cars) {
            if (cars % 100000 == 0) std::cerr << "Машин: " << cars << "\n";
        });
        std::cout << "Дней: " << c.Days << ", машин: " << c.Cars << ", работ: " << c.Works << ", деталей: " << c.Details
                  << ", записей справочников: " << c.BookRows << "\n";
    } catch (const std::exception& e) {
        // Status 1 means the schema or the filling failed after connecting, unlike 3 for no
        // connection. Batches committed before the error stay in the database.
        std::cerr << "Ошибка: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

/*
 * Reads the whole schema file into memory and passes it to the database as one text, throwing
 * first if it cannot be read.
 */
#include "TJournalSchema.h"

#include "dataaccess/TSaDb.h"
#include "dataaccess/TSaDsBase.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

void CreateJournalSchema(TSaDb& db, const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    if (!in || file.empty()) throw std::runtime_error("Не удалось прочитать файл схемы: " + file);
    TSaDsBase(&db.DbBase()).ExecImmediate(all.str());
}

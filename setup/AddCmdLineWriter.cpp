/*
 * Composes the two quoted arguments for an installation folder and writes them as one line,
 * reporting failure through a message.
 */
#include "AddCmdLineWriter.h"

#include "core/ConnectValue.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace {

// One argument of the line: between double quotes, a double quote inside doubled.
std::string Argument(const std::string& text) {
    // For example, a"b becomes "a""b".
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

} // namespace

std::string BuildAddCmdLine(const std::string& folder) {
    // ConnectValue quotes the file names first and Argument then doubles those quotes, so a reader
    // must undo the outer layer first.
    return Argument("SASysPath=" + folder + "/Sybase/") + " " +
           Argument("DBParams=astop=true;start=" + ConnectValue(folder + "/Sybase/dbeng7") +
                    ";dbf=" + ConnectValue(folder + "/Data/garagio.data") + ";dbs=-q");
}

bool WriteAddCmdLine(const std::string& folder, std::string& error) {
    const std::string path = folder + "/Garagio.addcmdline";
    // Checked before the file is opened, because opening truncates: a refused folder leaves an old
    // file intact.
    if (folder.find_first_of(std::string("\r\n\x1A", 3)) != std::string::npos) {
        error = "Имя папки " + folder + " содержит перевод строки: файл " + path + " не записан";
        return false;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        error = "Не удалось создать файл " + path + ": " + std::strerror(errno);
        return false;
    }
    file << BuildAddCmdLine(folder) << "\r\n";
    // Closing flushes buffered text, so a write error may show only afterwards.
    file.close();
    if (file.fail()) {
        error = "Не удалось записать файл " + path;
        return false;
    }
    return true;
}

#include "AddCmdLineWriter.h"

#include <cerrno>
#include <cstring>
#include <fstream>

std::string BuildAddCmdLine(const std::string& folder) {
    return "\"SASysPath=" + folder + "/Sybase/\" " + "\"DBParams=astop=true;" + "start=" + folder + "/Sybase/dbeng7;" +
           "dbf=" + folder + "/Data/garagio.data;dbs=-q\"";
}

bool WriteAddCmdLine(const std::string& folder, std::string& error) {
    const std::string path = folder + "/Garagio.addcmdline";
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        error = "Не удалось создать файл " + path + ": " + std::strerror(errno);
        return false;
    }
    file << BuildAddCmdLine(folder) << "\r\n";
    file.close();
    if (file.fail()) {
        error = "Не удалось записать файл " + path;
        return false;
    }
    return true;
}

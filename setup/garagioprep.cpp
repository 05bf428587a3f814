// garagioprep FOLDER: writes the additional command-line file of the installation in FOLDER.
// Exit code 0 when the file was written, 1 when it could not be.

#include "AddCmdLineWriter.h"

#include <iostream>

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "";
    std::string error;
    if (!WriteAddCmdLine(folder, error)) {
        std::cerr << "garagioprep: " << error << "\n";
        return 1;
    }
    return 0;
}

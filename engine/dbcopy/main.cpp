// garagio-dbcopy FROM TO
//   Copies a whole journal between two databases named by connection strings: a database file
//   ("uid=DBA;pwd=...;dbf=FILE") or a database on a server ("uid=DBA;pwd=...;dbn=DB;
//   links=tcpip{host=H;port=P}"). The target is a new, empty journal (garagio-dbinit, with the
//   same schema). Exit code 0 done, 1 failed, 2 wrong arguments.
#include "JournalCopy.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("Использование: garagio-dbcopy СТРОКА_СОЕДИНЕНИЯ_ОТКУДА СТРОКА_СОЕДИНЕНИЯ_КУДА\n", stderr);
        return 2;
    }
    try {
        dblib::JournalCopy::Run(argv[1], argv[2], [](const std::string& line) { std::printf("%s\n", line.c_str()); });
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Журнал не скопирован: %s\n", e.what());
        return 1;
    }
}

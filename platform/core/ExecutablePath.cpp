/*
 * Resolves the /proc/self/exe link to get the program's path and cuts it at the last slash to get
 * the folder.
 */
#include "core/ExecutablePath.h"

#include <unistd.h>

#include <vector>

std::string ExecutablePath() {
    std::vector<char> buf(4096);
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    // readlink writes no terminating zero, so the returned length bounds the string.
    return n > 0 ? std::string(buf.data(), size_t(n)) : std::string();
}

std::string ExecutableFolder() {
    const std::string path = ExecutablePath();
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

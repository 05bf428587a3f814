#pragma once
// Where the running program lies: files that belong to an installation (the client library, the
// additional command-line file, the schema) are found beside it.

#include <string>

// The program's full path, or empty when the system does not tell.
std::string ExecutablePath();
// The folder of the program, without a trailing "/".
std::string ExecutableFolder();

#pragma once
// Paths in the settings store as the framework builds them.

#include <string>
#include <vector>

class TReg;

// The key of the i-th item of a stored list: 8 upper-case hexadecimal digits ("0000000A").
std::string RegIndexName(int index);
// key + "\" + name; just the name when key is empty.
std::string RegJoin(const std::string& key, const std::string& name);
// The names of the child keys of a path, in stored order; none when the path does not exist.
std::vector<std::string> RegChildNames(TReg& store, const std::string& path);

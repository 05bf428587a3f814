#pragma once
// Writes the additional command-line file of an installation folder D: one line that tells the
// program where the engine's client library lies (D/Sybase/) and how to reach the database
// D/Data/garagio.data.

#include <string>

// The line, without its line end. Each argument stands between double quotes, with a double quote
// inside doubled; the file names inside the connection parameters are connection-string values,
// quoted the engine's way when they hold ";" or quotes. So any folder name reads back whole.
std::string BuildAddCmdLine(const std::string& folder);

// Writes D + "/Garagio.addcmdline", replacing an old file. On failure returns false with the
// reason in error. A folder whose name holds a line break (or the end-of-text character) cannot
// be written on one line and is refused.
bool WriteAddCmdLine(const std::string& folder, std::string& error);

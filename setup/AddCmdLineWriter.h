#pragma once
// Writes the additional command-line file of an installation folder D: one line that tells the
// program where the engine's client library lies (D/Sybase/) and how to reach the database
// D/Data/garagio.data.

#include <string>

// The line, without its line end.
std::string BuildAddCmdLine(const std::string& folder);

// Writes D + "/Garagio.addcmdline", replacing an old file. On failure returns false with the
// reason in error.
bool WriteAddCmdLine(const std::string& folder, std::string& error);

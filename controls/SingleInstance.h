#pragma once
// Warns when another copy of the program is already running for this user.
//
// Each running copy that passed the check owns a marker file named after the marker class
// "KWT_CheckAppAlreadyRunning", the user and the marker name, in $XDG_RUNTIME_DIR (or /tmp). The
// copy holds an exclusive lock on its file for its whole life, so the marker of a copy that died
// without cleaning up is recognised as stale (nobody holds its lock), removed and ignored.

#include <string>

// True when the program may go on starting. When another live copy owns a marker of the same name
// the user is asked whether to start one more (No is the default answer); on Yes, or when there is
// no other copy, this process makes its own marker, which lasts until the process ends. A second
// call in the same process answers true at once.
bool CheckSingleInstance(const std::string& marker);

// The folder that holds the markers.
std::string SingleInstanceMarkerFolder();

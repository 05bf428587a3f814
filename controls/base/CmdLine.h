#pragma once
// The program's run settings come from two places: its real command-line arguments and one extra
// line of arguments in the additional command-line file beside the executable (written by the
// setup helper). Every key is looked up through CmdLineValue and CmdLineSwitch.

#include <string>
#include <vector>

// Remembers the real arguments; argument 0 (the program path) is never searched.
void SetCmdLineArgs(int argc, const char* const* argv);
void SetCmdLineArgs(std::vector<std::string> args);

// Reads the first line of the file into the additional command line. A missing file, one that
// cannot be opened, or anything but an ordinary file (a folder, a FIFO, a device) leaves the line
// as it was.
void ReadAddCmdLine(const std::string& path);
const std::string& AddCmdLine();
void SetAddCmdLine(std::string line);

// The additional arguments: blanks separate them, a double quote toggles quoting and is dropped;
// inside a quoted stretch two double quotes stand for one.
int AddCmdLineCount();
std::string AddCmdLineParam(int index);

// The value after a prefix key such as "DBParams=": the additional arguments first, then the real
// ones; an argument with an empty value is passed over; ASCII letters compare without case.
std::string CmdLineValue(const std::string& key);
// True when a whole argument (real ones first, then additional ones) equals the switch name.
bool CmdLineSwitch(const std::string& name);

// The additional command-line file of an executable: its path with the extension replaced.
std::string AddCmdLinePathFor(const std::string& executablePath);

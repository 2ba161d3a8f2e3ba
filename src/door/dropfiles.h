// The drop files BBSes leave for a door. Only the fields the door uses are read; a
// field whose line or bytes are missing keeps the value it had.
#pragma once
#include <string>

// Each reads the file at path into the session; false when there is no such file or it
// cannot be read.
bool ReadDorinfo(const std::string& path, int node);
bool ReadDoorSys(const std::string& path);
bool ReadPcboardSys(const std::string& path);
bool ReadChainTxt(const std::string& path);
bool ReadDoor32Sys(const std::string& path);

// City names as BBSes store them, DALLAS, TX, shown as Dallas, TX.
std::string LocationCase(std::string_view location);

// The drop file taken for this call: a BBS that gives two nodes one drop file would have
// both play the one caller it names. False when a door that still runs has it; a file
// that cannot be told about (no such lock on its file system) is taken as free. Held
// until the program ends; a second claim gives up the first.
bool ClaimDropFile(const std::string& path);

// The programs as `cmake --install` lays them out: installed from this build into a
// scratch prefix, or, when TAVORELL_INSTALLED names one (/usr after the Debian package is
// installed), the tree installed there.
#pragma once
#include <string>
#include <vector>

struct CommandRun {
    int Status = -1;     // the exit status; -1 when it did not exit
    std::string Output;  // standard output and error together
};

// Runs a command line of sh and waits for it.
CommandRun RunShell(const std::string& command);

// A string made safe to stand as one word in a command line of sh.
std::string Quoted(const std::string& word);

// The prefix the programs are installed under: TAVORELL_INSTALLED, or prefix after this
// build was installed there. Empty, with why in failure, when the install failed.
std::string InstalledPrefix(const std::string& prefix, std::string& failure);

// Every file and symbolic link under directory, as paths relative to it, sorted.
std::vector<std::string> FilesUnder(const std::string& directory);

// The sysop's tool, build/tavorell-sysop, run once as a program of its own in a data
// directory: its standard output, standard error and exit status, as a script sees them.
#pragma once
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

struct SysopRun {
    int Status = -1;  // the exit status; -1 when it did not end by itself in time
    std::string Out;
    std::string Err;
};

struct SysopStart {
    std::vector<std::pair<std::string, std::string>> Environment = {};
    uid_t RunAs = 0;  // not 0: runs as this user, in the group of the same number
    double Seconds = 30;  // killed after this
};

SysopRun RunSysopProgram(const std::string& directory, const std::vector<std::string>& arguments,
                         const SysopStart& start = {});

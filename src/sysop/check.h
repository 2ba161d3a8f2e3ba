// The parts of check (sysop/tool.h), each a look at some of the data files that says
// every problem it finds as a line of its own.
#pragma once
#include <string>
#include <string_view>

#include "sysop/tool.h"

// One problem: the file, what is wrong, what would mend it.
void Problem(std::string_view file, std::string_view what, std::string_view mend);
// The problems said since the count was last taken, and the count begun again.
int TakeProblemCount();

// A data file the door cannot use at all, as LookUpDataFile or a read found it.
void FileProblem(std::string_view file, const std::string& problem);

void CheckConfiguration();
void CheckMaintenanceDate();
void CheckLockFile(const ToolRead& read);
void CheckTableFiles();
// The temporary files of replaces that did not finish, in the data directory and beside
// the files the tables' links lead to.
void CheckTemporaryFiles();

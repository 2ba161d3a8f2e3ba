// The operator's command processor: the program he gets when he leaves the door for a
// while (F1), run in the terminal lent to it, and waited for.
#pragma once
#include <string>

// COMSPEC when it is set, else SHELL, else /bin/sh: on Linux COMSPEC is never set,
// and the operator's own shell is the one he expects. An empty value counts as unset.
std::string ShellProgram();

// Runs program with an empty command line and waits until it ends. False when it could
// not be started at all.
bool RunCommandProcessor(const std::string& program);

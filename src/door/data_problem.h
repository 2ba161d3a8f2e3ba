// The screens of a data file the door cannot use or change, for every part of the game:
// one line at column 15, row 3, in blinking red.
#pragma once
#include <string_view>

// "The game files are busy - Try again later!" where the one-line errors stand, and a
// Return.
void ShowFilesBusy();

// "ERROR - <file> <state> - Inform SysOp!" at column 15, row 3, and a Return.
void ShowDataFileError(std::string_view file, std::string_view state);
// A file found damaged outside a change: why, in the error log (with the system's reason
// when error is not 0), then "ERROR - <file> DAMAGED - Inform SysOp!" and a Return.
void ReportDamagedFile(std::string_view file, std::string_view why, int error);
// The line alone, for a screen that waits for its Return itself.
void WriteDataFileError(std::string_view file, std::string_view state);

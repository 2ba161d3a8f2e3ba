/*
 * Puts up one-line file errors; the full screens clear first, then hold in DoorWaitReturn until a
 * Return.
 */
#include "door/data_problem.h"

#include <string>

#include "door/error_log.h"
#include "door/input.h"
#include "door/output.h"

void ShowFilesBusy() {
    DoorClearScreen();
    DoorGotoXY(15, 3);
    DoorWriteColor(0, 12, 1, "The game files are busy - Try again later!", true);
    DoorWaitReturn();
}

void ShowDataFileError(std::string_view file, std::string_view state) {
    DoorClearScreen();
    WriteDataFileError(file, state);
    DoorWaitReturn();
}

void ReportDamagedFile(std::string_view file, std::string_view why, int error) {
    // Logged before the screen: the wait for Return can end the program on a lost carrier or
    // timeout.
    LogDataError(file, why, error);
    ShowDataFileError(file, "DAMAGED");
}

// Clears nothing itself; ShowDataFileError does so before calling.
void WriteDataFileError(std::string_view file, std::string_view state) {
    DoorGotoXY(15, 3);
    DoorWriteColor(0, 12, 1, "ERROR - " + std::string(file) + " " + std::string(state) + " - Inform SysOp!", true);
}

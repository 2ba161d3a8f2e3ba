// The top of the program: start-up, the main menu and the farewell.
#pragma once

// The whole run for one caller; never returns (the program ends in the farewell or in
// one of the door's own ends).
[[noreturn]] void ProgramMain();
void MainMenu();
void ShowInstructions();
[[noreturn]] void Farewell();

// Every process-wide value of the game and the door back to a fresh program's, so that
// a test can run one call after another.
void ResetProgramState();

// A line of a menu: "[K] - text" at column 28 of its row, Q in red.
struct MenuEntry {
    int Row;
    char Key;
    const char* Text;
};
void DrawMenuEntry(const MenuEntry& entry);

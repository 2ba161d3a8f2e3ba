// Shows the local screen on the operator's terminal: works out the bytes that bring
// the terminal from what it showed last to what the screen holds now.
#pragma once
#include <string>

#include "platform/screen.h"

struct TerminalView {
    std::array<Cell, ScreenCellCount> Shown{};
    bool Valid = false;  // false: the next render draws every cell
    bool Utf8 = true;    // glyphs as UTF-8, else as the CP437 bytes themselves
    int CursorColumn = -1;  // where the terminal's cursor is, -1 when unknown
    int CursorRow = -1;
};

// The bytes to send; afterwards the view matches the screen. Bells written to the
// screen since the last render are sounded once and forgotten.
std::string RenderScreen(LocalScreen& screen, TerminalView& view);

// The local screen: 80 x 25 cells of a character byte and an attribute byte, written
// through an interpreter that reads the output stream the way a PC's ANSI console
// driver does. The operator's terminal shows it; the door reads and writes its cells.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 25;
constexpr int ScreenCellCount = ScreenColumns * ScreenRows;

// Attribute byte: foreground 0..15 in bits 0-3, background 0..7 in bits 4-6, blink in bit 7.
struct Cell {
    uint8_t Char = ' ';
    uint8_t Attr = 7;
    bool operator==(const Cell&) const = default;
};

enum class ParserState : uint8_t { Ground, Escape, Csi };

constexpr int MaxCsiParams = 16;

struct LocalScreen {
    std::array<Cell, ScreenCellCount> Cells{};  // row after row, 80 cells a row
    int Column = 0;                             // cursor, 0-based
    int Row = 0;
    int SavedColumn = 0;  // ESC[s slot of the console itself
    int SavedRow = 0;

    // Graphic rendition as SGR left it; Attr is what a written character gets.
    uint8_t Foreground = 7;
    uint8_t Background = 0;
    bool Bold = false;
    bool Blink = false;
    bool Reverse = false;
    uint8_t Attr = 7;

    ParserState State = ParserState::Ground;
    std::array<int, MaxCsiParams> Params{};
    int ParamCount = 0;
    bool ParamOpen = false;
    bool ParamsFull = false;  // parameters after the 16th are read and dropped
    bool PrivateSequence = false;

    int Bells = 0;  // bells written and not yet sounded on the operator's terminal
};

// The graphic rendition alone, for drawing something in other colours and then going
// on exactly as before.
struct Rendition {
    uint8_t Foreground, Background;
    bool Bold, Blink, Reverse;
    uint8_t Attr;
};
Rendition ScreenRendition(const LocalScreen& screen);
void ScreenSetRendition(LocalScreen& screen, const Rendition& rendition);

void ScreenReset(LocalScreen& screen);
void ScreenWrite(LocalScreen& screen, uint8_t byte);
void ScreenWrite(LocalScreen& screen, std::string_view bytes);

// The cursor moved without a byte written, as the BIOS cursor service does it.
void ScreenPlaceCursor(LocalScreen& screen, int column, int row);

inline Cell& ScreenCell(LocalScreen& screen, int column, int row) {
    return screen.Cells[row * ScreenColumns + column];
}
inline const Cell& ScreenCell(const LocalScreen& screen, int column, int row) {
    return screen.Cells[row * ScreenColumns + column];
}

// The bytes the door sends for a colour or a cursor move, written out independently of
// the door's own output code, for tests that compare the caller's bytes exactly.
#pragma once
#include <string>

inline std::string Colour(int background, int foreground, int blink) {
    const std::string e = "\x1b";
    const int fg[8] = {30, 34, 32, 36, 31, 35, 33, 37};
    const int bg[8] = {40, 44, 42, 46, 41, 45, 43, 47};
    const bool bold = foreground >= 8;
    std::string s = e + "[";
    if (!bold) s += "0m" + e + "[";
    if (blink == 0) s += "0m" + e + "[";
    s += std::to_string(fg[foreground & 7]) + ";" + std::to_string(bg[background & 7]);
    if (bold) s += ";1";
    if (blink) s += ";5";
    return s + "m";
}

inline std::string Goto(int column, int row) {
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

inline std::string ClearBytes() { return Colour(0, 7, 0) + "\x1b[2J"; }

// The local screen's attribute byte of a colour pair.
inline int Attr(int background, int foreground, int blink = 0) { return (blink ? 0x80 : 0) | (background << 4) | foreground; }

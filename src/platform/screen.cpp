/*
 * Interprets an ANSI output stream byte by byte into a grid of cells. ScreenWrite drives three
 * states: Ground shows a byte or acts on it, Escape waits for '[', and Csi gathers parameters
 * through CsiByte until a final byte sends them to DispatchCsi. All progress is kept in
 * LocalScreen, so a sequence may be split over several calls. Colour changes end in UpdateAttr,
 * whose result is what written characters, erased cells and scrolled-in rows get.
 */
#include "platform/screen.h"

#include <algorithm>

#include "platform/colours.h"

namespace {

constexpr uint8_t Esc = 27;

// ANSI colour order (red, green, blue bits) to the PC's (blue, green, red).

void UpdateAttr(LocalScreen& s) {
    uint8_t fg = s.Foreground;
    uint8_t bg = s.Background;
    // Only these copies are swapped, so code 27 can bring the old colours back. Bold stays with
    // the foreground half: colours 7 on 0 with bold and reverse give 0x78.
    if (s.Reverse) std::swap(fg, bg);
    s.Attr = static_cast<uint8_t>((s.Blink ? 0x80 : 0) | (bg << 4) | (s.Bold ? 8 : 0) | fg);
}

// The cell at to is not touched; callers that mean to include the cursor's cell pass its index
// plus one.
void FillCells(LocalScreen& s, int from, int to, uint8_t attr) {
    for (int i = from; i < to; ++i) s.Cells[i] = Cell{' ', attr};
}

void ScrollUp(LocalScreen& s) {
    // The ranges overlap, which a forward copy allows because the target starts before the source.
    std::copy(s.Cells.begin() + ScreenColumns, s.Cells.end(), s.Cells.begin());
    FillCells(s, ScreenCellCount - ScreenColumns, ScreenCellCount, s.Attr);
}

// The column stays as it is; returning to column 0 takes a CR or the wrap in PutChar.
void LineFeed(LocalScreen& s) {
    if (s.Row < ScreenRows - 1)
        ++s.Row;
    else
        ScrollUp(s);
}

// Relies on the cursor being inside the grid, as ScreenCell checks nothing. Each cursor movement
// here clamps or wraps to keep it so.
void PutChar(LocalScreen& s, uint8_t byte) {
    ScreenCell(s, s.Column, s.Row) = Cell{byte, s.Attr};
    // The console wraps as soon as the last column is written, and scrolls on row 25.
    if (++s.Column == ScreenColumns) {
        s.Column = 0;
        LineFeed(s);
    }
}

// Control bytes that the console acts on; every other byte shows its glyph.
bool ControlByte(LocalScreen& s, uint8_t byte) {
    switch (byte) {
        case 7: ++s.Bells; return true;
        case 8: if (s.Column > 0) --s.Column; return true;
        // Moves to the next multiple of 8 without writing cells: column 10 goes to 16, and 75
        // would go to 80 but stops at 79.
        case 9: s.Column = std::min(ScreenColumns - 1, (s.Column / 8 + 1) * 8); return true;
        case 10: LineFeed(s); return true;
        case 13: s.Column = 0; return true;
        default: return false;
    }
}

// A parameter that is absent or 0 gives the fallback, so ESC[0A moves up one row just as ESC[A
// does.
int Param(const LocalScreen& s, int index, int fallback) {
    if (index >= s.ParamCount || s.Params[index] == 0) return fallback;
    return s.Params[index];
}

void SelectGraphicRendition(LocalScreen& s) {
    // ESC[m has no parameters and means the same as ESC[0m, so a 0 is put in for the loop to find.
    if (s.ParamCount == 0) s.Params[s.ParamCount++] = 0;
    // Codes act from left to right, so in 0;1;31 the reset comes first and bold red remains.
    // Unknown codes are passed over.
    for (int i = 0; i < s.ParamCount; ++i) {
        int p = s.Params[i];
        if (p == 0) {
            s.Foreground = 7; s.Background = 0;
            s.Bold = s.Blink = s.Reverse = false;
        } else if (p == 1) s.Bold = true;
        else if (p == 5 || p == 6) s.Blink = true;
        else if (p == 7) s.Reverse = true;
        else if (p == 22) s.Bold = false;
        else if (p == 25) s.Blink = false;
        else if (p == 27) s.Reverse = false;
        else if (p >= 30 && p <= 37) s.Foreground = static_cast<uint8_t>(OtherColourOrder(p - 30));
        else if (p == 39) s.Foreground = 7;
        else if (p >= 40 && p <= 47) s.Background = static_cast<uint8_t>(OtherColourOrder(p - 40));
        else if (p == 49) s.Background = 0;
    }
    UpdateAttr(s);
}

void EraseInDisplay(LocalScreen& s) {
    int here = s.Row * ScreenColumns + s.Column;
    // Reads the parameter directly, because 0 is a mode of its own here. Modes 0 and 1 both clear
    // the cursor's cell and leave the cursor in place.
    switch (s.ParamCount ? s.Params[0] : 0) {
        case 0: FillCells(s, here, ScreenCellCount, s.Attr); break;
        case 1: FillCells(s, 0, here + 1, s.Attr); break;
        default:  // the console driver clears the whole screen and homes the cursor
            FillCells(s, 0, ScreenCellCount, s.Attr);
            s.Column = s.Row = 0;
            break;
    }
}

// Works on the cursor's row alone and never moves the cursor.
void EraseInLine(LocalScreen& s) {
    int start = s.Row * ScreenColumns;
    int here = start + s.Column;
    switch (s.ParamCount ? s.Params[0] : 0) {
        case 0: FillCells(s, here, start + ScreenColumns, s.Attr); break;
        case 1: FillCells(s, start, here + 1, s.Attr); break;
        default: FillCells(s, start, start + ScreenColumns, s.Attr); break;
    }
}

void DispatchCsi(LocalScreen& s, uint8_t final) {
    if (s.PrivateSequence) return;  // mode switches such as ESC[?7h change nothing here
    switch (final) {
        case 'H':
        case 'f':
            // Parameters are 1-based and clamped before the 1 is taken off: ESC[99;200H lands on
            // row 24, column 79.
            s.Row = std::clamp(Param(s, 0, 1), 1, ScreenRows) - 1;
            s.Column = std::clamp(Param(s, 1, 1), 1, ScreenColumns) - 1;
            break;
        case 'A': s.Row = std::max(0, s.Row - Param(s, 0, 1)); break;
        case 'B': s.Row = std::min(ScreenRows - 1, s.Row + Param(s, 0, 1)); break;
        case 'C': s.Column = std::min(ScreenColumns - 1, s.Column + Param(s, 0, 1)); break;
        case 'D': s.Column = std::max(0, s.Column - Param(s, 0, 1)); break;
        case 's': s.SavedColumn = s.Column; s.SavedRow = s.Row; break;
        // Restores the place only, not the colours; with nothing saved it is the top left corner.
        case 'u': s.Column = s.SavedColumn; s.Row = s.SavedRow; break;
        case 'J': EraseInDisplay(s); break;
        case 'K': EraseInLine(s); break;
        case 'm': SelectGraphicRendition(s); break;
        default: break;
    }
}

// A new parameter starts; there is room for 16, as in the console driver.
void OpenParam(LocalScreen& s) {
    if (s.ParamCount < MaxCsiParams)
        s.Params[s.ParamCount++] = 0;
    else
        s.ParamsFull = true;
}

void CsiByte(LocalScreen& s, uint8_t byte) {
    if (byte >= '0' && byte <= '9') {
        // ParamOpen tells a new number from a further digit. In 1;31 the 1 opens the first slot,
        // the semicolon closes it, the 3 opens the second and the next 1 makes it 31.
        if (!s.ParamOpen) {
            OpenParam(s);
            s.ParamOpen = true;
        }
        // Without this, digits of a 17th parameter would be added to the 16th.
        if (s.ParamsFull) return;
        int& p = s.Params[s.ParamCount - 1];
        // The cap keeps a long run of digits from overflowing the int, and cursor sums small.
        p = std::min(p * 10 + (byte - '0'), 9999);
    } else if (byte == ';') {
        // An empty place still takes a slot, holding 0, so later parameters keep their position:
        // ESC[;5H is row 1, column 5.
        if (!s.ParamOpen) OpenParam(s);
        s.ParamOpen = false;
    } else if (byte == '?' || byte == '=' || byte == '>' || byte == '<') {
        s.PrivateSequence = true;
    } else if (byte >= 0x40 && byte <= 0x7E) {
        s.State = ParserState::Ground;
        DispatchCsi(s, byte);
    } else if (byte == Esc) {
        // The unfinished sequence is dropped; its parameters are forgotten when the next '['
        // arrives.
        s.State = ParserState::Escape;
    } else if (byte < 0x20) {
        ControlByte(s, byte);  // a control inside a sequence still acts, as on a terminal
    }
    // intermediates (0x20..0x2F) and other bytes are skipped
}

}  // namespace

// Also drops a half-read sequence, the saved cursor place and bells not yet sounded.
void ScreenReset(LocalScreen& screen) { screen = LocalScreen{}; }

Rendition ScreenRendition(const LocalScreen& s) {
    return {s.Foreground, s.Background, s.Bold, s.Blink, s.Reverse, s.Attr};
}

void ScreenSetRendition(LocalScreen& s, const Rendition& r) {
    s.Foreground = r.Foreground;
    s.Background = r.Background;
    s.Bold = r.Bold;
    s.Blink = r.Blink;
    s.Reverse = r.Reverse;
    s.Attr = r.Attr;
}

void ScreenWrite(LocalScreen& s, uint8_t byte) {
    switch (s.State) {
        case ParserState::Ground:
            if (byte == Esc) {
                s.State = ParserState::Escape;
            } else if (!ControlByte(s, byte)) {
                PutChar(s, byte);
            }
            break;
        case ParserState::Escape:
            if (byte == '[') {
                s.State = ParserState::Csi;
                // The old values in Params may stay, since OpenParam sets each slot to 0 as it
                // hands it out.
                s.ParamCount = 0;
                s.ParamOpen = false;
                s.ParamsFull = false;
                s.PrivateSequence = false;
            } else if (byte != Esc) {
                // ESC not followed by '[' starts nothing: the byte is taken as ordinary output
                s.State = ParserState::Ground;
                // Goes one level deep at most, because the state is Ground by now.
                ScreenWrite(s, byte);
            }
            break;
        case ParserState::Csi:
            CsiByte(s, byte);
            break;
    }
}

void ScreenWrite(LocalScreen& screen, std::string_view bytes) {
    for (char c : bytes) ScreenWrite(screen, static_cast<uint8_t>(c));
}

// Leaves the parser state alone, so a sequence begun before the move still continues after it.
void ScreenPlaceCursor(LocalScreen& screen, int column, int row) {
    screen.Column = std::clamp(column, 0, ScreenColumns - 1);
    screen.Row = std::clamp(row, 0, ScreenRows - 1);
}

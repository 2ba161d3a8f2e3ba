/*
 * Turns the difference between the screen and the terminal view into one string of escape
 * sequences and glyphs. RenderScreen walks the cells row by row, passes over those the view
 * already shows, and records each cell it draws together with the cursor's new place. The view is
 * the only memory between renders, so it holds true only if every returned string reaches the
 * terminal in order; clearing Valid forces a full redraw.
 */
#include "platform/renderer.h"

#include "platform/colours.h"
#include "platform/cp437.h"

namespace {

// SGR colour digit for a PC colour 0..7.
char AnsiDigit(int pcColour) { return static_cast<char>('0' + OtherColourOrder(pcColour)); }

// Starts with a 0, so blink or colours of the attribute before do not carry over; every part is
// then stated again. Attribute 0x17, light grey on blue, gives ESC[0;37;44m.
void AppendAttr(std::string& out, uint8_t attr) {
    uint8_t fg = attr & 15;
    out += "\x1b[0;";
    out += fg >= 8 ? '9' : '3';
    out += AnsiDigit(fg);
    out += ";4";
    out += AnsiDigit(attr >> 4);
    if (attr & 0x80) out += ";5";
    out += 'm';
}

// Takes 0-based places, while the sequence is 1-based with the row first: column 4, row 0 becomes
// ESC[1;5H.
void AppendMove(std::string& out, int column, int row) {
    out += "\x1b[";
    out += std::to_string(row + 1);
    out += ';';
    out += std::to_string(column + 1);
    out += 'H';
}

void AppendGlyph(std::string& out, uint8_t ch, bool utf8) {
    if (utf8) {
        AppendUtf8(out, Cp437ToUnicode(ch));
    } else {
        // A CP437 terminal would act on control bytes instead of showing them.
        out += (ch < 32 || ch == 127) ? ' ' : static_cast<char>(ch);
    }
}

}  // namespace

std::string RenderScreen(LocalScreen& screen, TerminalView& view) {
    std::string out;
    // No attribute byte equals -1, so the first cell drawn states its colours.
    int lastAttr = -1;
    if (!view.Valid) {
        // Colours are reset before the clear, as many terminals fill the cleared area with the
        // current background.
        out += "\x1b[0m\x1b[2J";
        view.CursorColumn = view.CursorRow = -1;
    }
    for (int row = 0; row < ScreenRows; ++row) {
        for (int column = 0; column < ScreenColumns; ++column) {
            int index = row * ScreenColumns + column;
            const Cell& cell = screen.Cells[index];
            if (view.Valid && view.Shown[index] == cell) continue;
            // A short run of unchanged cells costs less to write again than to jump over.
            if (view.CursorRow == row && view.CursorColumn < column && column - view.CursorColumn <= 4) {
                // With the cursor at column 10 and the change at 13, columns 10 to 12 are sent
                // again: three glyphs, where a move takes at least six bytes. These cells were
                // passed over as equal, so Shown is already right for them.
                for (int gap = view.CursorColumn; gap < column; ++gap) {
                    const Cell& same = screen.Cells[row * ScreenColumns + gap];
                    if (lastAttr != same.Attr) {
                        AppendAttr(out, same.Attr);
                        lastAttr = same.Attr;
                    }
                    AppendGlyph(out, same.Char, view.Utf8);
                }
            } else if (view.CursorColumn != column || view.CursorRow != row) {
                AppendMove(out, column, row);
            }
            if (lastAttr != cell.Attr) {
                AppendAttr(out, cell.Attr);
                lastAttr = cell.Attr;
            }
            AppendGlyph(out, cell.Char, view.Utf8);
            view.Shown[index] = cell;
            // After the last column the terminal's cursor waits to wrap; its place is not known.
            view.CursorColumn = column + 1 < ScreenColumns ? column + 1 : -1;
            view.CursorRow = column + 1 < ScreenColumns ? row : -1;
        }
    }
    view.Valid = true;
    // The terminal is left in its default colours after drawing, which is why lastAttr need not
    // outlive the call.
    if (lastAttr != -1) out += "\x1b[0m";
    if (view.CursorColumn != screen.Column || view.CursorRow != screen.Row) {
        AppendMove(out, screen.Column, screen.Row);
        view.CursorColumn = screen.Column;
        view.CursorRow = screen.Row;
    }
    if (screen.Bells > 0) {
        out += '\a';
        screen.Bells = 0;
    }
    return out;
}

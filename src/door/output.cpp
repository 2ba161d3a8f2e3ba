#include "door/output.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "door/comport.h"
#include "door/session.h"
#include "door/status.h"
#include "door/error_log.h"
#include "door/text.h"
#include "door/text_file.h"
#include "platform/colours.h"
#include "platform/files.h"
#include "platform/host.h"

namespace {

const char Esc = 27;
constexpr size_t ShowFileBlock = 4096;

// SGR codes for the PC colours 0..7.
int ForegroundCode(int pcColour) { return 30 + OtherColourOrder(pcColour); }
int BackgroundCode(int pcColour) { return 40 + OtherColourOrder(pcColour); }

void RowCheck() {
    while (DoorWhereY() > Door.TextRows) DoorScrollText(Door.TextRows);
}

void LocalByte(char byte) { ScreenWrite(HostScreen(), static_cast<uint8_t>(byte)); }

std::string CursorSequence(int column, int row, char command) {
    auto r = static_cast<uint8_t>(row + Door.WindowRow - 1);
    auto c = static_cast<uint8_t>(column + Door.WindowColumn - 1);
    return std::string(1, Esc) + "[" + std::to_string(r) + ";" + std::to_string(c) + command;
}

// The colour becomes the current one even when it cannot be shown; a foreground of
// 8..15 is the dark colour made bold.
bool TakeColour(int background, int& foreground, bool& bold) {
    Door.CurrentForeground = static_cast<uint8_t>(foreground);
    Door.CurrentBackground = static_cast<uint8_t>(background);
    if (foreground > 15 || background > 15 || foreground < 0 || background < 0) return false;
    bold = foreground >= 8;
    if (bold) foreground -= 8;
    return true;
}

std::string CursorMove(int count, char command) {
    if (count <= 0) return {};
    if (count == 1) return std::string(1, Esc) + "[" + command;
    return std::string(1, Esc) + "[" + std::to_string(count) + command;
}

}  // namespace

void DoorWrite(std::string_view text, bool newline) {
    if (!Door.LocalMode) {
        // One block for the line; the caller sees the same bytes in the same order as
        // one send a byte would give him. The local screen has not moved meanwhile, so
        // a single row check stands for one after each byte.
        if (newline)
            ComSendBlock(std::string(text) + "\r\n");
        else
            ComSendBlock(text);
        RowCheck();
    }
    for (char c : text) {
        if (Door.StripBell && c == 7) continue;
        LocalByte(c);
        RowCheck();
    }
    if (newline) {
        LocalByte(13);
        LocalByte(10);
    }
    RowCheck();
}

void DoorWriteColor(int background, int foreground, int blink, std::string_view text, bool newline) {
    bool bold = false;
    if (!TakeColour(background, foreground, bold)) return;
    if (Door.DisplayMode >= ColorAnsiDisplay) {
        std::string sequence = std::string(1, Esc) + "[";
        if (!bold) sequence += "0m\x1b[";
        if (blink == 0) sequence += "0m\x1b[";
        // A bright background has no ANSI code; its dark form is the nearest.
        sequence += std::to_string(ForegroundCode(foreground)) + ";" + std::to_string(BackgroundCode(background));
        if (bold) sequence += ";1";
        if (blink == 1) sequence += ";5";
        sequence += "m";
        DoorWrite(sequence, false);
    }
    DoorWrite(text, newline);
}

void DoorNewLine() { DoorWrite("", true); }

void DoorGotoXY(int column, int row) { DoorWrite(CursorSequence(column, row, 'H'), false); }

void DoorClearScreen() {
    DoorWriteColor(0, 7, 0, "", false);
    DoorWrite("\x1b[2J", false);
    DrawStatusLines(true);
}

void DoorSaveCursor() {
    if (!Door.LocalMode) DoorWrite("\x1b[s", false);
    Door.SavedColumn = static_cast<uint8_t>(DoorWhereX());
    Door.SavedRow = static_cast<uint8_t>(DoorWhereY());
}

void DoorRestoreCursor() {
    if (!Door.LocalMode) DoorWrite("\x1b[u", false);
    DoorLocalGotoXY(Door.SavedColumn, Door.SavedRow);
}

void DoorSetWindow(int column, int row) {
    Door.WindowColumn = static_cast<uint8_t>(column);
    Door.WindowRow = static_cast<uint8_t>(row);
    DoorGotoXY(1, 1);
}

void DoorCursorRight(int count) { DoorWrite(CursorMove(count, 'C'), false); }
void DoorCursorLeft(int count) { DoorWrite(CursorMove(count, 'D'), false); }

void DoorBlanks(int count) {
    for (int i = 0; i < count; ++i) DoorWrite(" ", false);
}

void DoorBlankRect(int left, int top, int right, int bottom) {
    for (int row = top; row <= bottom; ++row) {
        DoorGotoXY(left, row);
        DoorBlanks(right - left + 1);
    }
}

void DoorDrawBox(int left, int top, int right, int bottom, bool fill) {
    const int width = right - left - 1;
    auto put = [](unsigned char c) { DoorWrite(std::string(1, static_cast<char>(c)), false); };
    DoorGotoXY(left, top);
    put(201);
    for (int i = 0; i < width; ++i) put(205);
    put(187);
    for (int row = top + 1; row <= bottom - 1; ++row) {
        DoorGotoXY(left, row);
        put(186);
        if (fill)
            DoorBlanks(width);
        else
            DoorCursorRight(width);
        put(186);
    }
    DoorGotoXY(left, bottom);
    put(200);
    for (int i = 0; i < width; ++i) put(205);
    put(188);
}

void DoorBackOver(char character, int count) {
    const char triple[3] = {8, character, 8};
    for (int i = 0; i < count; ++i) DoorWrite(std::string_view(triple, 3), false);
}

void DoorShowFile(std::string_view name) {
    DoorClearScreen();
    if (!FileExists(name)) {
        DoorWriteColor(0, 12, 0, std::string(name) + " NOT found!", true);
        return;
    }
    DoorGotoXY(1, 1);
    // The whole file, whatever its size; one that cannot be read after all shows nothing,
    // and the operator learns why from the error log.
    std::string block;
    if (const FileResult read = ReadFileBytes(FindFile("", name), block); !read)
        LogDataError(name, "cannot be read; nothing of it was shown", read.Error);
    // Ctrl-Z ends a DOS text file: what an ANSI editor keeps behind it (its SAUCE
    // record of title, artist and fonts) is not part of the picture.
    block.resize(std::min(block.size(), block.find('\x1a')));
    // A write to the line costs more than the bytes it carries, and a piece per line of
    // an operator's screen made a large one slow to send. Blocks of a few kilobytes keep
    // the local screen within a screenful of what the caller has received.
    const std::string_view all(block);
    for (size_t at = 0; at < all.size(); at += ShowFileBlock) DoorWrite(all.substr(at, ShowFileBlock), false);
    // A picture clears the screen and colours it as it likes, the operator's rows too.
    DrawStatusLines(true);
}

void DoorLocalWrite(std::string_view text, bool newline) {
    for (char c : text) LocalByte(c);
    if (newline) {
        LocalByte(13);
        LocalByte(10);
    }
}

void DoorLocalColor(int background, int foreground, int blink, std::string_view text, bool newline) {
    bool bold = false;
    if (!TakeColour(background, foreground, bold)) return;
    if (Door.DisplayMode >= ColorAnsiDisplay) {
        std::string sequence = std::string(1, Esc) + "[";
        // Reset only when an attribute the console believes on must go off.
        if ((!bold && Door.LocalBold) || (blink == 0 && Door.LocalBlink)) {
            sequence += "0m\x1b[";
            Door.LocalBold = Door.LocalBlink = false;
        }
        sequence += std::to_string(ForegroundCode(foreground)) + ";" + std::to_string(BackgroundCode(background));
        if (bold && !Door.LocalBold) {
            sequence += ";1";
            Door.LocalBold = true;
        }
        if (blink == 1 && !Door.LocalBlink) {
            sequence += ";5";
            Door.LocalBlink = true;
        }
        sequence += "m";
        DoorLocalWrite(sequence, false);
    }
    DoorLocalWrite(text, newline);
}

void DoorLocalGotoXY(int column, int row) { DoorLocalWrite(CursorSequence(column, row, 'H'), false); }

void DoorLocalClear() { DoorLocalWrite("\x1b[2J", false); }

int DoorWhereX() { return HostScreen().Column + 2 - Door.WindowColumn; }
int DoorWhereY() { return HostScreen().Row + 2 - Door.WindowRow; }

void DoorScrollText(int last) {
    LocalScreen& screen = HostScreen();
    last = std::clamp(last, 1, ScreenRows);
    auto begin = screen.Cells.begin();
    std::copy(begin + ScreenColumns, begin + last * ScreenColumns, begin);
    std::fill(begin + (last - 1) * ScreenColumns, begin + last * ScreenColumns, Cell{0, 0});
    DoorLocalWrite("\x1b[A", false);
}

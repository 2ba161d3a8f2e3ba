// Everything the door shows goes through here: to the caller's line and, at the same
// time, to the local screen, whose bottom two rows stay free for the status rows.
#pragma once
#include <string_view>

// Caller and local screen
void DoorWrite(std::string_view text, bool newline);
void DoorWriteColor(int background, int foreground, int blink, std::string_view text, bool newline);
void DoorNewLine();
void DoorGotoXY(int column, int row);
void DoorClearScreen();
void DoorSaveCursor();
void DoorRestoreCursor();
void DoorSetWindow(int column, int row);
void DoorCursorRight(int count);
void DoorCursorLeft(int count);
void DoorBlanks(int count);
void DoorBlankRect(int left, int top, int right, int bottom);
void DoorDrawBox(int left, int top, int right, int bottom, bool fill);
void DoorBackOver(char character, int count);
void DoorShowFile(std::string_view name);

// Local screen only
void DoorLocalWrite(std::string_view text, bool newline);
void DoorLocalColor(int background, int foreground, int blink, std::string_view text, bool newline);
void DoorLocalGotoXY(int column, int row);
void DoorLocalClear();
int DoorWhereX();
int DoorWhereY();
void DoorScrollText(int last);

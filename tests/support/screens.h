// The bytes the door sends for colours, cursor moves and its fixed screens, written out
// independently of the door's own output code, for tests that compare them exactly.
#pragma once
#include <string>

// The colour sequence DoorWriteColor sends in Color ANSI mode.
std::string Colour(int background, int foreground, int blink);
// DoorClearScreen in Color ANSI mode.
std::string Clear();
// DoorGotoXY.
std::string Goto(int column, int row);
// ClearPromptLine: the prompt line of a turn blanked, the cursor at its start.
std::string ClearPrompt();
// The local screen's attribute byte of a colour pair.
inline int Attr(int background, int foreground, int blink = 0) {
    return (blink ? 0x80 : 0) | (background << 4) | foreground;
}
// The display choice up to "Choice: ", as sent before a mode is chosen.
std::string DisplayChoiceBytes();
// The title screen and main menu in Color ANSI mode.
std::string MainMenuBytes();
// The farewell and the shutdown's clear, in Color ANSI mode.
std::string FarewellBytes(const std::string& name, const std::string& bbs);
// Bytes with every colour sequence taken out, as Mono ANSI sends them.
std::string WithoutColour(const std::string& bytes);

// The bytes the door sends for colours, cursor moves and its fixed screens, written out
// as the caller must get them, not worked out by the door's own output code, for tests
// that compare them exactly.
#pragma once
#include <string>

// The colour sequences DoorWriteColor sends in Color ANSI mode, byte for byte: each is
// named for the PC colours it asks for (the foreground on black when no background is
// named), the door's arguments (background, foreground, blink) beside it.
inline const std::string Black = "\x1b[0m\x1b[0m\x1b[30;40m";         // 0, 0, 0
inline const std::string Blue = "\x1b[0m\x1b[0m\x1b[34;40m";          // 0, 1, 0
inline const std::string Grey = "\x1b[0m\x1b[0m\x1b[37;40m";          // 0, 7, 0
inline const std::string LightBlue = "\x1b[0m\x1b[34;40;1m";          // 0, 9, 0
inline const std::string LightCyan = "\x1b[0m\x1b[36;40;1m";          // 0, 11, 0
inline const std::string LightRed = "\x1b[0m\x1b[31;40;1m";           // 0, 12, 0
inline const std::string LightMagenta = "\x1b[0m\x1b[35;40;1m";       // 0, 13, 0
inline const std::string Yellow = "\x1b[0m\x1b[33;40;1m";             // 0, 14, 0
inline const std::string White = "\x1b[0m\x1b[37;40;1m";              // 0, 15, 0
inline const std::string BlinkingLightCyan = "\x1b[36;40;1;5m";       // 0, 11, 1
inline const std::string BlinkingLightRed = "\x1b[31;40;1;5m";        // 0, 12, 1
inline const std::string BlinkingWhite = "\x1b[37;40;1;5m";           // 0, 15, 1
inline const std::string BlackOnBlue = "\x1b[0m\x1b[0m\x1b[30;44m";   // 1, 0, 0
inline const std::string LightCyanOnBlue = "\x1b[0m\x1b[36;44;1m";    // 1, 11, 0
inline const std::string YellowOnBlue = "\x1b[0m\x1b[33;44;1m";       // 1, 14, 0
inline const std::string WhiteOnBlue = "\x1b[0m\x1b[37;44;1m";        // 1, 15, 0
inline const std::string BlackOnGreen = "\x1b[0m\x1b[0m\x1b[30;42m";  // 2, 0, 0
inline const std::string WhiteOnRed = "\x1b[0m\x1b[37;41;1m";         // 4, 15, 0
inline const std::string BlueOnGrey = "\x1b[0m\x1b[0m\x1b[34;47m";    // 7, 1, 0
inline const std::string GreyOnGrey = "\x1b[0m\x1b[0m\x1b[37;47m";    // 7, 7, 0
inline const std::string LightRedOnGrey = "\x1b[0m\x1b[31;47;1m";     // 7, 12, 0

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

// Texts of the data files as the sysop's tool prints them: the files hold CP437 bytes,
// the tool writes UTF-8 for a terminal or a pipe, and what names and notes hold of
// control bytes never reaches the terminal. Names typed on the command line come the
// other way.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// A text of the files as UTF-8, without its control bytes.
std::string Shown(std::string_view cp437);

// text followed by blanks up to width characters (not bytes); a longer text stays whole.
std::string PadShown(std::string text, size_t width);
// The same with the blanks in front, for numbers.
std::string PadLeft(std::string text, size_t width);
size_t ShownWidth(std::string_view utf8);
// The characters Shown makes of a text of the files.
size_t ShownLength(std::string_view cp437);

// A name typed on the command line (UTF-8) in the files' bytes. False, with why, when it
// holds a character that CP437 has no byte for, a control character, or no UTF-8 at all.
bool TypedToCp437(std::string_view utf8, std::string& cp437, std::string& why);

// A text of the files as a JSON string, quotes included: every byte kept, the control
// bytes escaped as \u00XX, the rest as UTF-8.
std::string JsonText(std::string_view cp437);

// A game's state in words ("player 1 to move"), and who acts next in it: 1, 2, or 0
// for nobody (an open game, a game won).
std::string StateWords(uint8_t state);
int PlayerToAct(uint8_t state);

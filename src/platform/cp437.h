// Code page 437, the character set of the caller's terminal and of our data files,
// and its mapping to Unicode for an operator terminal that speaks UTF-8.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The glyph each CP437 byte shows on a PC screen, control codes included.
char32_t Cp437ToUnicode(uint8_t byte);

// The CP437 byte that shows the code point, or -1 when CP437 has no such glyph.
int UnicodeToCp437(char32_t code);

void AppendUtf8(std::string& out, char32_t code);

// Letters of the plain ASCII range only: CP437's accented letters keep their case, as
// they always have in names, keys and file names.
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// The text without the bytes a terminal acts on instead of showing them (below 32, and
// 127): text that others wrote (a name or a note in a data file, a door's greeting) must
// not clear a screen, ring a bell or start a sequence on the terminal it reaches.
std::string WithoutControlBytes(std::string_view text);

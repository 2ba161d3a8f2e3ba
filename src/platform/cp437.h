// Code page 437, the character set of the caller's terminal and of our data files,
// and its mapping to Unicode for an operator terminal that speaks UTF-8.
#pragma once
#include <cstdint>
#include <string>

// The glyph each CP437 byte shows on a PC screen, control codes included.
char32_t Cp437ToUnicode(uint8_t byte);

// The CP437 byte that shows the code point, or -1 when CP437 has no such glyph.
int UnicodeToCp437(char32_t code);

void AppendUtf8(std::string& out, char32_t code);

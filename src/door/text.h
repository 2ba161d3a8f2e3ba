// Text helpers the whole game uses: numbers to text and back, widths, case, the date,
// and whether a file is there. Texts are CP437 byte strings of at most 255 bytes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr size_t MaxText = 255;

// The number rule: leading blanks skipped, then an optional sign and decimal digits, or
// "$" and hexadecimal digits, making up the whole rest of the text. On success value
// holds the number; otherwise stop is the 1-based position where reading stopped.
// bits (16 or 32) is the range the number must fit.
bool ParseNumber(std::string_view text, int bits, int32_t& value, size_t& stop);

// The value of a hexadecimal digit, or -1.
int HexDigit(char c);

// The number rule for configuration lines and drop-file fields: 0 when it is not one.
int32_t NumberValue(std::string_view text);

std::string IntToText(int32_t value);
int16_t TextToInt(std::string_view text);
std::string PadRight(std::string_view text, size_t width);
std::string CenterText(std::string_view text, size_t width);
std::string RepeatChar(size_t count, char character);
std::string LowerCase(std::string_view text);
std::string ProperCase(std::string_view text);
std::string TodayText();
// True when the name is not empty and names a regular file that can be opened for reading.
bool FileExists(std::string_view name);

// The whole of a regular file; false (and no bytes) when it cannot be read, or is a FIFO,
// a device or a directory, none of which is ever waited on.
bool ReadFileBytes(const std::string& path, std::string& bytes);

// The text without the blanks and tabs around it.
std::string TrimBlanks(std::string_view text);

// The lines of a text file as DOS programs read them: a line ends at CR LF, LF CR, LF or
// CR, a Ctrl-Z ends the file, a UTF-8 byte-order mark before the first line is no part
// of it, and only the first 255 bytes of a line count. At most maxLines lines are read.
// False, with no lines, when the file cannot be read.
bool ReadTextLines(const std::string& path, size_t maxLines, std::vector<std::string>& lines);

// Text helpers the whole game uses: numbers to text and back, widths, case, the date. Texts are CP437 byte strings of at most 255 bytes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

constexpr size_t MaxText = 255;

// A number as the number rule reads it, before any range applies: leading blanks, an
// optional sign, then decimal digits, or "$" and hexadecimal ones, read up to the first
// character that is none. PastAt is where the digits first went past the range: the
// (maxHexDigits + 1)th hexadecimal digit, or the decimal digit that took the magnitude
// past decimalMost (one more for a negative number). The magnitude stops growing at Beyond.
struct NumberScan {
    static constexpr int64_t Beyond = int64_t{1} << 40;
    static constexpr size_t NotPast = static_cast<size_t>(-1);
    bool Negative = false;
    bool Hexadecimal = false;
    int64_t Magnitude = 0;
    size_t Digits = 0;
    size_t End = 0;            // 0-based: where reading stopped
    size_t PastAt = NotPast;   // 0-based
};
NumberScan ScanNumber(std::string_view text, size_t maxHexDigits, int64_t decimalMost);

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
// The text without the blanks and tabs around it.
std::string TrimBlanks(std::string_view text);

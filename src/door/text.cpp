/*
 * Turns numbers into text and back, and fits texts to a width or a case. Reading a number goes
 * through layers: ScanNumber walks the characters and only notes what it met, ParseNumber accepts
 * or refuses that for a 16- or 32-bit range, and TextToInt and NumberValue give their callers a
 * plain value whatever the text holds. Nothing is kept between calls.
 */
#include "door/text.h"

#include <algorithm>
#include <cstdio>

#include "platform/clock.h"
#include "platform/cp437.h"

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

NumberScan ScanNumber(std::string_view text, size_t maxHexDigits, int64_t decimalMost) {
    NumberScan scan;
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) scan.Negative = text[i++] == '-';
    if (i < text.size() && text[i] == '$') {
        scan.Hexadecimal = true;
        ++i;
    }
    const int base = scan.Hexadecimal ? 16 : 10;
    const int64_t most = decimalMost + (scan.Negative ? 1 : 0);  // -2147483648 is a number, 2147483648 is not
    for (; i < text.size(); ++i, ++scan.Digits) {
        const int digit = scan.Hexadecimal ? HexDigit(text[i]) : text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1;
        if (digit < 0) break;
        const int64_t next = scan.Magnitude * base + digit;
        // The hexadecimal limit counts digits, leading zeros included, so with a limit of 4 $0001F
        // is past at its fifth digit; the decimal one weighs the value, so 00012 is within it.
        const bool past = scan.Hexadecimal ? scan.Digits == maxHexDigits : next > most;
        if (past && scan.PastAt == NumberScan::NotPast) scan.PastAt = i;
        // Reading goes on after the range is passed, so the magnitude is held at Beyond: 2^40
        // times 16 still fits 64 bits, however many digits follow.
        scan.Magnitude = std::min(next, NumberScan::Beyond);
    }
    scan.End = i;
    return scan;
}

bool ParseNumber(std::string_view text, int bits, int32_t& value, size_t& stop) {
    const int64_t limit = bits == 16 ? 32767 : 2147483647;
    const NumberScan scan = ScanNumber(text, bits == 16 ? 4 : 8, limit);
    value = 0;
    // The range is judged before stray characters: 99999x as a 16-bit number stops at 5, the digit
    // that passed 32767, not at the x.
    if (scan.PastAt != NumberScan::NotPast) {
        stop = scan.PastAt + 1;
        return false;
    }
    if (scan.Digits == 0 || scan.End < text.size()) {
        stop = scan.End + 1;
        return false;
    }
    int64_t magnitude = scan.Magnitude;
    // Hexadecimal fills the whole width: $FFFF is -1 as a 16-bit number.
    if (scan.Hexadecimal && magnitude > limit) magnitude -= int64_t{1} << bits;
    // The sign is applied after the wrap, so -$FFFF is 1 as a 16-bit number.
    value = static_cast<int32_t>(scan.Negative ? -magnitude : magnitude);
    stop = 0;
    return true;
}

int32_t NumberValue(std::string_view text) {
    int32_t value = 0;
    size_t stop = 0;
    return ParseNumber(text, 32, value, stop) ? value : 0;
}

std::string IntToText(int32_t value) { return std::to_string(value); }

// A number out of range loses the digit that broke it: 40000 stops at 5 and the second try reads
// 4000. After a refusal stop is at least 1, so stop - 1 cannot wrap.
int16_t TextToInt(std::string_view text) {
    int32_t value = 0;
    size_t stop = 0;
    if (ParseNumber(text, 16, value, stop)) return static_cast<int16_t>(value);
    // A second try on what came before the bad character: 12x gives 12.
    if (ParseNumber(text.substr(0, stop - 1), 16, value, stop)) return static_cast<int16_t>(value);
    return 0;
}

std::string PadRight(std::string_view text, size_t width) {
    std::string result(text.substr(0, width));
    result.resize(width, ' ');
    return result;
}

std::string CenterText(std::string_view text, size_t width) {
    // Signed, because a text wider than width makes this negative and then gets no blanks. With a
    // width of 78 and 22 characters it is 39 - 11 - 1 = 27.
    long blanks = static_cast<long>(width / 2) - static_cast<long>(text.size() / 2) - 1;
    std::string result(text);
    if (blanks >= 1) result.insert(0, static_cast<size_t>(blanks), ' ');
    if (result.size() > MaxText) result.resize(MaxText);
    return result;
}

std::string RepeatChar(size_t count, char character) { return std::string(count > MaxText ? MaxText : count, character); }

std::string LowerCase(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return result;
}

std::string ProperCase(std::string_view text) {
    std::string result(text);
    bool inWord = false;
    for (char& c : result) {
        if (!inWord && c != ' ') {
            inWord = true;
            // Only the first character after a blank is touched: john SMITH-jones becomes John
            // SMITH-jones.
            c = AsciiUpper(c);
        } else if (inWord && c == ' ') {
            inWord = false;
        }
    }
    return result;
}

std::string TodayText() {
    TimeOfDay now = ReadTimeOfDay();
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", now.Month % 100, now.Day % 100, now.Year % 100);
    return text;
}

std::string TrimBlanks(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    size_t begin = 0, end = text.size();
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

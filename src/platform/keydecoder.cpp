#include "platform/keydecoder.h"

#include "platform/cp437.h"

namespace {

constexpr char Esc = 27;

struct KeySequence {
    std::string_view Bytes;
    uint8_t ScanCode;
};

// Function and cursor keys as xterm, VT220 and the Linux console send them.
constexpr KeySequence Sequences[] = {
    {"\x1bOP", 59},   {"\x1b[11~", 59}, {"\x1b[[A", 59},  // F1
    {"\x1bOQ", 60},   {"\x1b[12~", 60}, {"\x1b[[B", 60},  // F2
    {"\x1bOR", 61},   {"\x1b[13~", 61}, {"\x1b[[C", 61},  // F3
    {"\x1bOS", 62},   {"\x1b[14~", 62}, {"\x1b[[D", 62},  // F4
    {"\x1b[15~", 63}, {"\x1b[[E", 63},                    // F5
    {"\x1b[17~", 64},                                     // F6
    {"\x1b[18~", 65},                                     // F7
    {"\x1b[19~", 66},                                     // F8
    {"\x1b[20~", 67},                                     // F9
    {"\x1b[21~", 68},                                     // F10
    {"\x1b[A", 72},   {"\x1bOA", 72},                     // Up
    {"\x1b[B", 80},   {"\x1bOB", 80},                     // Down
    {"\x1b[D", 75},   {"\x1bOD", 75},                     // Left
    {"\x1b[C", 77},   {"\x1bOC", 77},                     // Right
    {"\x1b[H", 71},   {"\x1bOH", 71}, {"\x1b[1~", 71}, {"\x1b[7~", 71},  // Home
    {"\x1b[F", 79},   {"\x1bOF", 79}, {"\x1b[4~", 79}, {"\x1b[8~", 79},  // End
    {"\x1b[5~", 73},                                      // PgUp
    {"\x1b[6~", 81},                                      // PgDn
    {"\x1b[2~", 82},                                      // Ins
    {"\x1b[3~", 83},                                      // Del
};

KeyDecode Char(uint8_t code, size_t length) { return {KeyMatch::Complete, {code, false}, length}; }

// A control sequence that no table entry names: ESC [ parameters final, or ESC O x.
// It is swallowed whole so that its bytes do not reach the game as keys.
KeyDecode UnknownSequence(std::string_view bytes) {
    if (bytes[1] == 'O') return bytes.size() >= 3 ? KeyDecode{KeyMatch::Skip, {}, 3} : KeyDecode{};
    for (size_t i = 2; i < bytes.size(); ++i) {
        auto b = static_cast<uint8_t>(bytes[i]);
        if (b >= 0x40 && b <= 0x7E) return {KeyMatch::Skip, {}, i + 1};
        if (b < 0x20 || b > 0x7E) return {KeyMatch::Skip, {}, i};  // broken off: drop what came
    }
    return {};
}

KeyDecode DecodeEscape(std::string_view bytes) {
    bool prefix = bytes.size() == 1;
    for (const KeySequence& s : Sequences) {
        if (bytes.substr(0, s.Bytes.size()) == s.Bytes) return {KeyMatch::Complete, {s.ScanCode, true}, s.Bytes.size()};
        if (s.Bytes.substr(0, bytes.size()) == bytes) prefix = true;
    }
    if (prefix) return {};
    if (bytes[1] == '[' || bytes[1] == 'O') return UnknownSequence(bytes);
    return Char(27, 1);  // ESC and then another key (Alt combinations come so)
}

KeyDecode DecodeUtf8(std::string_view bytes) {
    auto lead = static_cast<uint8_t>(bytes[0]);
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t code = lead & (lead >= 0xF0 ? 0x07 : lead >= 0xE0 ? 0x0F : 0x1F);
    for (size_t i = 1; i < length; ++i) {
        if (i >= bytes.size()) return {};
        auto b = static_cast<uint8_t>(bytes[i]);
        if ((b & 0xC0) != 0x80) return {KeyMatch::Skip, {}, i};
        code = (code << 6) | (b & 0x3F);
    }
    int byte = UnicodeToCp437(code);
    if (byte < 0) return {KeyMatch::Skip, {}, length};
    return Char(static_cast<uint8_t>(byte), length);
}

}  // namespace

KeyDecode DecodeKey(std::string_view bytes, bool utf8, bool timedOut) {
    auto first = static_cast<uint8_t>(bytes[0]);
    KeyDecode result;
    if (first == Esc)
        result = DecodeEscape(bytes);
    else if (first == 127)
        result = Char(8, 1);  // the Backspace key of a terminal, as a PC keyboard gives it
    else if (utf8 && first >= 0xC2 && first <= 0xF4)
        result = DecodeUtf8(bytes);
    else
        result = Char(first, 1);
    if (result.Match == KeyMatch::Partial && timedOut) {
        return first == Esc || !utf8 ? Char(first, 1) : KeyDecode{KeyMatch::Skip, {}, 1};
    }
    return result;
}

/*
 * Turns UTF-8 into CP437 bytes in two passes. The first decodes, checks and maps one character at
 * a time; a bad one is noted and left out, and the reading goes on behind it. The second works on
 * the mapped bytes and sees to the clears and their homes.
 */
#include "support/utf8_terminal.h"

#include "platform/cp437.h"

namespace {

// Problem is set before Valid is cleared, since a Valid still true is what marks the first
// problem.
void Fail(Utf8Reading& reading, size_t at, const std::string& what) {
    if (reading.Valid) reading.Problem = what + " at byte " + std::to_string(at);
    reading.Valid = false;
}

// The length of the character that lead begins, 0 for no lead byte.
int SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    // C0 and C1 are left out: they could begin only overlong forms of characters below 0x80.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The controls both kinds of terminal act on alike: bell, backspace, tab, line feed,
// carriage return, and ESC.
bool TerminalControl(char32_t code) {
    return code == 7 || code == 8 || code == 9 || code == 10 || code == 13 || code == 27;
}

std::string WithoutHomesAfterClears(const std::string& bytes, int& missing) {
    const std::string clear = "\x1b[2J", home = "\x1b[H";
    std::string out;
    size_t at = 0;
    for (size_t found; (found = bytes.find(clear, at)) != std::string::npos; at = found + clear.size()) {
        out.append(bytes, at, found + clear.size() - at);
        // A clear at the very end compares with nothing and counts as missing its home.
        if (bytes.compare(found + clear.size(), home.size(), home) == 0)
            found += home.size();
        else
            ++missing;
    }
    return out + bytes.substr(at);
}

}  // namespace

Utf8Reading ReadAsUtf8Terminal(std::string_view wire) {
    Utf8Reading reading;
    std::string bytes;
    for (size_t i = 0; i < wire.size();) {
        const auto lead = static_cast<unsigned char>(wire[i]);
        const int length = SequenceLength(lead);
        if (length == 0 || i + length > wire.size()) {
            Fail(reading, i, "no UTF-8 character");
            ++i;
            continue;
        }
        // Keeps the lead's own bits. For E2 94 80 the mask is 0x7F >> 3 = 0x0F, so code goes 0x2,
        // 0x94, 0x2500.
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        bool whole = true;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(wire[i + k]);
            if ((next & 0xC0) != 0x80) whole = false;
            code = (code << 6) | (next & 0x3F);
        }
        // The smallest code that needs each length: E0 80 AF comes to 0x2F, below 0x800, and is
        // overlong.
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (!whole || code < least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
            Fail(reading, i, "a malformed UTF-8 character");
        } else if ((code < 0x20 && !TerminalControl(code)) || code == 0x7F) {
            Fail(reading, i, "a control byte where the console shows a glyph");
        } else if (code < 0x80) {
            bytes += static_cast<char>(code);
        } else if (const int byte = UnicodeToCp437(code); byte < 0) {
            Fail(reading, i, "a character CP437 has no glyph for");
        } else {
            bytes += static_cast<char>(byte);
        }
        i += static_cast<size_t>(length);
    }
    reading.Cp437 = WithoutHomesAfterClears(bytes, reading.ClearsWithoutHome);
    return reading;
}

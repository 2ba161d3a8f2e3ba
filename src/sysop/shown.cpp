/*
 * Turns texts between the CP437 bytes of the data files and the UTF-8 of the terminal, and game
 * states into words. On the way out, Shown drops control bytes and JsonText escapes them, and both
 * send bytes from 128 up through Cp437ToUnicode. On the way in, TypedToCp437 takes one code point
 * at a time from NextCodePoint and stops at the first it cannot store. The padding functions count
 * UTF-8 characters, so a text has to be converted before it is padded. Nothing is kept between
 * calls.
 */
#include "sysop/shown.h"

#include <cstdio>

#include "platform/cp437.h"
#include "records/game_record.h"

std::string Shown(std::string_view cp437) {
    std::string utf8;
    utf8.reserve(cp437.size());
    for (char c : WithoutControlBytes(cp437)) {
        // char may be signed, and a byte from 128 up would then be negative and pass the test for
        // ASCII.
        const auto byte = static_cast<uint8_t>(c);
        if (byte < 128)
            utf8 += c;
        else
            AppendUtf8(utf8, Cp437ToUnicode(byte));
    }
    return utf8;
}

// Counts the bytes that begin a character by skipping continuation bytes (10xxxxxx): "é" is C3 A9
// and counts 1.
size_t ShownWidth(std::string_view utf8) {
    size_t width = 0;
    for (char c : utf8)
        if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) ++width;
    return width;
}

// Measures without converting, since one CP437 byte becomes one character. The bytes left out here
// must stay the same as those WithoutControlBytes drops, or columns go out of line.
size_t ShownLength(std::string_view cp437) {
    size_t length = 0;
    for (char c : cp437)
        if (static_cast<uint8_t>(c) >= 32 && c != 127) ++length;
    return length;
}

// "Zoë" is four bytes but three characters, so a width of 5 adds two blanks. The test before the
// subtraction keeps width - now from wrapping round for a longer text.
std::string PadShown(std::string text, size_t width) {
    const size_t now = ShownWidth(text);
    if (now < width) text.append(width - now, ' ');
    return text;
}

std::string PadLeft(std::string text, size_t width) {
    const size_t now = ShownWidth(text);
    return now < width ? std::string(width - now, ' ') + text : text;
}

namespace {

// The next code point of utf8 from at, moving at past it; false for a sequence that is
// no UTF-8 (cut short, overlong, a surrogate, beyond U+10FFFF).
bool NextCodePoint(std::string_view utf8, size_t& at, char32_t& code) {
    // The caller must make sure that at is inside utf8: this first byte is read without a test.
    const auto first = static_cast<uint8_t>(utf8[at++]);
    int more = 0;
    if (first < 0x80) {
        code = first;
        return true;
    }
    // The leading one bits of the first byte tell the length, and the mask keeps the bits that
    // belong to the code point.
    if ((first & 0xE0) == 0xC0) {
        code = first & 0x1F;
        more = 1;
    } else if ((first & 0xF0) == 0xE0) {
        code = first & 0x0F;
        more = 2;
    } else if ((first & 0xF8) == 0xF0) {
        code = first & 0x07;
        more = 3;
    } else {
        // A continuation byte with no lead before it, or a byte from F8 up.
        return false;
    }
    for (int i = 0; i < more; ++i) {
        if (at >= utf8.size()) return false;
        const auto next = static_cast<uint8_t>(utf8[at++]);
        if ((next & 0xC0) != 0x80) return false;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        code = (code << 6) | (next & 0x3F);
    }
    // The least code point that needs a sequence of this length, indexed by more. C0 AF decodes to
    // 0x2F, below 0x80, and is refused as overlong.
    constexpr char32_t Least[] = {0, 0x80, 0x800, 0x10000};
    return code >= Least[more] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

}  // namespace

// On failure cp437 holds the part converted so far, so a caller must look at the result before
// using it.
bool TypedToCp437(std::string_view utf8, std::string& cp437, std::string& why) {
    cp437.clear();
    for (size_t at = 0; at < utf8.size();) {
        char32_t code = 0;
        if (!NextCodePoint(utf8, at, code)) {
            why = "is not UTF-8 text";
            return false;
        }
        // ASCII keeps its value; for the rest a negative number from UnicodeToCp437 means that
        // there is no such byte.
        const int byte = code < 128 ? static_cast<int>(code) : UnicodeToCp437(code);
        if (byte < 0) {
            std::string character;
            AppendUtf8(character, code);
            why = "holds " + character + ", which the files' character set (code page 437) has not";
            return false;
        }
        // The glyphs of the PC font for control codes map back to those codes.
        if (byte < 32 || byte == 127) {
            why = "holds a control character";
            return false;
        }
        cp437 += static_cast<char>(byte);
    }
    return true;
}

std::string JsonText(std::string_view cp437) {
    std::string json = "\"";
    for (char c : cp437) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte == '"' || byte == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 32 || byte == 127) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            json += escape;
        } else if (byte < 128) {
            json += c;
        } else {
            AppendUtf8(json, Cp437ToUnicode(byte));
        }
    }
    return json + "\"";
}

std::string StateWords(uint8_t state) {
    switch (state) {
        case Player1ToMove: return "player 1 to move";
        case Player2ToMove: return "player 2 to move";
        case Player1Won: return "won by player 1";
        case Player2Won: return "won by player 2";
        case Open: return "open";
        case Player1Forfeited: return "forfeit offered by player 1";
        case Player2Forfeited: return "forfeit offered by player 2";
        case Player1Moving: return "in use: player 1 moving";
        case Player2Moving: return "in use: player 2 moving";
        // A damaged file can hold any byte here, so an unknown state is shown by its number.
        default: return "state " + std::to_string(state);
    }
}

// After a forfeit offer it is the other player who must answer: an offer by player 1 gives 2. A
// state unknown to the switch gives 0, like an open or won game.
int PlayerToAct(uint8_t state) {
    switch (state) {
        case Player1ToMove:
        case Player2Forfeited:
        case Player1Moving: return 1;
        case Player2ToMove:
        case Player1Forfeited:
        case Player2Moving: return 2;
        default: return 0;
    }
}

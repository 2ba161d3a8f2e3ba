#include "door/caller_charset.h"

#include <algorithm>
#include <cstdlib>

#include "door/error_log.h"
#include "door/text.h"
#include "platform/cp437.h"

namespace {

constexpr uint8_t Esc = 27;
enum SendState : uint8_t { Ground, Escape, Sequence };

// A cursor report comes in one write of the terminal; what waits longer than this for
// the rest of one was typed by the caller. A modem at 2400 bps carries the longest report
// in about 50 ms.
constexpr uint32_t HeldTicks = 9;

// The controls the console acts on; every other byte below 32 shows a glyph there.
bool ConsoleControl(uint8_t byte) { return byte == 7 || byte == 8 || byte == 9 || byte == 10 || byte == 13; }

void SequenceByte(Utf8Sending& s, uint8_t byte, std::string& out) {
    if (byte >= '0' && byte <= '9') {
        if (!s.PastFirstParameter) s.FirstParameter = std::min(s.FirstParameter * 10 + (byte - '0'), 9999);
    } else if (byte == ';') {
        s.PastFirstParameter = true;
    } else if (byte == '?' || byte == '=' || byte == '>' || byte == '<') {
        s.Private = true;
    } else if (byte >= 0x40 && byte <= 0x7E) {
        s.State = Ground;
        out += static_cast<char>(byte);
        // ESC[J and ESC[1J clear part of the screen and leave the cursor alone.
        if (byte == 'J' && !s.Private && s.FirstParameter >= 2) out += "\x1b[H";
        return;
    } else if (byte == Esc) {
        s.State = Escape;  // the sequence is abandoned, as the console abandons it
        return;
    } else if (byte < 0x20) {
        if (ConsoleControl(byte)) out += static_cast<char>(byte);
        return;
    } else if (byte >= 0x80) {
        return;
    }
    out += static_cast<char>(byte);
}

enum class ReportMatch : uint8_t { No, Partial, Complete };

// ESC [ row ; column R, each number of one to four digits.
ReportMatch MatchReport(std::string_view s, int& column) {
    if (s.empty() || static_cast<uint8_t>(s[0]) != Esc) return ReportMatch::No;
    if (s.size() == 1) return ReportMatch::Partial;
    if (s[1] != '[') return ReportMatch::No;
    size_t i = 2;
    for (const char end : {';', 'R'}) {
        const size_t start = i;
        int value = 0;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            if (i - start == 4) return ReportMatch::No;
            value = value * 10 + (s[i] - '0');
        }
        if (i == s.size()) return ReportMatch::Partial;
        if (i == start || s[i] != end) return ReportMatch::No;
        ++i;
        column = value;
    }
    return i == s.size() ? ReportMatch::Complete : ReportMatch::No;
}

void HandOut(CallerKeys& keys, const std::string& bytes) {
    for (char c : bytes) keys.Keys.push_back(static_cast<uint8_t>(c));
}

// A key as the caller's terminal meant it, through the watch for cursor reports.
void TakeKey(CallerKeys& keys, uint8_t key, uint32_t now) {
    if (!keys.CursorReports) {
        keys.Keys.push_back(key);
        return;
    }
    if (keys.Held.empty()) {
        if (key != Esc) {
            keys.Keys.push_back(key);
            return;
        }
        keys.HeldSince = now;
    }
    keys.Held += static_cast<char>(key);
    int column = 0;
    switch (MatchReport(keys.Held, column)) {
        case ReportMatch::Partial: return;
        case ReportMatch::Complete:
            keys.Reported = true;
            keys.ReportedColumn = column;
            keys.Held.clear();
            return;
        case ReportMatch::No: break;
    }
    // No report after all: the keys before this one are the caller's, and this one may
    // begin the next sequence.
    keys.Held.pop_back();
    HandOut(keys, keys.Held);
    keys.Held.clear();
    TakeKey(keys, key, now);
}

void EndSequence(CallerKeys& keys, uint32_t now) {
    keys.Missing = 0;
    // A glyph is never a control key: the smiley of byte 1 or the note of byte 13 (a
    // Ctrl-A, an Enter) typed or pasted is dropped, as is a character CP437 lacks.
    if (keys.Code < keys.Least || keys.Code > 0x10FFFF || (keys.Code >= 0xD800 && keys.Code <= 0xDFFF)) return;
    const int byte = UnicodeToCp437(keys.Code);
    if (byte >= 128) TakeKey(keys, static_cast<uint8_t>(byte), now);
}

}  // namespace

CharsetChoice CallerCharsetChoice() {
    const char* value = std::getenv("TAVORELL_CALLER_CHARSET");
    const std::string name = LowerCase(value ? value : "");
    if (name.empty() || name == "cp437") return CharsetChoice::Cp437;
    if (name == "utf-8" || name == "utf8") return CharsetChoice::Utf8;
    if (name == "auto") return CharsetChoice::Ask;
    LogDataError("TAVORELL_CALLER_CHARSET",
                 "\"" + WithoutControlBytes(name).substr(0, 20) + "\" is none of cp437, utf-8 and auto; the caller gets CP437",
                 0);
    return CharsetChoice::Cp437;
}

const std::string_view CharsetProbe = "\r\xC3\xA9\x1b[6n";  // the e with an acute accent

bool ProbeAnswerIsUtf8(int column) { return column == 2; }

void TranslateForUtf8(Utf8Sending& s, std::string_view cp437, std::string& out) {
    out.reserve(out.size() + cp437.size() * 2);
    for (const char c : cp437) {
        const auto byte = static_cast<uint8_t>(c);
        if (s.State == Sequence) {
            SequenceByte(s, byte, out);
            continue;
        }
        if (s.State == Escape) {
            // The console takes ESC and [ as a sequence's start; after an ESC any other
            // byte shows as itself, and the ESC nothing.
            if (byte == '[') {
                out += "\x1b[";
                s = Utf8Sending{Sequence};
                continue;
            }
            if (byte == Esc) continue;
            s.State = Ground;
        }
        if (byte == Esc)
            s.State = Escape;
        else if (ConsoleControl(byte))
            out += c;
        else
            AppendUtf8(out, Cp437ToUnicode(byte));
    }
}

void TakeCallerByte(CallerKeys& keys, uint8_t byte, uint32_t now) {
    if (!keys.Utf8) {
        TakeKey(keys, byte, now);
        return;
    }
    if (byte < 0x80) {
        keys.Missing = 0;  // a sequence cut short is dropped; the byte is a key of its own
        TakeKey(keys, byte, now);
    } else if (byte < 0xC0) {
        if (keys.Missing == 0) return;  // nothing it could continue
        keys.Code = (keys.Code << 6) | (byte & 0x3F);
        if (--keys.Missing == 0) EndSequence(keys, now);
    } else if (byte >= 0xC2 && byte <= 0xF4) {
        const int length = byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        keys.Missing = length - 1;
        keys.Code = byte & (0x7F >> length);
        keys.Least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    } else {
        keys.Missing = 0;  // C0, C1 and F5 to FF begin no sequence
    }
}

void ReleaseHeldKeys(CallerKeys& keys, uint32_t now) {
    if (keys.Held.empty() || now - keys.HeldSince < HeldTicks) return;
    HandOut(keys, keys.Held);
    keys.Held.clear();
}

void DropCallerKeys(CallerKeys& keys) {
    keys.Keys.clear();
    keys.Held.clear();
    keys.Missing = 0;
}

// The caller's character set. The door's texts, its pictures and the names and notes in
// its files are CP437, which a PC's ANSI terminal shows as they are; an ordinary
// terminal (most of those on Linux and macOS, over SSH or telnet) speaks UTF-8 instead.
// For such a caller the bytes are translated at the line, both ways: inside the door a
// character stays one CP437 byte, so that every width counts characters.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

enum class CharsetChoice : uint8_t { Cp437, Utf8, Ask };

// TAVORELL_CALLER_CHARSET: "cp437" (or unset), "utf-8" ("utf8") or "auto", in any
// letter case. Any other value is logged and taken as cp437, the door's own.
CharsetChoice CallerCharsetChoice();

// What the door sends to ask the terminal: a carriage return, one character written as
// two UTF-8 bytes, and a request for the cursor's position. A UTF-8 terminal draws one
// character and reports column 2; a CP437 one draws two and reports column 3.
extern const std::string_view CharsetProbe;
// The answer's column tells: true for UTF-8; anything but column 2 is CP437.
bool ProbeAnswerIsUtf8(int column);

// ---- Going to the caller ----

// Where the stream stands between two sends: a picture sent in blocks may cut a
// sequence anywhere.
struct Utf8Sending {
    uint8_t State = 0;  // the ground, after an ESC, or inside ESC[
    int FirstParameter = 0;
    bool PastFirstParameter = false;
    bool Private = false;
};

// Appends to out the bytes that make a UTF-8 terminal show what a PC's ANSI console
// shows for the CP437 bytes: each glyph as its UTF-8 form; the controls the console acts
// on (bell, backspace, tab, line feed, carriage return) and ANSI sequences as they are;
// a cursor home after each clear of the screen, which an ANSI-BBS terminal does by
// itself and an ordinary one does not; and nothing for what the console shows nothing
// for (an ESC that starts no sequence, a byte above 127 inside one).
void TranslateForUtf8(Utf8Sending& sending, std::string_view cp437, std::string& out);

// ---- Coming from the caller ----

// The caller's bytes made keys: one CP437 byte a key.
struct CallerKeys {
    bool Utf8 = false;            // UTF-8 sequences are read as their CP437 characters
    bool CursorReports = false;   // answers to the probe are taken out (it was sent)
    char32_t Code = 0;            // the UTF-8 sequence under way
    int Missing = 0;              // its bytes still to come
    char32_t Least = 0;           // the lowest code its length may carry
    std::string Held;             // what may be the start of a cursor report
    uint32_t HeldSince = 0;       // the clock's tick when it began
    std::deque<uint8_t> Keys;     // keys ready to be read
    bool Reported = false;        // a cursor report came, at ReportedColumn
    int ReportedColumn = 0;
};

// One byte as it came from the line (telnet framing already taken out); now is the
// clock's tick.
void TakeCallerByte(CallerKeys& keys, uint8_t byte, uint32_t now);
// The start of a cursor report that has waited long enough for the rest is the caller's
// own keys after all (a lone ESC, say).
void ReleaseHeldKeys(CallerKeys& keys, uint32_t now);
// Everything not yet read is dropped, a sequence under way too; the modes stay.
void DropCallerKeys(CallerKeys& keys);

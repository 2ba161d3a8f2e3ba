// Telnet framing on a caller's connection whose options the BBS negotiated before the
// door started: the caller's client still frames what it sends (commands, a doubled 255,
// CR NUL for Enter) and reads a lone 255 as the start of a command. Pure: no I/O.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr uint8_t TelnetIac = 255;

enum class TelnetState : uint8_t {
    Data,        // bytes are the caller's
    AfterCr,     // a CR came: a NUL or LF after it is part of it
    Command,     // an IAC came
    Option,      // WILL, WONT, DO or DONT came: one option byte follows
    Sub,         // inside a subnegotiation, up to IAC SE
    SubCommand,  // an IAC inside a subnegotiation
};

// Kept across reads: a command may be cut anywhere between two of them.
struct TelnetDecoder {
    TelnetState State = TelnetState::Data;
};

// The caller's bytes in in[0..count), with the framing taken out, written to out (which
// may be in itself); returns how many there are, never more than count.
size_t TelnetDecode(TelnetDecoder& decoder, const uint8_t* in, size_t count, uint8_t* out);

// The bytes as they go to the caller: each 255 doubled, appended to wire.
void TelnetEncode(const uint8_t* bytes, size_t count, std::string& wire);

// What a write that took the first written bytes of TelnetEncode(bytes, count) came to:
// how many of bytes went whole, a 255 counted as gone once the first of its pair has,
// and whether the second of that pair is still to be written.
struct TelnetWritten {
    size_t Taken = 0;
    bool HalfPair = false;
};
TelnetWritten TelnetTaken(const uint8_t* bytes, size_t count, size_t written);

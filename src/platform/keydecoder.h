// Turns the bytes of the operator's terminal into PC keys: ordinary characters, and
// extended keys (function and cursor keys) as their PC keyboard scan codes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

struct LocalKey {
    uint8_t Code = 0;       // character, or scan code when Extended
    bool Extended = false;
};

enum class KeyMatch : uint8_t {
    Complete,  // Key is the key of the first Length bytes
    Skip,      // the first Length bytes are a complete sequence that makes no key
    Partial,   // the bytes may still become a key: wait for more, or for the timeout
};

struct KeyDecode {
    KeyMatch Match = KeyMatch::Partial;
    LocalKey Key;
    size_t Length = 0;
};

// The milliseconds after which a lone ESC (or an unfinished sequence) is taken as typed.
constexpr int EscapeTimeoutMs = 50;

// Decodes the first key of bytes (not empty). With timedOut, nothing is Partial:
// the first byte then stands for itself. With utf8, multi-byte characters are taken
// back to their CP437 byte.
KeyDecode DecodeKey(std::string_view bytes, bool utf8, bool timedOut);

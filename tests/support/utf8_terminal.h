// A terminal that speaks UTF-8, as the tests see one: what it shows for the bytes the
// door sent, in the CP437 terms of the console the other tests read screens with.
#pragma once
#include <string>
#include <string_view>

struct Utf8Reading {
    bool Valid = true;          // every byte belongs to a well-formed UTF-8 character
    std::string Problem;        // the first thing wrong, with its offset
    std::string Cp437;          // each character as its CP437 byte, clears as the console's
    int ClearsWithoutHome = 0;  // ESC[2J not followed at once by ESC[H
};

// Decodes the wire strictly (no overlong forms, no surrogates, nothing past U+10FFFF)
// and maps each character to the CP437 byte of its glyph; a character CP437 lacks, and a
// control byte the console would show as a glyph (Ctrl-A, DEL), are problems. An
// ordinary terminal leaves its cursor where it was on ESC[2J, so the door must home it:
// the ESC[H that follows each clear is dropped from Cp437, where the console's ESC[2J
// homes by itself, and a clear without one is counted.
Utf8Reading ReadAsUtf8Terminal(std::string_view wire);

// The caller's end of a real line for a whole call run in-process: standard input and
// output, a pty, or a socket handed over by DOOR32.SYS (with telnet framing or without),
// through the door's real line code. The target plays the caller: it writes his bytes,
// reads all the door sends, and hangs up.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "drop_writer.h"

enum class LineKind : uint8_t {
    Memory,        // the line in memory of the tests (no descriptor at all)
    Stdio,         // a socket on standard input and output
    Pty,           // a pty named by TAVORELL_COMn
    Door32Telnet,  // a socket handed over, comm type 2
    Door32Serial,  // a socket handed over, comm type 1: no framing
    Door32Stderr,  // the caller on descriptor 2
    Door32Refused, // a line 2 the door must refuse: error 10 before a byte is sent
};

// Chooses the line from an input byte; most inputs stay on the fast line in memory.
LineKind LineKindOf(uint8_t choice);

// Sets the line up and fills in what the drop file says about it (port, comm type,
// handle). variant picks among the handles DOOR32.SYS must not take. Returns the line
// set up: the one in memory where the machine has no ptys.
LineKind PrepareLine(LineKind kind, uint8_t variant, DropFields& fields);
// From the door's first wait on: its receiver runs, as the door's own wait would start it.
void StartLineReceiver();
// The caller's bytes on the line, in one write; back once the door's receiver has taken
// them (or a telnet line has swallowed them as commands).
void CallerSends(std::string_view bytes);
void CallerHangsUp();
// Everything the door sent on the line.
std::string CallerReceived();
// After the call: the descriptors back as the process had them, the caller's end closed.
void FinishLine();

// The caller's end of the connection a BBS hands the real door as an open descriptor
// (DOOR32.SYS): a socket of a pair whose other end the door inherits, or the master of a
// pty that stands for a serial line.
#pragma once
#include <string>

#include "support/process.h"

struct CallerConnection {
    int Fd = -1;
    std::string Received;  // every byte that came, as it came

    ~CallerConnection() { Close(); }
    void Close();
    // Adds what comes within timeoutMs to Received; false when nothing came. Once the door
    // has gone the time is waited out all the same, so that a loop on it does not spin.
    bool ReadSome(int timeoutMs);
    // Reads until the caller's screen shows text, or the seconds run out.
    bool ReadUntil(const std::string& text, double seconds = 5);
    bool RowsShow(const std::string& text) const;
    void Type(const std::string& bytes) const;
};

// A socket pair: the door's end goes to start as its handle (descriptor HandleNumber in
// the door), the other is the caller's.
void Connect(CallerConnection& caller, DoorStart& start);

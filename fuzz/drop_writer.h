// Drop files written from known fields, as each kind of BBS writes them, so that a
// target can read one back and compare every field, and a whole call can start from any
// of the five kinds.
#pragma once
#include <cstdint>
#include <string>

enum class DropKind : uint8_t { DoorSys, Dorinfo, PcboardSys, ChainTxt, Door32Sys };
constexpr int DropKindCount = 5;

struct DropFields {
    DropKind Kind = DropKind::DoorSys;
    int Port = 0;              // 0 a local call, 1..4 COM1: .. COM4:
    int DorinfoNode = 1;       // DORINFOn.DEF's n; -1 for DOORINFO.DEF
    int CommType = 0;          // DOOR32.SYS line 1: 0 local, 1 serial, 2 telnet
    std::string Handle = "0";  // DOOR32.SYS line 2
    std::string FirstName = "ANN", LastName = "LEE";  // the caller, as the BBS stores him
    std::string Location = "SPRINGFIELD, IL";
    std::string BbsName = "THE BBS";
    std::string SysopFirst = "SYS", SysopLast = "OP";
    uint32_t Baud = 2400;
    int Node = 1;              // 1..9 for PCBOARD.SYS, which has one digit for it
    int Minutes = 60;
    int Security = 100;
    std::string LineEnd = "\r\n";
    bool ByteOrderMark = false;  // a UTF-8 byte-order mark before the first line
    bool Blanks = false;         // blanks and tabs around the fields
};

// The file's name and the switch that reads it.
std::string DropFileName(const DropFields& fields);
std::string DropSwitch(const DropFields& fields);
std::string DropFileBytes(const DropFields& fields);

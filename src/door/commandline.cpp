/*
 * Turns the program's arguments into the settings of the call kept in Door. Arguments are taken in
 * the order given, and one that names a drop file has it found, read and then claimed before the
 * next is looked at. The first fault goes to ReportDoorError, and the code after such a call
 * counts on it not returning. Once all are read, the port's base address and the caller's
 * description are worked out from what Door then holds.
 */
#include "door/commandline.h"

#include <cstdlib>

#include "door/dropfiles.h"
#include "door/error_report.h"
#include "door/session.h"
#include "door/text.h"
#include "platform/cp437.h"
#include "platform/files.h"

std::vector<std::string> ProgramArguments;

namespace {

constexpr uint16_t BaseAddress[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
constexpr size_t MaxArguments = 7;

// The drop file's directory as the operator finds it: the whole path.
std::string DropDirectoryShown() {
    const std::string directory = DropDirectory().empty() ? "." : DropDirectory();
    // Given a null buffer, realpath allocates the path, so it is freed here; when it fails, the
    // directory is shown as it was given.
    char* full = realpath(directory.c_str(), nullptr);
    std::string shown = full ? full : directory;
    std::free(full);
    return WithoutControlBytes(shown);
}

// Where the door looked for a drop file it did not find, for the report.
std::string LookedFor(const std::string& name) { return name + " (in any letter case) in " + DropDirectoryShown(); }

// A drop file read is this call's: two nodes given one would both play the caller it
// names. Nodes that share a directory with a file each (DORINFO1.DEF, DORINFO2.DEF) are
// none of that.
void ClaimDropFileOf(const std::string& path, const std::string& name) {
    if (!ClaimDropFile(path)) ReportDoorError(19, name + " in " + DropDirectoryShown());
}

// The claim comes after the read, so a file that cannot be read ends in report 4, not 19.
void ReadDropFile(const std::string& name, bool (*reader)(const std::string&)) {
    const std::string path = FindFile(DropDirectory(), name);
    if (!reader(path)) ReportDoorError(4, LookedFor(name));
    ClaimDropFileOf(path, name);
}

void ReadDorinfoFile(const std::string& name, int node) {
    const std::string path = FindFile(DropDirectory(), name);
    if (!ReadDorinfo(path, node)) ReportDoorError(4, LookedFor(name));
    ClaimDropFileOf(path, name);
}

// Takes -I4:02F8 or -I:4:02F8: one hex digit for the IRQ, a colon and exactly four hex digits,
// which just fit 16 bits. The base grows 0, 2, 47, 760, which is 0x2F8. A wrong shape is report
// 17, a wrong digit in the base 18.
void ReadPortValue(const std::string& argument) {
    Door.PortOverride = true;
    Door.LocalMode = false;
    std::string value = argument.substr(2);
    if (!value.empty() && value[0] == ':') value.erase(0, 1);
    if (value.empty() || HexDigit(value[0]) < 0) ReportDoorError(17, "");
    Door.ComIrq = static_cast<uint8_t>(HexDigit(value[0]));
    value.erase(0, 1);
    if (value.empty() || value[0] != ':') ReportDoorError(17, "");
    value.erase(0, 1);
    if (value.size() != 4) ReportDoorError(17, "");
    uint16_t base = 0;
    for (char c : value) {
        if (HexDigit(c) < 0) ReportDoorError(18, value);
        base = static_cast<uint16_t>(base * 16 + HexDigit(c));
    }
    Door.ComBase = base;
}

// A flag that already has the value is refused, so a switch given twice ends in report 7.
void SetFlagOnce(bool& flag, bool value) {
    if (flag == value) ReportDoorError(7, "");
    flag = value;
}

}  // namespace

std::string DropDirectory() {
    const char* dir = std::getenv("TAVORELL_DROPDIR");
    return dir ? dir : "";
}

void ReadCommandLine(const std::string&, const std::string&, const std::string&) {
    if (ProgramArguments.size() > MaxArguments) ReportDoorError(1, "");
    for (const std::string& argument : ProgramArguments) {
        if (argument.size() < 2 || argument[0] != '-') ReportDoorError(2, "");
        const char option = AsciiUpper(argument[1]);
        switch (option) {
            case 'D':
                // Only the one digit counts: -D1 and -D12 both read DORINFO1.DEF as node 1.
                if (argument.size() >= 3 && argument[2] >= '0' && argument[2] <= '9')
                    ReadDorinfoFile(std::string("DORINFO") + argument[2] + ".DEF", argument[2] - '0');
                else
                    ReadDorinfoFile("DOORINFO.DEF", 0);
                break;
            case 'S': ReadDropFile("DOOR.SYS", ReadDoorSys); break;
            case 'P': ReadDropFile("PCBOARD.SYS", ReadPcboardSys); break;
            case 'W': ReadDropFile("CHAIN.TXT", ReadChainTxt); break;
            case '3': ReadDropFile("DOOR32.SYS", ReadDoor32Sys); break;
            case 'I':
                if (Door.PortOverride) ReportDoorError(7, "");
                // Depends on the arguments before it: while LocalMode is set, the port value is
                // not even checked.
                if (!Door.LocalMode) ReadPortValue(argument);
                break;
            case 'L': SetFlagOnce(Door.CtsHandshake, true); break;
            case 'Q': SetFlagOnce(Door.StripBell, true); break;
            case 'K': SetFlagOnce(Door.WatchCarrier, false); break;
            default: break;  // -O and letters the door does not use
        }
    }
    // The mask keeps the index inside the table: 2 gives 0x3E8, 4 wraps to 0x3F8.
    if (!Door.LocalMode && !Door.PortOverride) Door.ComBase = BaseAddress[Door.ComIndex & 3];
    Door.UserName = Cut(ProperCase(LowerCase(Door.UserName)), 39);
    Door.UserDescription = Door.UserName;
    if (!Door.UserLocation.empty()) Door.UserDescription += " of " + Door.UserLocation;
    if (Door.BaudRate != 0)
        Door.UserDescription += " at " + std::to_string(Door.BaudRate) + " bps";
    else
        Door.UserDescription += " at Console";
    Door.UserDescription = Cut(Door.UserDescription, 255);
}

#include "door/commandline.h"

#include <cstdio>
#include <cstdlib>

#include "door/dropfiles.h"
#include "door/error_log.h"
#include "door/output.h"
#include "door/session.h"
#include "door/text.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/host.h"

std::vector<std::string> ProgramArguments;

namespace {

constexpr uint16_t BaseAddress[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
constexpr size_t MaxArguments = 7;


// The drop file's directory as the operator finds it: the whole path.
std::string DropDirectoryShown() {
    const std::string directory = DropDirectory().empty() ? "." : DropDirectory();
    char* full = realpath(directory.c_str(), nullptr);
    std::string shown = full ? full : directory;
    std::free(full);
    return WithoutControlBytes(shown);
}

// Where the door looked for a drop file it did not find, for the report.
std::string LookedFor(const std::string& name) { return name + " (in any letter case) in " + DropDirectoryShown(); }

// A drop file read, its directory is this call's: two nodes given one would both play
// the caller it names.
void ClaimDropFileDirectory() {
    if (!ClaimDropDirectory(DropDirectory())) ReportDoorError(19, DropDirectoryShown());
}

void ReadDropFile(const std::string& name, bool (*reader)(const std::string&)) {
    if (!reader(FindFile(DropDirectory(), name))) ReportDoorError(4, LookedFor(name));
    ClaimDropFileDirectory();
}

void ReadDorinfoFile(const std::string& name, int node) {
    if (!ReadDorinfo(FindFile(DropDirectory(), name), node)) ReportDoorError(4, LookedFor(name));
    ClaimDropFileDirectory();
}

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

void SetFlagOnce(bool& flag, bool value) {
    if (flag == value) ReportDoorError(7, "");
    flag = value;
}

std::string ErrorMessage(int code, const std::string& text) {
    switch (code) {
        case 1: return "Command Line Arguments Exceeded.";
        case 2: return "Unknown Command Line Argument.";
        case 3: return text + " Unknown or unsupported dropfile.";
        case 4: return "Unable to find " + text + ".  Check configuration.";
        case 5: return "Error in " + text + ".  Check configuration.";
        case 7: return "Duplicate Argument.";
        case 9: return text + " is an invalid path.";
        case 10: return "Invalid port setting(s) in " + text + ".";
        case 11: return "Invalid or missing numeric in -X:nn.";
        case 13: return "Invalid or missing value in -C:n.  'n' range is 1-4.";
        case 16: return "-L can not be used with either -C or -I";
        case 17: return "Invalid format in -I:i:nnnn.";
        case 18: return text + " is not a valid Hexadecimal address in -I statement.";
        case 19: return "Drop file directory " + text + " is in use by another door.  Check configuration.";
        default: return {};
    }
}

// The report's lines go to the local screen and, as plain text, to standard error,
// where the BBS's log keeps them when nobody watches the local screen.
void ReportLine(std::vector<std::string>& report, const std::string& line) {
    DoorLocalWrite(line, true);
    std::string plain;
    for (char c : line) AppendUtf8(plain, Cp437ToUnicode(static_cast<uint8_t>(c)));
    std::fprintf(stderr, "%s\n", plain.c_str());
    report.push_back(line);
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
                if (!Door.LocalMode) ReadPortValue(argument);
                break;
            case 'L': SetFlagOnce(Door.CtsHandshake, true); break;
            case 'Q': SetFlagOnce(Door.StripBell, true); break;
            case 'K': SetFlagOnce(Door.WatchCarrier, false); break;
            default: break;  // -O and letters the door does not use
        }
    }
    if (!Door.LocalMode && !Door.PortOverride) Door.ComBase = BaseAddress[Door.ComIndex & 3];
    TimeOfDay now = ReadTimeOfDay();
    Door.StartHour = static_cast<int16_t>(now.Hour);
    Door.StartMinute = static_cast<int16_t>(now.Minute);
    Door.StartSecond = static_cast<int16_t>(now.Second);
    Door.StartHundredth = static_cast<int16_t>(now.Hundredth);
    Door.StartTicks = ReadClockTicks();
    Door.UserName = Cut(ProperCase(LowerCase(Door.UserName)), 39);
    Door.UserDescription = Door.UserName;
    if (!Door.UserLocation.empty()) Door.UserDescription += " of " + Door.UserLocation;
    if (Door.BaudRate != 0)
        Door.UserDescription += " at " + std::to_string(Door.BaudRate) + " bps";
    else
        Door.UserDescription += " at Console";
    Door.UserDescription = Cut(Door.UserDescription, 255);
}

void ReportDoorError(int code, const std::string& text) {
    DoorLocalWrite("\x1b[2J", false);
    std::string message = ErrorMessage(code, text);
    std::vector<std::string> report;
    auto line = [&report](const std::string& text) { ReportLine(report, text); };
    line(Door.ProgramTitle + " Version: " + Door.ProgramVersion);
    line("ABEND");
    line("");
    line("ERROR CODE: " + std::to_string(code));
    if (!message.empty()) {
        TimeOfDay now = ReadTimeOfDay();
        char when[96];
        std::snprintf(when, sizeof when, "\xFE ABEND occurred at: %d:%d:%d  %d/%d/%d.", now.Hour, now.Minute,
                      now.Second, now.Month, now.Day, now.Year);
        // With no log file named, the log is the local screen itself.
        line(when);
        line("ERROR CODE:" + std::to_string(code));
        line(message);
        line(message);
        line("");
    }
    line("");
    line("Check documentation for proper installation of this program.");
    line("Report error message to SysOp.");
    line("");
    // The operator finds it in the door's log with the rest; a log that cannot take it
    // leaves it on standard error, where every line of the report goes too.
    const bool saved = LogProblem("error " + std::to_string(code) + (message.empty() ? "" : ": " + message));
    line("Error saved in " + std::string(saved ? ErrorLogTitle() : "standard error") + ".");
    line("Now returning to " + Door.BbsName);
    std::fflush(stderr);
    // The operator at the door's terminal sees the report after the door has gone,
    // also when standard error goes to the BBS's log.
    HostReportOnTerminal(report);
    EndProgram();
}

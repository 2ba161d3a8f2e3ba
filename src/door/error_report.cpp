#include "door/error_report.h"

#include <cstdio>
#include <vector>

#include "door/error_log.h"
#include "door/output.h"
#include "door/session.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/host.h"

namespace {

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
        case 19: return "Drop file " + text + " is in use by another door.  Check configuration.";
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

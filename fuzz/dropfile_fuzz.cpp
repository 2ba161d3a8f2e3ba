// The command line with one drop file, as a BBS (or a caller's answers at its new-user
// prompt) may fill it: an input that begins with "-" has the command line as its first
// line and the drop file after it; any other input is the drop file alone, read with
// its usual switch. Built once for each kind of drop file (DROP_FILE_KIND).
#include <string>
#include <string_view>
#include <vector>

#include "door/commandline.h"
#include "door/session.h"
#include "door/startup.h"
#include "fuzz_support.h"
#include "support/call.h"

namespace {

struct DropFileKind {
    const char* Switch;               // what the command line holds when the input names none
    std::vector<const char*> Names;   // the file names the input is written under
};

const DropFileKind Kinds[] = {
    {"-S", {"DOOR.SYS"}},
    {"-D1", {"DORINFO1.DEF", "DOORINFO.DEF"}},
    {"-P", {"PCBOARD.SYS"}},
    {"-W", {"CHAIN.TXT"}},
    {"-3", {"DOOR32.SYS"}},
};
const DropFileKind& Kind = Kinds[DROP_FILE_KIND];

std::vector<std::string> Arguments(std::string_view line) {
    std::vector<std::string> arguments;
    size_t at = 0;
    while (at < line.size()) {
        const size_t end = std::min(line.find(' ', at), line.size());
        if (end > at) arguments.emplace_back(line.substr(at, end - at));
        at = end + 1;
    }
    if (arguments.empty()) arguments.emplace_back(Kind.Switch);
    return arguments;
}

void CheckText(const std::string& text, size_t maximum) {
    FUZZ_CHECK(text.size() <= maximum);
    FUZZ_CHECK(!HasControlByte(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterFreshScratchDirectory();
    FuzzInput input{{reinterpret_cast<const char*>(data), size}};
    const std::vector<std::string> arguments = Arguments(size > 0 && data[0] == '-' ? input.Line() : "");
    for (const char* name : Kind.Names) WriteScratchFile(name, input.Rest);

    StartDoorForTest(false, AsciiDisplay);
    Door = DoorSession{};  // as the program starts: local, no caller yet
    DoorInit();
    Door.ProgramTitle = "Tavorell - SN";
    Door.ProgramVersion = "1.70";
    ProgramArguments = arguments;
    if (EndsProgram([] { ReadCommandLine(Door.ErrorLogName, Door.ProgramTitle, Door.ProgramVersion); })) return 0;

    // Nothing from the file reaches a screen or a data file as a command.
    CheckText(Door.UserName, 39);
    CheckText(Door.UserLocation, 35);
    CheckText(Door.BbsName, 35);
    CheckText(Door.SysopName, 40);
    FUZZ_CHECK(Door.UserDescription.size() <= 255 && !HasControlByte(Door.UserDescription));
    FUZZ_CHECK(Door.RemoteMode == !Door.LocalMode);
    // A local call never takes a descriptor for a caller's line.
    FUZZ_CHECK(!Door.ComByHandle || !Door.LocalMode);
    FUZZ_CHECK(Door.ComIndex <= 3 && Door.ComIrq <= 15);
    return 0;
}

// The command line with one drop file, as a BBS (or a caller's answers at its new-user
// prompt) may fill it: an input that begins with "-" has the command line as its first
// line and the drop file after it; any other input is the drop file alone, read with
// its usual switch. Built once for each kind of drop file (DROP_FILE_KIND). Then a drop
// file of the same kind is written from fields the input chooses, as a BBS writes it, and
// read back: every field the door takes from it must come back as written, so that a
// reader that stops a line short, or reads a field from the wrong line, is caught.
#include <string>
#include <string_view>
#include <vector>

#include "door/commandline.h"
#include "door/session.h"
#include "door/startup.h"
#include "drop_writer.h"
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

// Names as BBSes store them, and as the door shows them.
struct NameForm {
    const char* First;
    const char* Last;
    const char* Shown;
};
const NameForm Names[] = {
    {"ANN", "LEE", "Ann Lee"},
    {"BOB", "SMITH", "Bob Smith"},
    {"DEE", "", "Dee"},
    {"JO ANN", "VAN DER BERG", "Jo Ann Van Der Berg"},
    {"maximilian", "bartholomew", "Maximilian Bartholomew"},
};
struct PlaceForm {
    const char* Stored;
    const char* Shown;
};
const PlaceForm Places[] = {{"SPRINGFIELD, IL", "Springfield, IL"}, {"DALLAS, TX", "Dallas, TX"}, {"", ""}};
const char* const LineEnds[] = {"\r\n", "\n", "\r", "\n\r"};

uint32_t Number(FuzzInput& input, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | input.Byte();
    return value;
}

DropFields FieldsFrom(FuzzInput& input) {
    DropFields f;
    f.Kind = static_cast<DropKind>(DROP_FILE_KIND);
    const uint8_t choice = input.Byte();
    f.Port = choice % 5;
    f.CommType = choice / 5 % 3;
    f.DorinfoNode = choice / 15 % 11 - 1;
    const NameForm& name = Names[input.Byte() % std::size(Names)];
    f.FirstName = name.First;
    f.LastName = name.Last;
    f.Location = Places[input.Byte() % std::size(Places)].Stored;
    f.Baud = Number(input, 3) % 100000;  // PCBOARD.SYS has five digits for it
    f.Node = 1 + input.Byte() % 9;
    f.Minutes = static_cast<int>(Number(input, 2) % 32768);
    f.Security = static_cast<int>(Number(input, 2));
    f.Handle = std::to_string(Number(input, 1));
    const uint8_t form = input.Byte();
    f.LineEnd = LineEnds[form % 4];
    f.ByteOrderMark = form & 4;
    f.Blanks = form & 8;
    f.BbsName = form & 16 ? "THE  BBS" : "Night Owl";
    return f;
}

const NameForm& NameOf(const DropFields& f) {
    for (const NameForm& name : Names)
        if (f.FirstName == name.First && f.LastName == name.Last) return name;
    return Names[0];
}

std::string PlaceOf(const DropFields& f) {
    for (const PlaceForm& place : Places)
        if (f.Location == place.Stored) return place.Shown;
    return {};
}

// Reads the file written from f with its switch; every field comes back as written.
void CheckRoundTrip(const DropFields& f) {
    EnterFreshScratchDirectory();
    WriteScratchFile(DropFileName(f), DropFileBytes(f));
    Door = DoorSession{};
    DoorInit();
    ProgramArguments = {DropSwitch(f)};
    FUZZ_CHECK(!EndsProgram([] { ReadCommandLine(Door.ErrorLogName, Door.ProgramTitle, Door.ProgramVersion); }));
    const bool door32 = f.Kind == DropKind::Door32Sys;
    FUZZ_CHECK(Door.UserName == NameOf(f).Shown);
    const bool hasPlace = f.Kind == DropKind::DoorSys || f.Kind == DropKind::Dorinfo;
    FUZZ_CHECK(Door.UserLocation == (hasPlace ? PlaceOf(f) : ""));
    const bool hasBbs = f.Kind == DropKind::Dorinfo || f.Kind == DropKind::ChainTxt;
    FUZZ_CHECK(Door.BbsName == (hasBbs ? f.BbsName : ""));
    FUZZ_CHECK(Door.SysopName == (hasBbs ? f.SysopFirst + " " + f.SysopLast : ""));
    const bool local = door32 ? f.CommType == 0 : f.Port == 0;
    FUZZ_CHECK(Door.LocalMode == local);
    FUZZ_CHECK(Door.BaudRate == (f.Kind == DropKind::PcboardSys && local ? 0 : f.Baud));
    FUZZ_CHECK(Door.TimeLimit == f.Minutes);
    FUZZ_CHECK(Door.SecurityLevel == (f.Kind == DropKind::PcboardSys ? 0 : f.Security));
    const int node = f.Kind == DropKind::Dorinfo ? std::max(f.DorinfoNode, 0) : f.Kind == DropKind::ChainTxt ? 1 : f.Node;
    FUZZ_CHECK(Door.NodeNumber == node);
    if (!door32 && !local) FUZZ_CHECK(Door.ComIndex == f.Port - 1);
    FUZZ_CHECK(Door.ComByHandle == (door32 && !local));
    if (door32 && !local) {
        FUZZ_CHECK(Door.ComTelnet == (f.CommType == 2));
        FUZZ_CHECK(std::to_string(Door.ComHandle) == f.Handle);
    }
}

void CheckText(const std::string& text, size_t maximum) {
    FUZZ_CHECK(text.size() <= maximum);
    FUZZ_CHECK(!HasControlByte(text));
}

// Nothing from the file reaches a screen or a data file as a command.
void CheckReadFields() {
    CheckText(Door.UserName, 39);
    CheckText(Door.UserLocation, 35);
    CheckText(Door.BbsName, 35);
    CheckText(Door.SysopName, 40);
    FUZZ_CHECK(Door.UserDescription.size() <= 255 && !HasControlByte(Door.UserDescription));
    // A local call never takes a descriptor for a caller's line.
    FUZZ_CHECK(!Door.ComByHandle || !Door.LocalMode);
    FUZZ_CHECK(Door.ComIndex <= 3 && Door.ComIrq <= 15);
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
    const bool ended =
        EndsProgram([] { ReadCommandLine(Door.ErrorLogName, Door.ProgramTitle, Door.ProgramVersion); });
    if (!ended) CheckReadFields();
    FuzzInput fields{{reinterpret_cast<const char*>(data), size}};
    CheckRoundTrip(FieldsFrom(fields));
    return 0;
}


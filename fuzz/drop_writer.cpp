/*
 * Turns one DropFields value into the three things a test call needs to agree on: the drop file's
 * name, its bytes and the command-line switch that selects it. Each of the three public functions
 * switches on Kind, so a new kind needs a case in all of them. The text formats pass their lines
 * through one helper that applies the line end, blanks and byte order mark; PCBOARD.SYS is a
 * fixed-size record and ignores those three settings.
 */
#include "drop_writer.h"

#include <vector>

namespace {

std::string Joined(const std::string& first, const std::string& last) {
    return last.empty() ? first : first + " " + last;
}

// The last line gets a line end too. With Blanks set, even an empty line becomes space, tab, tab,
// space, while the byte order mark comes once, before everything.
std::string Lines(const DropFields& f, const std::vector<std::string>& lines) {
    std::string text = f.ByteOrderMark ? "\xEF\xBB\xBF" : "";
    for (const std::string& line : lines) text += (f.Blanks ? " \t" + line + "\t " : line) + f.LineEnd;
    return text;
}

// Position alone gives a line its meaning, so the empty strings must stay. The time left appears
// twice, in seconds and then in minutes: 30 minutes gives "1800" and "30".
std::string DoorSys(const DropFields& f) {
    const std::string port = "COM" + std::to_string(f.Port) + ":";
    return Lines(f, {port, std::to_string(f.Baud), "8", std::to_string(f.Node), "38400", "Y", "Y", "Y", "Y",
                     Joined(f.FirstName, f.LastName), f.Location, "555-1212", "555-1213", "SECRET",
                     std::to_string(f.Security), "19", "12/01/26", std::to_string(f.Minutes * 60),
                     std::to_string(f.Minutes), "GR", "24", "N", "", "", "", "1", "", "6", "0", "0", "0",
                     "12/31/99", "C:\\BBS\\DATA\\", "C:\\BBS\\MSGS\\", Joined(f.SysopFirst, f.SysopLast), "dexter",
                     "00:00", "Y", "N", "Y", "3", "0", "00/00/00", "00:00", "00:00", "32768", "0", "289", "0", "",
                     "0", "1"});
}

std::string Dorinfo(const DropFields& f) {
    return Lines(f, {f.BbsName, f.SysopFirst, f.SysopLast, "COM" + std::to_string(f.Port),
                     std::to_string(f.Baud) + " BAUD,N,8,1", " 0", f.FirstName, f.LastName, f.Location, "1",
                     std::to_string(f.Security), std::to_string(f.Minutes), "-1"});
}

// Pads, then cuts, to exactly the width, so the record keeps its length and later offsets hold:
// "2400" in 5 bytes becomes "2400 ", and a longer name loses its tail.
void Put(std::string& bytes, size_t at, const std::string& field, size_t width) {
    bytes.replace(at, width, (field + std::string(width, ' ')).substr(0, width));
}

std::string PcboardSys(const DropFields& f) {
    std::string bytes(128, ' ');
    bytes.replace(0, 2, "-1");
    Put(bytes, 18, f.Port == 0 ? "Local" : std::to_string(f.Baud), 5);
    Put(bytes, 84, Joined(f.FirstName, f.LastName), 25);
    // Minutes go in as two binary bytes, low byte first: 300 is stored as 0x2C, 0x01.
    bytes[109] = static_cast<char>(f.Minutes & 0xFF);
    bytes[110] = static_cast<char>(f.Minutes >> 8 & 0xFF);
    // One character has room for the last digit only, so node 12 is written as '2'.
    bytes[111] = static_cast<char>('0' + f.Node % 10);
    bytes[125] = static_cast<char>('0' + f.Port);
    return bytes;
}

std::string ChainTxt(const DropFields& f) {
    return Lines(f, {"31", Joined(f.FirstName, f.LastName), "MARK S.", "", "19", "M", "    100.00", "12/18/90",
                     "80", "23", std::to_string(f.Security), "0", "0", "1", f.Port == 0 ? "0" : "1",
                     std::to_string(f.Minutes * 60) + ".58", "C:\\WWIV\\GFILES\\", "C:\\WWIV\\DATA\\", "910113.LOG",
                     std::to_string(f.Baud), std::to_string(f.Port), f.BbsName, Joined(f.SysopFirst, f.SysopLast),
                     "81497", "440", "0", "0", "0", "0", "8N1", "255"});
}

std::string Door32Sys(const DropFields& f) {
    return Lines(f, {std::to_string(f.CommType), f.Handle, std::to_string(f.Baud), "Talisman v0.51", "17",
                     Joined(f.FirstName, f.LastName), "annie", std::to_string(f.Security), std::to_string(f.Minutes),
                     "1", std::to_string(f.Node)});
}

}  // namespace

std::string DropFileName(const DropFields& f) {
    switch (f.Kind) {
        case DropKind::DoorSys: return "DOOR.SYS";
        case DropKind::Dorinfo:
            // A negative DorinfoNode selects the name without a number. DropSwitch makes the same
            // test, so "-D" goes with DOORINFO.DEF and "-D1" with DORINFO1.DEF.
            return f.DorinfoNode < 0 ? "DOORINFO.DEF" : "DORINFO" + std::to_string(f.DorinfoNode) + ".DEF";
        case DropKind::PcboardSys: return "PCBOARD.SYS";
        case DropKind::ChainTxt: return "CHAIN.TXT";
        case DropKind::Door32Sys: return "DOOR32.SYS";
    }
    return {};
}

std::string DropSwitch(const DropFields& f) {
    switch (f.Kind) {
        case DropKind::DoorSys: return "-S";
        case DropKind::Dorinfo: return f.DorinfoNode < 0 ? "-D" : "-D" + std::to_string(f.DorinfoNode);
        case DropKind::PcboardSys: return "-P";
        case DropKind::ChainTxt: return "-W";
        case DropKind::Door32Sys: return "-3";
    }
    return {};
}

std::string DropFileBytes(const DropFields& f) {
    switch (f.Kind) {
        case DropKind::DoorSys: return DoorSys(f);
        case DropKind::Dorinfo: return Dorinfo(f);
        case DropKind::PcboardSys: return PcboardSys(f);
        case DropKind::ChainTxt: return ChainTxt(f);
        case DropKind::Door32Sys: return Door32Sys(f);
    }
    return {};
}

#include "door/dropfiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <limits>
#include <vector>

#include "door/session.h"
#include "door/text.h"
#include "door/text_file.h"
#include "platform/cp437.h"

namespace {

using Lines = std::vector<std::string>;

// The file's lines with the blanks and tabs around each field taken off: BBSes and the
// hands that edit drop files leave them, and they are never part of a field.
bool ReadFields(const std::string& path, size_t count, Lines& lines) {
    if (!ReadTextLines(path, count, lines)) return false;
    for (std::string& line : lines) line = TrimBlanks(line);
    return true;
}

// A name or place as the caller typed it at the BBS's prompts, without the bytes a
// terminal takes as commands (ESC[2J, a bell): it goes on every other caller's screen
// and into the data files, so it is made plain once, here.
std::string PlainText(std::string_view text) { return TrimBlanks(WithoutControlBytes(text)); }

// Line n (1-based) when the file has it.
const std::string* LineAt(const Lines& lines, size_t n) { return n <= lines.size() ? &lines[n - 1] : nullptr; }

// A name given in two fields, the second of which may be empty.
std::string TwoFieldName(const std::string& first, const std::string& second, size_t maximum) {
    return Cut(TrimBlanks(PlainText(first) + " " + PlainText(second)), maximum);
}

// A number of a drop file without the 32-bit bound of the number rule: decimal digits
// past it, or more hexadecimal digits than fill it, count as a number beyond the range
// of every field, of its sign. Anything that is no number is 0, as ever.
int64_t WideNumber(std::string_view text) {
    const NumberScan scan = ScanNumber(text, 8, NumberScan::Beyond);
    if (scan.Digits == 0 || scan.End < text.size()) return 0;
    // Eight hexadecimal digits fill the width, as the rule reads them: $FFFFFFFF is -1.
    if (scan.Hexadecimal && scan.PastAt == NumberScan::NotPast) return NumberValue(text);
    return scan.Negative ? -scan.Magnitude : scan.Magnitude;
}

// A drop file's number held to the range of its field: a number past it is the nearest
// value the field holds, never 0 or its low bits.
int64_t FieldNumber(std::string_view text, int64_t least, int64_t most) {
    return std::clamp(WideNumber(text), least, most);
}

uint16_t Unsigned16(std::string_view text) {
    return static_cast<uint16_t>(FieldNumber(text, 0, std::numeric_limits<uint16_t>::max()));
}

uint32_t Speed(std::string_view text) {
    return static_cast<uint32_t>(FieldNumber(text, 0, std::numeric_limits<uint32_t>::max()));
}

// The minutes a caller may stay, held to what the door's minute count can take; a
// larger limit must not wrap round to a call that is over before it starts.
int16_t Minutes(int64_t minutes) {
    return static_cast<int16_t>(std::clamp<int64_t>(minutes, std::numeric_limits<int16_t>::min(),
                                                    std::numeric_limits<int16_t>::max()));
}

// COM1 to COM4 by their digit: the port's index, and the interrupt COM2 and COM4 share.
// False for any other character, which changes nothing.
bool SetComPort(char digit) {
    if (digit < '1' || digit > '4') return false;
    Door.ComIndex = static_cast<uint16_t>(digit - '1');
    if (digit == '2' || digit == '4') Door.ComIrq = 3;
    return true;
}

// 0 is a local call; 1 to 4 a remote one on that port.
void SetPortFromDigit(char digit) {
    if (digit == '0')
        Door.LocalMode = true;
    else if (SetComPort(digit))
        Door.LocalMode = false;
}

// The port field of a text line: its 4th character, as in COM1:.
void SetPortFromLine(const std::string* line) {
    if (line && line->size() >= 4) SetPortFromDigit((*line)[3]);
}

// A descriptor's number: decimal digits and nothing else, no sign and no "$"; -1 when the
// text names none. A number read by the rule would take "" or "abc" for descriptor 0,
// the door's own standard input.
int32_t HandleNumber(std::string_view text) {
    if (text.empty()) return -1;
    int64_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        number = number * 10 + (c - '0');
        if (number > std::numeric_limits<int32_t>::max()) return -1;
    }
    return static_cast<int32_t>(number);
}

// A fixed-width field: NULs before it and blanks and tabs around it are no part of it.
std::string Trim(std::string_view field) {
    size_t begin = 0;
    while (begin < field.size() && field[begin] == '\0') ++begin;
    return TrimBlanks(field.substr(begin));
}

// Seconds with an optional fraction, leading blanks skipped; anything else gives 0.
int64_t WholeMinutes(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    double seconds = 0;
    size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) seconds = seconds * 10 + (text[i] - '0');
    if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits, scale /= 10)
            seconds += (text[i] - '0') * scale;
    }
    if (digits == 0 || i < text.size()) return 0;
    // Beyond any limit the door can count, and still a whole number.
    const auto minutes = static_cast<int64_t>(std::min(seconds / 60, 1e15));
    return negative ? -minutes : minutes;
}

}  // namespace

std::string LocationCase(std::string_view location) {
    std::string result(location);
    bool upper = false;
    for (size_t i = 1; i < result.size(); ++i) {
        char& c = result[i];
        if (c == ' ' || c == ',') upper = true;
        c = upper ? AsciiUpper(c) : AsciiLower(c);
    }
    return result;
}

bool ReadDorinfo(const std::string& path, int node) {
    Lines lines;
    if (!ReadFields(path, 12, lines)) return false;
    if (auto l = LineAt(lines, 1)) Door.BbsName = Cut(PlainText(*l), 35);
    // A name made of two lines is taken only when both are there.
    if (LineAt(lines, 3)) Door.SysopName = TwoFieldName(lines[1], lines[2], 40);
    SetPortFromLine(LineAt(lines, 4));
    if (auto l = LineAt(lines, 5)) {
        // The speed is the number before the first blank: 2400 BAUD,N,8,1 gives 2400.
        std::string speed = l->substr(0, l->find_first_of(" \t"));
        Door.BaudRate = Speed(speed);
    }
    if (LineAt(lines, 8)) Door.UserName = TwoFieldName(lines[6], lines[7], 39);
    if (auto l = LineAt(lines, 9)) Door.UserLocation = Cut(LocationCase(PlainText(*l)), 35);
    if (auto l = LineAt(lines, 11)) Door.SecurityLevel = Unsigned16(*l);
    if (auto l = LineAt(lines, 12)) Door.TimeLimit = Minutes(WideNumber(*l));
    Door.NodeNumber = static_cast<uint16_t>(node);
    return true;
}

bool ReadDoorSys(const std::string& path) {
    Lines lines;
    if (!ReadFields(path, 19, lines)) return false;
    SetPortFromLine(LineAt(lines, 1));
    if (auto l = LineAt(lines, 2)) Door.BaudRate = Speed(*l);
    if (auto l = LineAt(lines, 4)) Door.NodeNumber = Unsigned16(*l);
    if (auto l = LineAt(lines, 10)) Door.UserName = Cut(PlainText(*l), 39);
    if (auto l = LineAt(lines, 11)) Door.UserLocation = Cut(LocationCase(PlainText(*l)), 35);
    if (auto l = LineAt(lines, 15)) Door.SecurityLevel = Unsigned16(*l);
    if (auto l = LineAt(lines, 19)) Door.TimeLimit = Minutes(WideNumber(*l));
    return true;
}

bool ReadPcboardSys(const std::string& path) {
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) return false;
    auto has = [&](size_t offset, size_t width) { return bytes.size() >= offset + width; };
    if (has(18, 5)) Door.BaudRate = Speed(Trim(bytes.substr(18, 5)));
    if (has(84, 25)) Door.UserName = Cut(PlainText(Trim(bytes.substr(84, 25))), 39);
    // The minutes are an unsigned binary field: 40000 is a long stay, not a negative one.
    if (has(109, 2)) Door.TimeLimit = Minutes(static_cast<uint8_t>(bytes[109]) | static_cast<uint8_t>(bytes[110]) << 8);
    if (has(111, 1)) Door.NodeNumber = bytes[111] == ' ' ? 1 : Unsigned16(bytes.substr(111, 1));
    if (has(125, 1)) SetPortFromDigit(bytes[125]);
    return true;
}

// The caller's connection comes as an open descriptor, not as a port. Line 4 names the
// BBS's software, not the BBS, so BbsName stays as it was; line 10, the caller's
// emulation, is not used: a terminal that says ANSI may still want the plain screens.
bool ReadDoor32Sys(const std::string& path) {
    Lines lines;
    if (!ReadFields(path, 11, lines)) return false;
    if (auto l = LineAt(lines, 1)) {
        const int64_t type = WideNumber(*l);
        if (type == 0) {
            Door.LocalMode = true;
            Door.ComByHandle = false;
        } else if (type == 1 || type == 2) {
            Door.LocalMode = false;
            Door.ComByHandle = true;
            Door.ComTelnet = type == 2;
        }
    }
    if (auto l = LineAt(lines, 2)) {
        Door.ComHandle = HandleNumber(*l);
        Door.ComHandleText = Cut(PlainText(*l), 20);
    }
    if (auto l = LineAt(lines, 3)) Door.BaudRate = Speed(*l);
    if (auto l = LineAt(lines, 6)) Door.UserName = Cut(PlainText(*l), 39);
    if (auto l = LineAt(lines, 8)) Door.SecurityLevel = Unsigned16(*l);
    if (auto l = LineAt(lines, 9)) Door.TimeLimit = Minutes(WideNumber(*l));
    if (auto l = LineAt(lines, 11)) Door.NodeNumber = Unsigned16(*l);
    Door.UserLocation.clear();
    return true;
}

bool ReadChainTxt(const std::string& path) {
    Lines lines;
    if (!ReadFields(path, 23, lines)) return false;
    if (auto l = LineAt(lines, 2)) Door.UserName = Cut(PlainText(*l), 39);
    if (auto l = LineAt(lines, 11)) Door.SecurityLevel = Unsigned16(*l);
    if (auto l = LineAt(lines, 15)) Door.LocalMode = !l->empty() && (*l)[0] == '0';
    if (auto l = LineAt(lines, 16)) Door.TimeLimit = Minutes(WholeMinutes(*l));
    if (auto l = LineAt(lines, 20)) Door.BaudRate = Speed(*l);
    if (auto l = LineAt(lines, 21); l && !l->empty()) SetComPort((*l)[0]);
    if (auto l = LineAt(lines, 22)) Door.BbsName = Cut(PlainText(*l), 35);
    if (auto l = LineAt(lines, 23)) Door.SysopName = Cut(PlainText(*l), 40);
    Door.NodeNumber = 1;
    Door.UserLocation.clear();
    return true;
}

bool ClaimDropFile(const std::string& path) {
    static int claimed = -1;
    if (claimed >= 0) close(claimed);
    claimed = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (claimed < 0) return true;
    if (flock(claimed, LOCK_EX | LOCK_NB) == 0) return true;
    const bool held = errno == EWOULDBLOCK;
    close(claimed);
    claimed = -1;
    return !held;
}

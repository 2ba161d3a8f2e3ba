/*
 * Turns the text of LEAGUE.CFG into LeagueSettings and stops at the first thing it cannot use.
 * ReadLeagueConfig finds and loads the file, then ParseLeagueConfig walks its lines, looks each
 * name up in Keys and has TakeValue check and store the value. All ten settings must be given,
 * each exactly once. Callers look at Present first and Problem next: while Problem is not empty,
 * the settings may be filled only as far as the line that failed.
 */
#include "league/league_config.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <vector>

#include "league/keys.h"
#include "league/packet.h"
#include "platform/files.h"
#include "platform/wholefile.h"

namespace {

// Larger than any set of eight settings a hand would write.
constexpr size_t ConfigBytesMost = 65536;

// Picks the case in TakeValue and nothing else. The marks for settings already seen go by the
// position in Keys, so the order here is free.
enum class Key : uint8_t { League, Board, BoardName, Address, Hub, HubBoard, HubKey, Outbound, Inbound, KeyFile };

struct KeyName {
    Key Which;
    const char* Name;
};

// A new setting needs an entry here, a Key and a case in TakeValue. Each entry is also a required
// setting, so adding one makes existing files fail until they set it. The order decides which
// absent setting is reported first.
constexpr std::array<KeyName, 10> Keys = {{
    {Key::League, "League"},
    {Key::Board, "Board"},
    {Key::BoardName, "BoardName"},
    {Key::Address, "Address"},
    {Key::Hub, "Hub"},
    {Key::HubBoard, "HubBoard"},
    {Key::HubKey, "HubKey"},
    {Key::Outbound, "Outbound"},
    {Key::Inbound, "Inbound"},
    {Key::KeyFile, "KeyFile"},
}};

// Folds only A to Z, whatever the locale: 'H' is 72 and becomes 104, 'h'. Other bytes must match
// exactly.
bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A number of digits only, within 0..most.
bool WholeNumber(std::string_view text, unsigned most, unsigned& value) {
    // Five digits at most, so the largest text, 99999, fits and from_chars cannot overflow.
    // "00001" is 1, but "000001" is refused. A number above most has already been put in value
    // when the answer is false, so callers use value only on true.
    if (text.empty() || text.size() > 5) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() && value <= most;
}

// Where a path of the file points: a relative one from the data directory.
std::string FromDataDirectory(std::string_view dataDirectory, std::string_view path) {
    // front() needs a path that is not empty; TakeValue turns an empty one away before it calls
    // this.
    if (path.front() == '/' || dataDirectory.empty()) return std::string(path);
    return JoinPath(dataDirectory, path);
}

std::string OnLine(size_t line, const std::string& what) {
    return std::string(LeagueConfigName) + " line " + std::to_string(line) + ": " + what;
}

// The value of one setting into the settings; the reason when it cannot be used.
std::string TakeValue(Key key, std::string_view value, std::string_view dataDirectory, LeagueSettings& s) {
    switch (key) {
        case Key::League:
            if (!IsPacketLeagueName(value))
                return "the league's name is 1 to 31 letters, digits, blanks or signs";
            s.League = value;
            return {};
        case Key::Board:
        case Key::HubBoard: {
            unsigned number = 0;
            // WholeNumber lets 0 through, so it is refused here: as a packet's recipient, 0 means
            // every board.
            if (!WholeNumber(value, 65535, number) || number == 0) return "a board's number is 1 to 65535";
            (key == Key::Board ? s.Board : s.HubBoard) = static_cast<uint16_t>(number);
            return {};
        }
        case Key::HubKey:
            if (!ParsePublicKeyText(value, s.HubKey)) return "the hub's public key is 64 hexadecimal digits";
            return {};
        case Key::BoardName:
            if (!IsBoardName(value))
                return "the board's name is 1 to 20 letters, digits, blanks or signs, without @";
            s.BoardName = value;
            return {};
        case Key::Address:
        case Key::Hub:
            if (!ParseFtnAddress(value, key == Key::Address ? s.Address : s.Hub))
                return "\"" + std::string(value) + "\" is no address of the form zone:net/node or zone:net/node.point";
            return {};
        case Key::Outbound:
        case Key::Inbound:
        case Key::KeyFile: {
            if (value.empty()) return "the path is empty";
            // The reference picks the field, so one check and one conversion serve all three
            // paths. Whether the path exists is not looked at.
            std::string& path = key == Key::Outbound ? s.Outbound : key == Key::Inbound ? s.Inbound : s.KeyFile;
            path = FromDataDirectory(dataDirectory, value);
            return {};
        }
    }
    return "unknown setting";
}

}  // namespace

bool IsBoardName(std::string_view name) {
    if (name.empty() || name.size() > BoardNameMost || name.find('@') != name.npos) return false;
    // A byte above 0x7F is negative where char is signed and fails the first test; where char is
    // unsigned it fails the second.
    for (char c : name)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

// Reads digits and separators in turn, with part counting the separators passed: "2:5020/1042.7"
// fills parts with 2, 5020, 1042 and 7. address is changed only when the whole text is good.
bool ParseFtnAddress(std::string_view text, FtnAddress& address) {
    // zone ':' net '/' node ['.' point], each 0..32767, the zone at least 1.
    std::array<unsigned, 4> parts{};
    const char separators[] = {':', '/', '.'};
    size_t part = 0;
    while (true) {
        size_t end = 0;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        // An empty run of digits fails here, which refuses "2:/1" and a text that ends in a
        // separator, such as "2:5020/".
        if (!WholeNumber(text.substr(0, end), 32767, parts[part])) return false;
        text.remove_prefix(end);
        if (text.empty()) break;
        // part == 3 is tested first, as separators has no fourth entry; it also refuses anything
        // after the point.
        if (part == 3 || text.front() != separators[part]) return false;
        text.remove_prefix(1);
        ++part;
    }
    // "2:5020" ends with part at 1 and has no node. Without a point, parts[3] is still 0.
    if (part < 2 || parts[0] == 0) return false;
    address = {static_cast<uint16_t>(parts[0]), static_cast<uint16_t>(parts[1]), static_cast<uint16_t>(parts[2]),
               static_cast<uint16_t>(parts[3])};
    return true;
}

std::string FtnAddressText(const FtnAddress& a) {
    std::string text = std::to_string(a.Zone) + ":" + std::to_string(a.Net) + "/" + std::to_string(a.Node);
    // Point 0 is left out, so "2:5020/1042.0" comes back as "2:5020/1042", which parses to an
    // equal address.
    if (a.Point != 0) text += "." + std::to_string(a.Point);
    return text;
}

bool operator==(const FtnAddress& a, const FtnAddress& b) {
    return a.Zone == b.Zone && a.Net == b.Net && a.Node == b.Node && a.Point == b.Point;
}

LeagueConfigRead ParseLeagueConfig(std::string_view text, std::string_view dataDirectory) {
    LeagueConfigRead read;
    read.Present = true;
    // A UTF-8 byte order mark would otherwise count as part of the first line and make its name
    // unknown, or hide its comment sign.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::array<bool, Keys.size()> seen{};
    size_t lineNumber = 0;
    for (size_t start = 0; start < text.size();) {
        // Without a final newline find gives npos, and min turns that into the end of the text, so
        // the last line is read too.
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Blank and comment lines count as well, so the number in a message matches the one an
        // editor shows.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = Trimmed(line);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        // The first "=" divides the line, so "BoardName=A=B" gives the value "A=B". A ";" after a
        // value is part of that value, not a comment.
        const size_t equals = line.find('=');
        if (equals == line.npos) {
            read.Problem = OnLine(lineNumber, "no \"=\" between a setting's name and its value");
            return read;
        }
        const std::string_view name = Trimmed(line.substr(0, equals));
        const std::string_view value = Trimmed(line.substr(equals + 1));
        size_t which = 0;
        while (which < Keys.size() && !SameLetters(Keys[which].Name, name)) ++which;
        if (which == Keys.size()) {
            read.Problem = OnLine(lineNumber, "unknown setting \"" + std::string(name) + "\"");
            return read;
        }
        if (seen[which]) {
            read.Problem = OnLine(lineNumber, std::string(Keys[which].Name) + " is set a second time");
            return read;
        }
        seen[which] = true;
        if (std::string why = TakeValue(Keys[which].Which, value, dataDirectory, read.Settings); !why.empty()) {
            read.Problem = OnLine(lineNumber, std::string(Keys[which].Name) + ": " + why);
            return read;
        }
    }
    for (size_t i = 0; i < Keys.size(); ++i)
        if (!seen[i]) {
            read.Problem = std::string(LeagueConfigName) + " has no " + Keys[i].Name + " setting";
            return read;
        }
    return read;
}

LeagueConfigRead ReadLeagueConfig(std::string_view dataDirectory) {
    // A directory or a twin in another letter case is a mistake to report, not a board
    // that left the league.
    const DataFileLookup file = LookUpDataFile(dataDirectory, LeagueConfigName);
    if (file.State == DataFileState::Missing) return {};
    LeagueConfigRead read;
    read.Present = true;
    if (file.State == DataFileState::Damaged) {
        read.Problem = std::string(LeagueConfigName) + ": " + file.Problem;
        return read;
    }
    std::vector<uint8_t> bytes;
    if (const FileResult result = ReadWholeFile(file.Path, bytes); !result) {
        read.Problem = file.Path + ": cannot be read: " + std::strerror(result.Error);
        return read;
    }
    if (bytes.size() > ConfigBytesMost) {
        read.Problem = file.Path + ": longer than any league's settings (" + std::to_string(bytes.size()) + " bytes)";
        return read;
    }
    // The view ends with bytes on return; the result copies what it keeps into its own strings.
    return ParseLeagueConfig(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                             dataDirectory);
}

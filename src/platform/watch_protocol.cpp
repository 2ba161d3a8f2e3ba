#include "platform/watch_protocol.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace {

constexpr std::string_view GreetingWord = "TAVORELL-WATCH ";
constexpr size_t ScreenPayloadSize = 2 * ScreenCellCount + 3;

// A field must not end itself or the line early.
std::string Field(std::string_view text) {
    std::string field(text);
    for (char& c : field)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    return field;
}

int Number(std::string_view text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::vector<std::string_view> Split(std::string_view line) {
    std::vector<std::string_view> fields;
    for (size_t start = 0;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

}  // namespace

std::string GreetingLine(const WatchInfo& info) {
    return std::string(GreetingWord) + std::to_string(WatchVersion) + "\t" + std::to_string(info.Node) + "\t" +
           Field(info.Caller) + "\t" + Field(info.Where) + "\t" + std::to_string(info.MinutesLeft) + "\t" +
           Field(info.WatchedBy) + "\n";
}

int ReadGreeting(std::string_view line, WatchInfo& info) {
    if (line.substr(0, GreetingWord.size()) != GreetingWord) return 0;
    const std::vector<std::string_view> fields = Split(line.substr(GreetingWord.size()));
    const int version = Number(fields[0]);
    if (version != WatchVersion) return version;
    if (fields.size() < 6) return 0;
    info.Node = Number(fields[1]);
    info.Caller = fields[2];
    info.Where = fields[3];
    info.MinutesLeft = Number(fields[4]);
    info.WatchedBy = fields[5];
    return version;
}

bool TakeLine(std::string& buffer, std::string& line) {
    const size_t end = buffer.find('\n');
    if (end == std::string::npos) return false;
    line = buffer.substr(0, end);
    buffer.erase(0, end + 1);
    return true;
}

std::string WatchFrame(char type, std::string_view payload) {
    const size_t size = std::min(payload.size(), size_t{0xFFFF});
    std::string frame{type, static_cast<char>(size & 0xFF), static_cast<char>(size >> 8)};
    frame.append(payload.substr(0, size));
    return frame;
}

bool TakeWatchFrame(std::string& buffer, char& type, std::string& payload) {
    if (buffer.size() < 3) return false;
    const size_t size = static_cast<uint8_t>(buffer[1]) | static_cast<size_t>(static_cast<uint8_t>(buffer[2])) << 8;
    if (buffer.size() < 3 + size) return false;
    type = buffer[0];
    payload = buffer.substr(3, size);
    buffer.erase(0, 3 + size);
    return true;
}

std::string ScreenPayload(const LocalScreen& screen, int bells) {
    std::string payload;
    payload.reserve(ScreenPayloadSize);
    for (const Cell& cell : screen.Cells) {
        payload += static_cast<char>(cell.Char);
        payload += static_cast<char>(cell.Attr);
    }
    payload += static_cast<char>(screen.Column);
    payload += static_cast<char>(screen.Row);
    payload += static_cast<char>(std::clamp(bells, 0, 255));
    return payload;
}

bool ApplyScreenPayload(std::string_view payload, LocalScreen& screen) {
    if (payload.size() != ScreenPayloadSize) return false;
    for (int i = 0; i < ScreenCellCount; ++i)
        screen.Cells[i] = Cell{static_cast<uint8_t>(payload[2 * i]), static_cast<uint8_t>(payload[2 * i + 1])};
    ScreenPlaceCursor(screen, static_cast<uint8_t>(payload[2 * ScreenCellCount]),
                      static_cast<uint8_t>(payload[2 * ScreenCellCount + 1]));
    screen.Bells += static_cast<uint8_t>(payload[2 * ScreenCellCount + 2]);
    return true;
}

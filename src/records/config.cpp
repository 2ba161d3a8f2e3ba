#include "records/config.h"


#include "door/error_log.h"
#include "door/text.h"
#include "door/text_file.h"
#include "platform/cp437.h"
#include "platform/files.h"

Configuration Config;

namespace {

constexpr uint8_t DefaultPlayer1Foreground = 12;
constexpr uint8_t DefaultPlayer1Background = 7;
constexpr uint8_t DefaultPlayer2Foreground = 14;
constexpr uint8_t DefaultPlayer2Background = 1;
constexpr uint8_t DefaultBoardBackground = 7;

// A colour outside its range takes the line's default.
uint8_t Colour(int32_t value, uint8_t highest, uint8_t fallback) {
    auto low = static_cast<uint8_t>(value & 0xFF);
    return low > highest ? fallback : low;
}

}  // namespace

void SetDefaultColours() {
    Config.Player1Foreground = DefaultPlayer1Foreground;
    Config.Player2Foreground = DefaultPlayer2Foreground;
    Config.Player1Background = DefaultPlayer1Background;
    Config.Player2Background = DefaultPlayer2Background;
    Config.BoardBackground = DefaultBoardBackground;
}

namespace {

// The number of a line, blanks and tabs around it allowed; any other text counts as 0,
// as it always has, and the operator learns which line from the log.
int32_t LineValue(const std::string& line, size_t number) {
    const std::string text = TrimBlanks(line);
    int32_t value = 0;
    size_t stop = 0;
    if (text.empty() || ParseNumber(text, 32, value, stop)) return value;
    LogDataError(ConfigurationFileTitle,
                 "line " + std::to_string(number) + " (\"" + WithoutControlBytes(line) + "\") is no number; it counts as 0",
                 0);
    return 0;
}

}  // namespace

void ReadConfiguration() {
    std::vector<std::string> lines;
    const DataFileLookup file = LookUpDataFile("", ConfigurationFileTitle);
    // Missing or unreadable, every value is 0: new players would start without points.
    if (file.State == DataFileState::Missing)
        LogDataError(ConfigurationFileTitle, "not found; every setting counts as 0", 0);
    else if (file.State == DataFileState::Damaged)
        LogDataError(ConfigurationFileTitle, file.Problem + "; every setting counts as 0", 0);
    else if (const FileResult read = ReadTextLines(file.Path, 8, lines); !read)
        LogDataError(ConfigurationFileTitle, "cannot be read; every setting counts as 0", read.Error);
    int32_t value[8] = {};  // a missing file or line counts as 0
    for (size_t i = 0; i < lines.size(); ++i) value[i] = LineValue(lines[i], i + 1);
    Config.MaxIdleDays = static_cast<uint8_t>(value[0] & 0xFF);
    Config.StartingPoints = value[1];
    Config.MaxWager = value[2];
    Config.Player1Foreground = Colour(value[3], 15, DefaultPlayer1Foreground);
    Config.Player1Background = Colour(value[4], 7, DefaultPlayer1Background);
    Config.Player2Foreground = Colour(value[5], 15, DefaultPlayer2Foreground);
    Config.Player2Background = Colour(value[6], 7, DefaultPlayer2Background);
    Config.BoardBackground = Colour(value[7], 7, DefaultBoardBackground);
}

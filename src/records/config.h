// The game's settings from VORN.CFG, read once at start-up.
#pragma once
#include <cstdint>

struct Configuration {
    uint8_t MaxIdleDays = 0;
    int32_t StartingPoints = 0;
    int32_t MaxWager = 0;
    uint8_t Player1Foreground = 12;
    uint8_t Player1Background = 7;
    uint8_t Player2Foreground = 14;
    uint8_t Player2Background = 1;
    uint8_t BoardBackground = 7;
};

extern Configuration Config;

constexpr const char* ConfigurationFileTitle = "VORN.CFG";

// The board colours' defaults, before the file is read.
void SetDefaultColours();
// The eight lines, each a number with blanks and tabs around it allowed. A file that is
// missing or cannot be read, and a line that holds anything else, count as 0, and the
// error log says which.
void ReadConfiguration();

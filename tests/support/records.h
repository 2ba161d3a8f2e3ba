// Game and history files written byte by byte for tests, independently of the door's
// own packing, so that a test both feeds the door and checks what it wrote.
#pragma once
#include <array>
#include <cstdint>
#include <string>

struct TestGame {
    std::string Player1 = "Ann Lee";
    std::string Player2 = "<*- OPEN -*>";
    int State = 5;
    int IdleDays = 0;
    int DoublePending = 0;
    int CubeValue = 0;
    std::array<std::string, 3> Note{};
    int CubeOwner = 0;
    int32_t Wager = 10;
    uint16_t MoveCount = 0;
    std::string LastRoll = "00";
    std::array<std::string, 4> MoveText{"None", " ", " ", " "};
    std::array<int, 26> Board = StartingBoard();

    static std::array<int, 26> StartingBoard() {
        std::array<int, 26> b{};
        b[24] = 2, b[13] = 5, b[8] = 3, b[6] = 5, b[1] = -2, b[12] = -5, b[17] = -3, b[19] = -5;
        return b;
    }
};

// A length byte, the text, zeros to the field's width.
std::string TextField(const std::string& text, size_t maximum);
std::string LittleEndian(int64_t value, int bytes);

// The 437 bytes of a game file.
std::string GameBytes(const TestGame& game);
// A game between two players in the given state.
std::string RunningGame(const std::string& player1, const std::string& player2, int state, int32_t wager = 10);
// A game of the starting position that has waited idleDays days for its mover.
std::string IdleGame(const std::string& player1, const std::string& player2, int state, int idleDays);

// The 48 bytes of a history record.
std::string PlayerBytes(const std::string& name, int32_t points, int wins = 0, int losses = 0, int played = 0,
                        int forfeits = 0);
// Points of record index in history file bytes.
int32_t PointsOf(const std::string& history, size_t index);

// VORN.CFG with all eight lines: 14 idle days, 100 points to start with, wagers up to 100,
// and the board colours' defaults.
inline const std::string Settings = "14\r\n100\r\n100\r\n12\r\n7\r\n14\r\n1\r\n7\r\n";

// The 7 bytes of MAINT.DAT: the daily maintenance last ran on that day.
std::string MaintDat(int year, int month, int day);
// MAINT.DAT for the day the in-process calls start on (16 December 2026): a call that is
// not about the maintenance starts without writing the file or touching a game.
inline std::string MaintainedForCalls() { return MaintDat(2026, 12, 16); }
// The same for today by the system's clock, for the real door.
std::string MaintainedToday();

// One game between two callers, as its game file holds it: 437 bytes.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "records/game_state.h"
#include "records/player_record.h"

constexpr size_t NoteLength = 65;
constexpr size_t ShortTextLength = 25;
constexpr const char* OpenSeat = "<*- OPEN -*>";

struct GameRecord {
    std::string Player1;  // at most NameLength
    std::string Player2;  // at most NameLength; OpenSeat while the game waits
    uint8_t State = 0;
    uint8_t IdleDays = 0;
    uint8_t DoublePending = 0;
    uint8_t CubeValue = 0;
    std::array<std::string, 3> Note;  // lines 1..3, at most NoteLength each
    uint8_t CubeOwner = 0;            // 0 the middle, 1 or 2 the player who holds it
    int32_t Wager = 0;
    uint16_t MoveCount = 0;
    std::string LastRoll;                 // at most ShortTextLength
    std::array<std::string, 4> MoveText;  // at most ShortTextLength each
    ::Board Board{};
};

// Field offsets and widths on disk.
constexpr size_t Player1At = 0, Player2At = Player1At + 1 + NameLength;
constexpr size_t StateAt = Player2At + 1 + NameLength;
constexpr size_t IdleDaysAt = StateAt + 1;
constexpr size_t DoublePendingAt = IdleDaysAt + 1;
constexpr size_t CubeValueAt = DoublePendingAt + 1;
constexpr size_t NoteAt = CubeValueAt + 1, NoteWidth = 1 + NoteLength;
constexpr size_t CubeOwnerAt = NoteAt + 3 * NoteWidth;
constexpr size_t WagerAt = CubeOwnerAt + 1;
constexpr size_t MoveCountAt = WagerAt + 4;
constexpr size_t LastRollAt = MoveCountAt + 2, ShortTextWidth = 1 + ShortTextLength;
constexpr size_t MoveTextAt = LastRollAt + ShortTextWidth;
constexpr size_t BoardAt = MoveTextAt + 4 * ShortTextWidth;
constexpr size_t GameRecordSize = 437;
static_assert(StateAt == 72 && NoteAt == 76 && CubeOwnerAt == 274 && LastRollAt == 281 && BoardAt == 411);
static_assert(BoardAt + 26 == GameRecordSize);

// A new game of creator's at wager, waiting for its second player, the checkers where
// every game begins.
GameRecord NewGameRecord(const std::string& creator, int32_t wager);

using GameRecordBytes = std::array<uint8_t, GameRecordSize>;

GameRecordBytes PackGame(const GameRecord& game);
GameRecord UnpackGame(const GameRecordBytes& bytes);

// The one current game, into which every list and action reads a slot.
extern GameRecord Game;

// The largest stake a game can carry before its first double: doubled up to a cube of
// 64 and paid back by a backgammon as three times the stake plus the stake, it still
// fits in 32 bits.
constexpr int32_t MaxSoundWager = INT32_MAX / 256;

// The largest stake a game may carry with its cube where it is: MaxSoundWager times the
// doubles already made, so that the doubles still to come keep within the same bound.
int32_t MaxWagerFor(const GameRecord& game);

// A record a game can be played from: a state of 1..9, no side with more than its 15
// checkers on the points and the bar, no bar count below 0, a cube of 0 (never doubled)
// or 2, 4 ... 64 held by nobody, player 1 or player 2, and a wager of 0 to MaxWagerFor
// (a negative stake would pay whoever joins).
bool GameIsSound(const GameRecord& game);
// What keeps the record from being sound, in words for the operator; empty when it is.
std::string WhyGameUnsound(const GameRecord& game);

// The roll of a turn in progress, kept in the first move text (which no screen shows)
// from the moment the game is marked in use until the turn is saved: a turn given back
// to its mover is played with the roll he has already seen. "Dice 3 6" for a first die of 3
// and a second of 6.
std::string KeptRollText(uint8_t die1, uint8_t die2);
// The roll kept in game, when its first move text holds one.
bool ReadKeptRoll(const GameRecord& game, uint8_t& die1, uint8_t& die2);

// The caller's name as a game stores it; the caller takes part in a game whose
// Player1 or Player2 is exactly this.
std::string CallerName();
bool CallerTakesPart(const GameRecord& game);

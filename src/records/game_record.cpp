/*
 * Turns a game into its 437 bytes on disk and back, sets up new games, and judges whether a record
 * can be played from. PackGame and UnpackGame mirror each other over the same offsets, so a change
 * to one needs its counterpart in the other. Unpacking rejects nothing: WhyGameUnsound judges the
 * result afterwards. The roll of a turn in progress travels as text in MoveText[0], written by
 * KeptRollText and parsed by ReadKeptRoll.
 */
#include "records/game_record.h"

#include <algorithm>

#include "door/session.h"
#include "platform/binary.h"

GameRecord Game;

namespace {

// The sides mirror each other, cell n of one being cell 25 - n of the other: 5 on cell 6 faces -5
// on cell 19. Each side adds up to 2 + 5 + 3 + 5 = 15.
Board StartingPosition() {
    Board board{};
    board[24] = 2;
    board[13] = 5;
    board[8] = 3;
    board[6] = 5;
    board[1] = -2;
    board[12] = -5;
    board[17] = -3;
    board[19] = -5;
    return board;
}

}  // namespace

GameRecord NewGameRecord(const std::string& creator, int32_t wager) {
    GameRecord game;
    game.Player1 = creator;
    game.Player2 = OpenSeat;
    game.State = Open;
    game.IdleDays = 0;
    game.MoveCount = 0;
    game.LastRoll = "00";
    game.MoveText = {"None", " ", " ", " "};
    game.CubeValue = 0;
    game.CubeOwner = 0;
    game.Wager = wager;
    game.DoublePending = 0;
    game.Board = StartingPosition();
    return game;
}

GameRecordBytes PackGame(const GameRecord& game) {
    GameRecordBytes bytes{};
    PutText(bytes, Player1At, NameLength, game.Player1);
    PutText(bytes, Player2At, NameLength, game.Player2);
    PutU8(bytes, StateAt, game.State);
    PutU8(bytes, IdleDaysAt, game.IdleDays);
    PutU8(bytes, DoublePendingAt, game.DoublePending);
    PutU8(bytes, CubeValueAt, game.CubeValue);
    for (size_t i = 0; i < game.Note.size(); ++i) PutText(bytes, NoteAt + i * NoteWidth, NoteLength, game.Note[i]);
    PutU8(bytes, CubeOwnerAt, game.CubeOwner);
    PutI32(bytes, WagerAt, game.Wager);
    PutU16(bytes, MoveCountAt, game.MoveCount);
    PutText(bytes, LastRollAt, ShortTextLength, game.LastRoll);
    for (size_t i = 0; i < game.MoveText.size(); ++i)
        PutText(bytes, MoveTextAt + i * ShortTextWidth, ShortTextLength, game.MoveText[i]);
    // Player 2's counts are negative and go out as their two's complement byte: -5 is stored as
    // 251, and UnpackGame's cast to int8_t makes it -5 again.
    for (size_t i = 0; i < game.Board.size(); ++i) PutU8(bytes, BoardAt + i, static_cast<uint8_t>(game.Board[i]));
    return bytes;
}

GameRecord UnpackGame(const GameRecordBytes& bytes) {
    GameRecord game;
    game.Player1 = GetText(bytes, Player1At, NameLength);
    game.Player2 = GetText(bytes, Player2At, NameLength);
    game.State = GetU8(bytes, StateAt);
    game.IdleDays = GetU8(bytes, IdleDaysAt);
    game.DoublePending = GetU8(bytes, DoublePendingAt);
    game.CubeValue = GetU8(bytes, CubeValueAt);
    for (size_t i = 0; i < game.Note.size(); ++i) game.Note[i] = GetText(bytes, NoteAt + i * NoteWidth, NoteLength);
    game.CubeOwner = GetU8(bytes, CubeOwnerAt);
    game.Wager = GetI32(bytes, WagerAt);
    game.MoveCount = GetU16(bytes, MoveCountAt);
    game.LastRoll = GetText(bytes, LastRollAt, ShortTextLength);
    for (size_t i = 0; i < game.MoveText.size(); ++i)
        game.MoveText[i] = GetText(bytes, MoveTextAt + i * ShortTextWidth, ShortTextLength);
    for (size_t i = 0; i < game.Board.size(); ++i) game.Board[i] = static_cast<int8_t>(GetU8(bytes, BoardAt + i));
    return game;
}

namespace {

bool CubeIsSound(const GameRecord& game) {
    const uint8_t value = game.CubeValue;
    // A power of two has a single bit set: 8 & 7 is 0, while 6 & 5 is 4. The lower bound of 2
    // keeps out 1, which would pass the bit test.
    const bool power = value == 0 || (value >= 2 && value <= MaxCubeValue && (value & (value - 1)) == 0);
    return power && game.CubeOwner <= 2;
}

}  // namespace

int32_t MaxWagerFor(const GameRecord& game) {
    return MaxSoundWager * (game.CubeValue == 0 ? 1 : std::min<int32_t>(game.CubeValue, MaxCubeValue));
}

bool GameIsSound(const GameRecord& game) { return WhyGameUnsound(game).empty(); }

std::string WhyGameUnsound(const GameRecord& game) {
    if (game.State < Player1ToMove || game.State > Player2Moving)
        return "a state of " + std::to_string(game.State) + ", not 1 to 9";
    // The cube is judged before the wager because MaxWagerFor derives its limit from it: at 4 the
    // limit is 4 * 8388607 = 33554428.
    if (!CubeIsSound(game))
        return "a cube of " + std::to_string(game.CubeValue) + " held by " + std::to_string(game.CubeOwner) +
               ", not 0, 2, 4 ... 64 held by 0, 1 or 2";
    if (game.Wager < 0 || game.Wager > MaxWagerFor(game))
        return "a wager of " + std::to_string(game.Wager) + ", not 0 to " + std::to_string(MaxWagerFor(game));
    // CheckersLeft adds the bar as it stands, so a bar of -2 would hide 17 checkers on the points
    // behind a total of 15.
    if (game.Board[Player1Bar] < 0 || game.Board[Player2Bar] < 0) return "a bar count below 0";
    const int first = CheckersLeft(game.Board, Side::Player1), second = CheckersLeft(game.Board, Side::Player2);
    if (first > CheckersPerSide) return std::to_string(first) + " checkers of player 1, more than 15";
    if (second > CheckersPerSide) return std::to_string(second) + " checkers of player 2, more than 15";
    return {};
}

namespace {
constexpr std::string_view KeptRollWord = "Dice ";

bool IsDie(char c) { return c >= '1' && c <= '6'; }
}  // namespace

std::string KeptRollText(uint8_t die1, uint8_t die2) {
    return std::string(KeptRollWord) + static_cast<char>('0' + die1) + ' ' + static_cast<char>('0' + die2);
}

bool ReadKeptRoll(const GameRecord& game, uint8_t& die1, uint8_t& die2) {
    const std::string& text = game.MoveText[0];
    // The length, 8 for "Dice 3 6", is tested first so that the indexing below stays inside the
    // text. A new game's "None" fails here, and die1 and die2 stay untouched on failure.
    if (text.size() != KeptRollWord.size() + 3 || text.compare(0, KeptRollWord.size(), KeptRollWord) != 0) return false;
    const char first = text[KeptRollWord.size()], second = text[KeptRollWord.size() + 2];
    if (!IsDie(first) || text[KeptRollWord.size() + 1] != ' ' || !IsDie(second)) return false;
    die1 = static_cast<uint8_t>(first - '0');
    die2 = static_cast<uint8_t>(second - '0');
    return true;
}

std::string CallerName() { return StoredName(Door.UserName); }

// Only the names decide, whatever the state: a won game still counts as the caller's.
bool CallerTakesPart(const GameRecord& game) {
    const std::string caller = CallerName();
    return game.Player1 == caller || game.Player2 == caller;
}

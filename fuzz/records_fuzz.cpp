// A game file and a history file as another node, an older version or a crash may
// have left them: the records unpacked, the checks that decide whether a game can be
// played, the board of any game that passes them drawn, and the history file read,
// searched and shown as both tables.
#include <algorithm>
#include <string>

#include "door/session.h"
#include "fuzz_support.h"
#include "play/board_screen.h"
#include "play/turn_state.h"
#include "play/move_rules.h"
#include "records/game_files.h"
#include "records/game_record.h"
#include "records/history.h"
#include "records/player_record.h"
#include "records/statistics.h"
#include "support/call.h"

namespace {

void CheckTexts(const GameRecord& game) {
    FUZZ_CHECK(game.Player1.size() <= NameLength && game.Player2.size() <= NameLength);
    for (const std::string& line : game.Note) FUZZ_CHECK(line.size() <= NoteLength);
    FUZZ_CHECK(game.LastRoll.size() <= ShortTextLength);
    for (const std::string& text : game.MoveText) FUZZ_CHECK(text.size() <= ShortTextLength);
}

void DrawSoundGame(const GameRecord& game, uint8_t dice) {
    Game = game;
    Turn.Die1 = static_cast<uint8_t>(dice % 6 + 1);
    Turn.Die2 = static_cast<uint8_t>(dice / 6 % 6 + 1);
    WriteScratchFile("VORNBRD.ANS", "\x1b[2J");
    DrawBoardScreen(true);
    for (Side side : {Side::Player1, Side::Player2}) {
        CanMove(Game.Board, side, Turn.Die1, Turn.Die2);
        FUZZ_CHECK(BorneOff(Game.Board, side) >= 0 && BorneOff(Game.Board, side) <= CheckersPerSide);
    }
}

void ReadHistory() {
    const uint32_t count = PlayerCount();
    for (uint32_t index = 0; index < std::min<uint32_t>(count, 64); ++index) {
        PlayerRecord record;
        FUZZ_CHECK(ReadPlayerRecord(index, record));
        FUZZ_CHECK(record.PlayerName.size() <= NameLength);
        FUZZ_CHECK(UnpackPlayer(PackPlayer(record)).PlayerName == record.PlayerName);
        FUZZ_CHECK(NamesMatch(record.PlayerName, record.PlayerName));
        FUZZ_CHECK(NamesMatch(record.PlayerName, Door.UserName) == NamesMatch(Door.UserName, record.PlayerName));
    }
    PlayerRecord beyond;
    FUZZ_CHECK(!ReadPlayerRecord(count, beyond));
    ShowStatistics(true);
    ShowStandings(true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterFreshScratchDirectory();
    FuzzInput input{{reinterpret_cast<const char*>(data), size}};
    const uint8_t flags = input.Byte();
    // A mono terminal gets the dice drawn with frames.
    StartDoorForTest(true, (flags & 2) ? MonoAnsiDisplay : ColorAnsiDisplay);
    Door.UserName = "Ann Lee";
    const uint8_t dice = input.Byte();
    const std::string_view recordBytes = input.Take(GameRecordSize);

    GameRecordBytes bytes{};
    std::copy(recordBytes.begin(), recordBytes.end(), bytes.begin());
    const GameRecord game = UnpackGame(bytes);
    CheckTexts(game);
    // What a record holds survives being written back and read again.
    FUZZ_CHECK(PackGame(UnpackGame(PackGame(game))) == PackGame(game));

    // The same bytes as slot 1's file, whole or cut short as flags say.
    const std::string_view padded(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    WriteScratchFile("VORN1.DAT", (flags & 1) ? recordBytes : padded);
    GameRecord read;
    const SlotStatus status = ReadGame(1, read);
    FUZZ_CHECK(status != SlotStatus::Free);
    const bool whole = !(flags & 1) || recordBytes.size() == GameRecordSize;
    FUZZ_CHECK((status == SlotStatus::Game) == (whole && GameIsSound(game)));
    const bool gameEnded = EndsProgram([&] {
        if (GameIsSound(game)) DrawSoundGame(game, dice);
        WriteScratchFile("VORNHIST.DAT", input.Rest);
        ReadHistory();
    });
    FUZZ_CHECK(!gameEnded);
    return 0;
}

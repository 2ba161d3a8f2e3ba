// The game record on disk, the game files, and the check of a typed slot number.
#include <gtest/gtest.h>

#include "door/session.h"
#include "door/text.h"
#include "records/game_files.h"
#include "records/game_record.h"
#include "game/open_game.h"
#include "support/screens.h"
#include "support/call.h"
#include "support/records.h"
#include "play/turn_state.h"

namespace {

// The wager is negative and too big for 16 bits, and the move count is above 32767, so a lost sign
// or a field of the wrong width shows in the bytes. Empty and one-space texts stand beside longer
// ones to show that a text's length is kept.
TestGame EveryFieldSet() {
    TestGame t;
    t.Player1 = "Ann Lee";
    t.Player2 = "Bob Stone";
    t.State = 9;
    t.IdleDays = 3;
    t.DoublePending = 1;
    t.CubeValue = 32;
    t.Note = {"Nice roll.", "", "See you"};
    t.CubeOwner = 2;
    t.Wager = -70000;
    t.MoveCount = 40000;
    t.LastRoll = "63";
    t.MoveText = {" ", "x", " ", "last"};
    // The default board has checkers on it, so it is cleared first. Player 1 then has 13 + 2 = 15
    // checkers as positive numbers. Player 2 has 14 as a negative number on point 3 and 1 on the
    // bar in entry 0, also 15, so the board passes the count made when a game is read.
    t.Board = {};
    t.Board[0] = 1, t.Board[3] = -14, t.Board[25] = 2, t.Board[24] = 13;
    return t;
}

// Lets PackGame be compared with GameBytes for the same game. The casts cut silently: a state
// above 255 or a board entry outside -128 to 127 would wrap, so test values must fit a byte.
GameRecord AsRecord(const TestGame& t) {
    GameRecord g;
    g.Player1 = t.Player1;
    g.Player2 = t.Player2;
    g.State = static_cast<uint8_t>(t.State);
    g.IdleDays = static_cast<uint8_t>(t.IdleDays);
    g.DoublePending = static_cast<uint8_t>(t.DoublePending);
    g.CubeValue = static_cast<uint8_t>(t.CubeValue);
    g.Note = t.Note;
    g.CubeOwner = static_cast<uint8_t>(t.CubeOwner);
    g.Wager = t.Wager;
    g.MoveCount = t.MoveCount;
    g.LastRoll = t.LastRoll;
    g.MoveText = t.MoveText;
    for (size_t i = 0; i < 26; ++i) g.Board[i] = static_cast<int8_t>(t.Board[i]);
    return g;
}

TEST(GameRecordLayout, EveryFieldAtItsOffset) {
    const TestGame t = EveryFieldSet();
    const std::string expected = GameBytes(t);
    ASSERT_EQ(expected.size(), 437u);
    GameRecordBytes packed = PackGame(AsRecord(t));
    EXPECT_EQ(std::string(packed.begin(), packed.end()), expected);
    GameRecord back = UnpackGame(packed);
    // Packing again catches a field lost or moved by UnpackGame, but not a value read with the
    // wrong sign and written back to the same bytes. The literal checks below do: 40000 taken as a
    // signed 16-bit number would be -25536.
    EXPECT_EQ(PackGame(back), packed);
    EXPECT_EQ(back.Wager, -70000);
    EXPECT_EQ(back.MoveCount, 40000);
    EXPECT_EQ(back.Board[3], -14);
}

TEST(GameRecordLayout, TooLongTextsAreCutToTheirFields) {
    GameRecord g;
    g.Player1 = std::string(40, 'a');
    g.Note[0] = std::string(70, 'n');
    g.LastRoll = std::string(30, 'r');
    GameRecordBytes packed = PackGame(g);
    // A text is a length byte and then its room, so Player1 takes 1 + 35 bytes and Player2 starts
    // at 36. The length is cut with the text, 40 to 35 here, or a reader would run on into the
    // next field.
    EXPECT_EQ(packed[0], 35);
    EXPECT_EQ(packed[76], 65);
    EXPECT_EQ(packed[281], 25);
    EXPECT_EQ(packed[36], 0);  // Player2 untouched by Player1's extra characters
}

TEST(GameFiles, NamesOfTheSlots) {
    EXPECT_EQ(GameFileName(1), "VORN1.DAT");
    EXPECT_EQ(GameFileName(7), "VORN7.DAT");
    EXPECT_EQ(GameFileName(25), "VORN25.DAT");
}

TEST(GameFiles, ReadingTellsASoundGameFromAShortOrNonsenseFile) {
    ScratchDirectory dir;
    TestGame soundGame = EveryFieldSet();
    // The negative wager serves the layout test but would make this game damaged. The rows built
    // from it must differ from a sound game by their one change.
    soundGame.Wager = 70000;
    const std::string sound = GameBytes(soundGame);
    TestGame sixteen;
    sixteen.Board[6] = 6;  // player 1: 2 + 5 + 3 + 6 = 16 checkers
    // Entry 0 counts player 2's checkers on the bar as a positive number, although his checkers on
    // the points are negative.
    TestGame negativeBar;
    negativeBar.Board[0] = -1;
    TestGame tooManyOfPlayer2;
    tooManyOfPlayer2.Board[0] = 1;  // 16 with the one on the bar
    // The limit comes from the largest payment, four times the stake for a backgammon at a cube of
    // 64: 8388607 * 64 * 4 = 2147483392 fits in 32 bits, and 8388608 would give 2^31, one too
    // many. A wager already doubled has used up part of that room, so its limit is 8388607 times
    // the cube. A cube of 0 is one not yet turned.
    auto withWager = [](int32_t wager, int cubeValue = 0, int cubeOwner = 0) {
        TestGame t;
        t.Wager = wager;
        t.CubeValue = cubeValue;
        t.CubeOwner = cubeOwner;
        return GameBytes(t);
    };
    struct Case {
        const char* What;
        std::string Bytes;
        bool Sound;
    } cases[] = {
        {"sound", sound, true},
        {"longer than a record", sound + "tail", true},
        {"one byte short", sound.substr(0, 436), false},
        {"empty", "", false},
        {"state 0", std::string(sound).replace(72, 1, 1, '\0'), false},
        {"state 10", std::string(sound).replace(72, 1, 1, '\x0A'), false},
        {"16 checkers", GameBytes(sixteen), false},
        {"negative bar", GameBytes(negativeBar), false},
        {"16 of player 2", GameBytes(tooManyOfPlayer2), false},
        // A stake must survive a cube of 64 and a backgammon's payment within 32 bits.
        {"no wager", withWager(0), true},
        {"the largest wager", withWager(8388607), true},
        {"a wager past it", withWager(8388608), false},
        {"a wager near 2^31", withWager(INT32_MAX), false},
        {"a negative wager", withWager(-1), false},
        {"the most negative wager", withWager(INT32_MIN), false},
        // Each double made leaves room for one less to come.
        {"the largest wager doubled once", withWager(2 * 8388607, 2, 1), true},
        {"past it with the cube at 2", withWager(2 * 8388607 + 1, 2, 1), false},
        {"the largest wager at the cube's maximum", withWager(64 * 8388607, 64, 0), true},
        {"past it at the cube's maximum", withWager(64 * 8388607 + 1, 64, 0), false},
        {"a cube of 1", withWager(10, 1, 0), false},
        {"a cube of 3", withWager(10, 3, 2), false},
        {"a cube past 64", withWager(10, 128, 1), false},
        {"a cube held by a third player", withWager(10, 2, 3), false},
    };
    for (const Case& c : cases) {
        dir.Write("VORN3.DAT", c.Bytes);
        EXPECT_EQ(ReadGame(3), c.Sound ? SlotStatus::Game : SlotStatus::Damaged) << c.What;
        EXPECT_EQ(dir.Read("VORN3.DAT"), c.Bytes) << c.What;  // reading never writes
    }
    // A slot with no file is free, unlike the empty file above, which is damaged.
    EXPECT_EQ(ReadGame(4), SlotStatus::Free);
}

TEST(GameFiles, WritingCreatingAndDeletingAsStepsOfAChange) {
    ScratchDirectory dir;
    TestGame t = EveryFieldSet();
    t.Wager = 70000;
    const GameRecord game = AsRecord(t);
    const std::string bytes = GameBytes(t);
    {
        // One change serves both calls on purpose: slot 5 is free, so its refusal can come just
        // from the failure before it.
        DataChange change;
        EXPECT_FALSE(WriteGame(change, 4, game));  // a game whose file has gone is not brought back
        EXPECT_FALSE(dir.Has("VORN4.DAT"));
        EXPECT_FALSE(CreateGameFile(change, 5, game));  // nor does a failed change go on
        EXPECT_FALSE(dir.Has("VORN5.DAT"));
    }
    // Longer than the 437 bytes of a record, so writing over the start without cutting the rest
    // would leave 63 bytes behind and fail the comparison.
    dir.Write("vorn4.dat", std::string(500, 'x'));
    {
        // A new change, since the failed one takes no more steps. Its steps reach the disk as they
        // are made: the reads see them while it is still open, and they stay when it goes out of
        // scope unfinished.
        DataChange change;
        EXPECT_TRUE(WriteGame(change, 4, game));  // the file found in any case, replaced whole
        EXPECT_EQ(dir.Read("vorn4.dat"), bytes);
        EXPECT_FALSE(dir.Has("VORN4.DAT"));
        EXPECT_TRUE(CreateGameFile(change, 5, game));
        EXPECT_EQ(dir.Read("VORN5.DAT"), bytes);
        EXPECT_TRUE(DeleteGame(change, 4));
        EXPECT_FALSE(dir.Has("vorn4.dat"));
    }
    {
        DataChange change;
        EXPECT_FALSE(CreateGameFile(change, 5, game));  // never over a game that is there
    }
    // Nothing else left behind; the log has the three refusals.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"VORN5.DAT", "VORNERR.LOG"}));
}

TEST(ValidateSlotEntry, NumbersOneToMaxGamesSelectAGame) {
    ScratchDirectory dir;
    struct Case {
        std::string Text;
        int Slot;  // 0: refused
    } cases[] = {{"7", 7}, {"07", 7}, {"7X", 7}, {"25", 25}, {"1", 1}, {"0", 0}, {"26", 0},
                 {"X", 0}, {"X7", 0}, {"", 0},   {"-1", 0}, {"C", 0}};
    // Leading digits make the number and what follows is ignored, so 7X selects 7, while X7 and -1
    // start with no digit and are refused.
    for (const Case& c : cases) {
        StartDoorForTest(true, ColorAnsiDisplay, {Caller("\r")});
        // Cleared so that a refused entry is seen to leave 0 and not the slot chosen in the row
        // before.
        Turn.SelectedGame = 0;
        const bool valid = SelectSlot(c.Text);
        EXPECT_EQ(valid, c.Slot != 0) << c.Text;
        EXPECT_EQ(Turn.SelectedGame, c.Slot) << c.Text;
        const std::string sent = TakeSent();
        if (valid) {
            EXPECT_EQ(sent, "") << c.Text;
        } else {
            // The comparison stops at the cursor move to row 23, column 26, so what is sent from
            // there on is left out of this test.
            EXPECT_EQ(sent.substr(0, sent.find("\x1b[23;26H")),
                      Clear() + Goto(1, 3) + BlinkingLightRed + CenterText("Invalid Value!", 78) + "\r\n")
                << c.Text;
        }
    }
}

}  // namespace

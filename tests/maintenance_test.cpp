// The daily maintenance in whole calls on the manual clock: the dates that start it, the
// games it ages, deletes and settles, its screen and pauses, and the files it cannot use.
#include "records/maintenance.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "door/text.h"
#include "platform/filefaults.h"
#include "support/call.h"
#include "support/records.h"
#include "support/screens.h"

namespace {

// Runs whole calls by Ann Lee on a chosen date and compares the files, the bytes sent and the
// local screen with what the daily pass should leave; one test asks the date rule directly.
// MAINT.DAT and the games are laid out before the call, because the pass runs between the display
// choice and the main menu. The new date is stored first, then the slots are taken in rising
// order, and a deleted game's winner is credited before the next slot. Injected file errors make
// one chosen step fail, which shows how far the damage reaches.
const std::string E = "\x1b";
const std::string Ann = PlayerBytes("Ann Lee", 90);
const std::string Bob = PlayerBytes("Bob Stone", 90);

// Ten in the morning, far enough from midnight that a call's pauses cannot carry it into the next
// day.
constexpr TimeOfDay On(int year, int month, int day) { return {year, month, day, 10, 0, 0, 0}; }

// Year, month and day are compared separately, and one greater part makes the maintenance due,
// even when the whole date is earlier. From 991231 to 000101 no part is greater; it is due because
// the stored year is 99 ahead, and more than 50 ahead counts as the century before.
TEST(MaintenanceDate, EachPartComparedAloneAndTheCenturyTurn) {
    struct Case {
        const char* Stored;
        const char* Today;
        bool Due;
        const char* What;
    } cases[] = {
        {"951231", "960101", true, "a greater year"},
        {"950331", "950401", true, "a greater month, the day smaller"},
        {"950401", "950310", true, "a greater day, the month smaller: a clock set back"},
        {"950401", "950401", false, "the same day"},
        {"950402", "950401", false, "the day before"},
        {"960101", "951231", true, "a year back, a greater month"},
        {"991231", "000101", true, "the century turns"},
        {"991231", "481231", true, "a stored year 51 ahead is of the century before"},
        {"991231", "491231", false, "a stored year 50 ahead is not"},
        {"000101", "991231", true, "a greater year, a century back"},
    };
    for (const Case& c : cases) EXPECT_EQ(MaintenanceDue(c.Stored, c.Today), c.Due) << c.What;
}

// Ann Lee (record 0) calls; she and Bob Stone have paid a stake of 10 each into every
// game between them. MaxIdleDays is 3 unless a test says otherwise.
class Maintenance : public ::testing::Test {
protected:
    ScratchDirectory dir;
    // The faults belong to no object, so a test that stops early at a failed assertion would
    // otherwise leave one set for the next test.
    ~Maintenance() override { ClearFileFaults(); }
    void SetUp() override {
        dir.Write("DOOR.SYS", DoorSys("COM1:", "ANN LEE", 60));
        Config(3);
        dir.Write("VORNHIST.DAT", Ann + Bob);
    }
    // MaxIdleDays is the first of the three lines; the tests here leave the other two at 100.
    void Config(int maxIdleDays) const { dir.Write("VORN.CFG", std::to_string(maxIdleDays) + "\r\n100\r\n100\r\n"); }
    void Put(int slot, const std::string& bytes) const { dir.Write("VORN" + std::to_string(slot) + ".DAT", bytes); }
    // The states used here: 1 and 2, that player is to move; 3 and 4, that player has won; 5,
    // open; 6 and 7, player 1's or 2's forfeit is offered; 8 and 9, player 1 or 2 is in the middle
    // of a move.
    static std::string Game(int state, int idleDays, const std::string& player2 = "Bob Stone") {
        TestGame game;
        game.Player2 = player2;
        game.State = state;
        game.IdleDays = idleDays;
        return GameBytes(game);
    }
    // A call on day: the display choice, the steps, then Q.
    CallResult Call(TimeOfDay day, std::vector<ScriptStep> steps = {}) {
        // The given steps run between the display choice and the final Q, so they must deal with
        // any error screen that waits for a key before the menu.
        steps.insert(steps.begin(), Caller("c"));
        steps.push_back(Caller("q"));
        CallResult call = RunCall({"-S"}, std::move(steps), day);
        EXPECT_TRUE(call.Ended);
        return call;
    }
};

// What the caller is sent from her display choice to the main menu.
std::string StartOf(const CallResult& call) {
    // The echo of her choice is three bytes long, and the text starts after it. Both the echo and
    // the menu must have been sent for the cut to mean anything.
    const size_t from = call.Sent.find("C\r\n") + 3;
    return call.Sent.substr(from, call.Sent.find(MainMenuBytes()) - from);
}

// Without a MAINT.DAT the door stores today's date and ages nothing; a stored date one day ahead
// is left as it is. A pass adds one day however far apart the dates are: a clock set back from 1
// April to 10 March also takes the game from 0 to 1.
TEST_F(Maintenance, TheDateDecidesThroughTheClock) {
    struct Case {
        const char* What;
        std::string Stored;  // MAINT.DAT, "" for none
        TimeOfDay Today;
        bool Runs;
        std::string After;
    } cases[] = {
        {"the first start: made with today, nothing aged", "", On(2026, 12, 16), false, MaintDat(2026, 12, 16)},
        {"a second start on the same day", MaintDat(2026, 12, 16), On(2026, 12, 16), false, MaintDat(2026, 12, 16)},
        {"a greater year", MaintDat(1995, 12, 31), On(1996, 1, 1), true, MaintDat(1996, 1, 1)},
        {"a greater month", MaintDat(1995, 3, 31), On(1995, 4, 1), true, MaintDat(1995, 4, 1)},
        {"a greater day, the clock set back", MaintDat(1995, 4, 1), On(1995, 3, 10), true, MaintDat(1995, 3, 10)},
        {"the century turns", MaintDat(1999, 12, 31), On(2000, 1, 1), true, MaintDat(2000, 1, 1)},
        {"the day before: a clock set back a day", MaintDat(2026, 12, 17), On(2026, 12, 16), false,
         MaintDat(2026, 12, 17)},
    };
    for (const Case& c : cases) {
        std::filesystem::remove("MAINT.DAT");
        if (!c.Stored.empty()) dir.Write("MAINT.DAT", c.Stored);
        // Starts at no idle days in each case, so a 1 afterwards proves that the pass ran, and ran
        // once.
        Put(1, Game(2, 0));
        CallResult call = Call(c.Today);
        EXPECT_EQ(dir.Read("MAINT.DAT"), c.After) << c.What;
        EXPECT_EQ(dir.Read("VORN1.DAT"), Game(2, c.Runs ? 1 : 0)) << c.What;
        if (!c.Runs) {
            EXPECT_EQ(StartOf(call), Clear() + Clear()) << c.What;  // the start-up's and the maintenance's
        }
        EXPECT_EQ(call.Sent.find("Performing Daily Maintenance") != std::string::npos, c.Runs) << c.What;
    }
}

// The stored days are compared before the new day is added: with a limit of 3, a game at 3 becomes
// 4 and stays, and one at 4 is deleted. The days fill one byte, so 255 is never above a limit of
// 255 and the next day wraps to 0. A winner is credited in states 1 and 2 alone, where one player
// has kept the other waiting.
TEST_F(Maintenance, IdleTooLongTheGameGoesAndTheWaitingPlayerWins) {
    // The winner takes both stakes, 90 + 20 = 110; the loser goes from 90 to 80. The win or loss
    // and the last count each rise by one.
    const std::string annWon = PlayerBytes("Ann Lee", 110, 1, 0, 1) + PlayerBytes("Bob Stone", 80, 0, 1, 1);
    const std::string bobWon = PlayerBytes("Ann Lee", 80, 0, 1, 1) + PlayerBytes("Bob Stone", 110, 1, 0, 1);
    const std::string asItWas = Ann + Bob;
    struct Case {
        const char* What;
        int MaxIdleDays;
        std::string Before;
        std::string After;  // "" when the game is deleted
        std::string History;
    } cases[] = {
        {"player 2 to move, at the limit: a day older", 3, Game(2, 3), Game(2, 4), asItWas},
        {"player 2 to move, past it: player 1 wins", 3, Game(2, 4), "", annWon},
        {"player 1 to move, past it: player 2 wins", 3, Game(1, 4), "", bobWon},
        {"an open game: the stake is not returned", 3, Game(5, 4, "<*- OPEN -*>"), "", asItWas},
        {"won by player 1", 3, Game(3, 4), "", asItWas},
        {"won by player 2", 3, Game(4, 4), "", asItWas},
        {"player 1's forfeit offered", 3, Game(6, 4), "", asItWas},
        {"player 2's forfeit offered", 3, Game(7, 4), "", asItWas},
        {"being moved by player 1", 3, Game(8, 4), "", asItWas},
        {"being moved by player 2", 3, Game(9, 4), "", asItWas},
        {"MaxIdleDays 255: the days wrap and the game stays", 255, Game(1, 255), Game(1, 0), asItWas},
        {"MaxIdleDays 0: a new game survives one run", 0, Game(1, 0), Game(1, 1), asItWas},
        {"MaxIdleDays 0: and goes at the second", 0, Game(1, 1), "", bobWon},
    };
    for (const Case& c : cases) {
        Config(c.MaxIdleDays);
        dir.Write("VORNHIST.DAT", asItWas);
        dir.Write("MAINT.DAT", MaintDat(2026, 12, 15));
        Put(7, c.Before);
        CallResult call = Call(On(2026, 12, 16));
        EXPECT_EQ(dir.Has("VORN7.DAT"), !c.After.empty()) << c.What;
        if (!c.After.empty()) {
            EXPECT_EQ(dir.Read("VORN7.DAT"), c.After) << c.What;
        }
        EXPECT_EQ(dir.Read("VORNHIST.DAT"), c.History) << c.What;
        // The two messages are spaced differently, "Game7" when deleting and "Game 7" when
        // updating, and the bytes are compared exactly.
        const std::string line = c.After.empty() ? "          Deleting " + LightRed + "Game7\r\n"
                                                 : "          Updating " + LightRed + "Game 7\r\n";
        EXPECT_NE(call.Sent.find(Yellow + line), std::string::npos) << c.What;
    }
}

// Follows one game over three calls: 3 becomes 4 on the 16th, the second call that day finds its
// own date stored and adds nothing, and on the 17th 4 is above the limit of 3.
TEST_F(Maintenance, KeptAtTheLimitThenDeletedTheNextDayWithPlayer1Credited) {
    dir.Write("MAINT.DAT", MaintDat(2026, 12, 15));
    Put(4, Game(2, 3));
    Call(On(2026, 12, 16));
    EXPECT_EQ(dir.Read("VORN4.DAT"), Game(2, 4));
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), Ann + Bob);
    Call(On(2026, 12, 16));  // the same day again: nothing
    EXPECT_EQ(dir.Read("VORN4.DAT"), Game(2, 4));
    Call(On(2026, 12, 17));
    EXPECT_FALSE(dir.Has("VORN4.DAT"));
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), PlayerBytes("Ann Lee", 110, 1, 0, 1) + PlayerBytes("Bob Stone", 80, 0, 1, 1));
    EXPECT_EQ(dir.Read("MAINT.DAT"), MaintDat(2026, 12, 17));
}

TEST_F(Maintenance, TheScreenItsColoursAndItsPauses) {
    dir.Write("MAINT.DAT", MaintDat(2026, 12, 15));
    // One game to age, one to delete (9 > 3) and one too short to read. The last gets no line on
    // the screen but still takes its second, which the tick count below includes.
    Put(2, Game(1, 0));
    Put(5, Game(5, 9, "<*- OPEN -*>"));
    const std::string damaged = "a damaged game";
    Put(9, damaged);
    // Three games of a second each, one second before them and four after.
    ScriptStep sevenSecondsLater = Snapshot();
    // The clock counts about 18.2 ticks a second, so this is 127 whole ticks after the first
    // snapshot.
    sevenSecondsLater.DelayTicks = static_cast<uint32_t>(7 * 18.2065);
    CallResult call = Call(On(2026, 12, 16), {Snapshot(), sevenSecondsLater});
    const std::string expected =
        Clear() + Clear() + Clear() + White + CenterText("Performing Daily Maintenance ...", 78) + "\r\n" +
        White + CenterText("Scanning for old games ...", 78) + "\r\n\r\n" + Yellow +
        "          Updating " + LightRed + "Game 2\r\n" + Yellow + "          Deleting " +
        LightRed + "Game5\r\n" + Clear() + BlinkingLightCyan + CenterText("Maintenance Completed!", 78) +
        "\r\n";
    EXPECT_EQ(StartOf(call), expected);
    ASSERT_EQ(call.Snapshots.size(), 2u);
    // The first snapshot comes at the first pause, a tick into it; the other seven seconds
    // later, when the closing message has stood for a second.
    const LocalScreen& first = call.Snapshots[0];
    EXPECT_EQ(RowText(first, 1), PadRight(CenterText("Performing Daily Maintenance ...", 78), 80));
    // The scanning line is not there yet: the heading stands alone during the first pause.
    EXPECT_EQ(RowText(first, 2), std::string(80, ' '));
    const LocalScreen& done = call.Snapshots[1];
    EXPECT_EQ(RowText(done, 1), PadRight(CenterText("Maintenance Completed!", 78), 80));
    // The 22 characters centred in 78 follow (78 - 22) / 2 = 28 blanks, so column 30 lies inside
    // the message and not in its margin.
    EXPECT_EQ(AttrAt(done, 30, 1), Attr(0, 11, 1));
    EXPECT_EQ(RowText(done, 2), std::string(80, ' '));
    // The maintenance, then the farewell's two seconds; each pause ends on the tick after
    // its time, and a second more or less would be 18 ticks.
    EXPECT_NEAR(call.Ticks, (1 + 3 + 4 + 2) * 18.2065, 9);
    EXPECT_EQ(dir.Read("VORN9.DAT"), damaged);
    EXPECT_NE(dir.Read("VORNERR.LOG")
                  .find("VORN9.DAT: left alone by the daily maintenance: shorter than a game record"),
              std::string::npos);
}

// A usable file is a length byte of 6 and six digits. Anything else is kept for the operator: the
// caller sees an error, the log gives the cause, no game is aged and the call goes on.
TEST_F(Maintenance, AMaintenanceFileThatHoldsNoDateIsNeverWritten) {
    struct Case {
        const char* What;
        std::string Bytes;  // "" makes a directory
        std::string Cause;
    } cases[] = {
        {"not a date", "\x06" "26x216", "holds no date of the form YYMMDD"},
        {"a length byte of 5", "\x05" "261215", "holds no date of the form YYMMDD"},
        {"short", "\x06" "2612", "holds no date of the form YYMMDD"},
        {"a directory", "", "a directory, not a file"},
    };
    for (const Case& c : cases) {
        // The bare name reaches the scratch directory because the test runs inside it.
        std::filesystem::remove_all("MAINT.DAT");
        std::filesystem::remove("VORNERR.LOG");
        if (c.Bytes.empty())
            std::filesystem::create_directory("MAINT.DAT");
        else
            dir.Write("MAINT.DAT", c.Bytes);
        Put(1, Game(2, 0));
        // The snapshot is taken while the error is on the screen; Enter then dismisses it, so that
        // the closing Q reaches the menu.
        CallResult call = Call(On(2026, 12, 16), {Snapshot(), Caller("\r")});
        const std::string line = "ERROR - MAINT.DAT DAMAGED - Inform SysOp!";
        EXPECT_EQ(Cells(call.Snapshots.at(0), 15, 3, line.size()), line) << c.What;
        EXPECT_NE(call.Sent.find(MainMenuBytes()), std::string::npos) << c.What;  // and on to the menu
        if (!c.Bytes.empty()) {
            EXPECT_EQ(dir.Read("MAINT.DAT"), c.Bytes) << c.What;
        }
        EXPECT_EQ(dir.Read("VORN1.DAT"), Game(2, 0)) << c.What;
        EXPECT_NE(dir.Read("VORNERR.LOG").find("MAINT.DAT: " + c.Cause), std::string::npos) << c.What;
    }
}

// A fault strikes once, after Skip steps of its kind. For renames, the date's passes and slot 1's
// fails, so game 1 keeps its 0 days. For writes, the date's and slot 1's pass and the third, the
// players' records for game 3, fails: that game is put back at 4 days and nobody is credited.
TEST_F(Maintenance, AGameThatCannotBeChangedIsLoggedAndThePassGoesOn) {
    const std::string settled = PlayerBytes("Ann Lee", 110, 1, 0, 1) + PlayerBytes("Bob Stone", 80, 0, 1, 1);
    const std::string gone;
    struct Case {
        const char* What;
        FileStep Step;
        int Skip;  // steps of that kind that succeed first: the date's, then slot 1's
        std::string File;
        std::string Slot1, Slot3, Slot6, History;  // after the pass
    } cases[] = {
        {"the first game's day", FileStep::Rename, 1, "VORN1.DAT", Game(1, 0), gone, Game(1, 1), settled},
        {"the second game's winner: the game comes back", FileStep::Write, 2, "VORNHIST.DAT", Game(1, 1), Game(2, 4),
         Game(1, 1), Ann + Bob},
    };
    for (const Case& c : cases) {
        std::remove("VORNERR.LOG");
        dir.Write("MAINT.DAT", MaintDat(2026, 12, 15));
        dir.Write("VORNHIST.DAT", Ann + Bob);
        Put(1, Game(1, 0));
        Put(3, Game(2, 4));
        // Lies behind both failures, so its new day shows that the pass went on.
        Put(6, Game(1, 0));
        FailFileStep(c.Step, c.Step == FileStep::Rename ? EROFS : ENOSPC, c.Skip);
        // No Enter is scripted, since these failures put up no screen that waits for a key.
        CallResult call = Call(On(2026, 12, 16), {});
        ClearFileFaults();
        // The caller could do nothing about it; the operator finds the file and why.
        EXPECT_EQ(call.Sent.find("cannot be written"), std::string::npos) << c.What;
        const std::string cause = c.Step == FileStep::Rename ? "Read-only file system" : "No space left on device";
        const std::string log = dir.Read("VORNERR.LOG");
        EXPECT_NE(log.find(c.File + ": "), std::string::npos) << c.What << log;
        EXPECT_NE(log.find(cause), std::string::npos) << c.What << log;
        // The new date stands although one game failed, so that game's missed day is not made up
        // by another call today.
        EXPECT_EQ(dir.Read("MAINT.DAT"), MaintDat(2026, 12, 16)) << c.What;
        EXPECT_EQ(dir.Read("VORN1.DAT"), c.Slot1) << c.What;
        EXPECT_EQ(dir.Read("VORN3.DAT"), c.Slot3) << c.What;
        EXPECT_EQ(dir.Read("VORN6.DAT"), c.Slot6) << c.What;
        EXPECT_EQ(dir.Read("VORNHIST.DAT"), c.History) << c.What;
        EXPECT_NE(call.Sent.find("Maintenance Completed!"), std::string::npos) << c.What;
        EXPECT_NE(call.Sent.find(MainMenuBytes()), std::string::npos) << c.What;
        for (const std::string& name : dir.Names()) EXPECT_NE(name[0], '.') << c.What;  // no temporary file
    }
}

// The date is stored before any game is touched. If games were aged without it, each further call
// that day would age them again. Here the first rename, the date's, fails, and the old date leaves
// the pass due at the next call.
TEST_F(Maintenance, ADateThatCannotBeWrittenTouchesNoGame) {
    dir.Write("MAINT.DAT", MaintDat(2026, 12, 15));
    Put(1, Game(1, 0));
    Put(3, Game(2, 4));
    FailFileStep(FileStep::Rename, EROFS, 0);
    // Unlike a failure in a single game, this one is shown to the caller and needs her Enter.
    CallResult call = Call(On(2026, 12, 16), {Caller("\r")});
    ClearFileFaults();
    const std::string line = "ERROR - MAINT.DAT cannot be written - Inform SysOp!";
    EXPECT_NE(call.Sent.find(Goto(15, 3) + BlinkingLightRed + line), std::string::npos);
    EXPECT_EQ(dir.Read("MAINT.DAT"), MaintDat(2026, 12, 15));
    EXPECT_EQ(dir.Read("VORN1.DAT"), Game(1, 0));
    EXPECT_EQ(dir.Read("VORN3.DAT"), Game(2, 4));
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), Ann + Bob);
    EXPECT_EQ(call.Sent.find("Maintenance Completed!"), std::string::npos);
}

}  // namespace

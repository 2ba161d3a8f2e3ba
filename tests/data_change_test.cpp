// Changes of the data files that cannot be made, and data files the door cannot use:
// whole calls in which a step of the file work fails, a file is damaged, or the call
// ends while the screen of a change is being sent. Every file is compared byte for byte.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>

#include "door/input.h"
#include "door/session.h"
#include "door/text.h"
#include "records/config.h"
#include "records/data_change.h"
#include "records/game_files.h"
#include "platform/dirlock.h"
#include "door/output.h"
#include "game/game_actions.h"
#include "platform/filefaults.h"
#include "platform/line.h"
#include "records/game_results.h"
#include "records/history.h"
#include "game/daily_maintenance.h"
#include "records/maintenance.h"
#include "records/statistics.h"
#include "support/call.h"
#include "support/records.h"
#include "support/screens.h"
#include "support/text.h"

namespace {

const std::string Bob = PlayerBytes("Bob Stone", 500);

std::string ErrorLine(const std::string& file, const std::string& state) {
    return Clear() + Goto(15, 3) + BlinkingLightRed + "ERROR - " + file + " " + state + " - Inform SysOp!\r\n" +
           Goto(26, 23);
}

class DataCall : public ::testing::Test {
protected:
    ScratchDirectory dir;
    ~DataCall() override { ClearFileFaults(); }
    // Ann Lee calls with 100 points, Bob Stone's record before hers. Bob has an open game
    // in slot 4 (a stake of 30), Ann one in slot 3 (25); slot 7 is free.
    void Setting() {
        dir.Write("DOOR.SYS", DoorSys("COM1:", "ANN LEE", 60));
        dir.Write("VORN.CFG", "14\r\n1000\r\n100\r\n");
        dir.Write("MAINT.DAT", MaintainedForCalls());
        dir.Write("VORNHIST.DAT", Bob + PlayerBytes("Ann Lee", 100));
        dir.Write("VORN4.DAT", RunningGame("Bob Stone", "<*- OPEN -*>", 5, 30));
        dir.Write("VORN3.DAT", RunningGame("Ann Lee", "<*- OPEN -*>", 5, 25));
    }
    CallResult Call(const std::vector<std::string>& keys) {
        CallResult call = RunCall({"-S"}, MenuSession(keys));
        EXPECT_TRUE(call.Ended);
        return call;
    }
    std::vector<std::string> LogLines() const {
        return dir.Has("VORNERR.LOG") ? SplitAtLineFeeds(dir.Read("VORNERR.LOG")) : std::vector<std::string>{};
    }
};

const std::vector<std::string> Create{"j", "7\r", "y", "10\r", "#", "\r"};
const std::vector<std::string> Join{"j", "4\r", "#", "\r"};
const std::vector<std::string> Leave{"l", "3\r", "y", "#", "\r"};

TEST_F(DataCall, AStepThatFailsLeavesEveryFileAsItWas) {
    struct Case {
        const char* What;
        std::vector<std::string> Keys;
        FileStep Step;
        int Error;
        int Skip;  // steps of that kind that succeed first
        std::string File;
    } cases[] = {
        {"create: no room for the new file", Create, FileStep::Create, ENOSPC, 0, "VORN7.DAT"},
        {"create: the write", Create, FileStep::Write, ENOSPC, 0, "VORN7.DAT"},
        {"create: the sync", Create, FileStep::Sync, EIO, 0, "VORN7.DAT"},
        {"create: the rename", Create, FileStep::Rename, EROFS, 0, "VORN7.DAT"},
        {"create: the wager", Create, FileStep::Write, ENOSPC, 1, "VORNHIST.DAT"},  // the new game goes again
        {"join: the temporary file", Join, FileStep::Create, EROFS, 0, "VORN4.DAT"},
        {"join: the write", Join, FileStep::Write, ENOSPC, 0, "VORN4.DAT"},
        {"join: the sync", Join, FileStep::Sync, EIO, 0, "VORN4.DAT"},
        {"join: the rename", Join, FileStep::Rename, ENOSPC, 0, "VORN4.DAT"},
        {"join: the stake", Join, FileStep::Write, ENOSPC, 1, "VORNHIST.DAT"},  // the open game comes back
        {"leave: the delete", Leave, FileStep::Delete, EROFS, 0, "VORN3.DAT"},
        {"leave: the refund", Leave, FileStep::Write, ENOSPC, 0, "VORNHIST.DAT"},  // the game comes back
    };
    for (const Case& c : cases) {
        Setting();
        std::remove("VORNERR.LOG");
        const auto before = dir.DataFiles();
        FailFileStep(c.Step, c.Error, c.Skip);
        CallResult call = Call(c.Keys);
        EXPECT_EQ(dir.DataFiles(), before) << c.What;
        EXPECT_EQ(dir.Names().size(), before.size() + 1) << c.What;  // the log, no temporary file
        const std::string line = "ERROR - " + c.File + " cannot be written - Inform SysOp!";
        EXPECT_NE(call.Sent.find(ErrorLine(c.File, "cannot be written")), std::string::npos) << c.What;
        ASSERT_EQ(call.Snapshots.size(), 1u);
        EXPECT_EQ(Cells(call.Snapshots[0], 15, 3, line.size()), line) << c.What;
        EXPECT_EQ(AttrAt(call.Snapshots[0], 15, 3), Attr(0, 12, 1)) << c.What;
        for (const char* screen : {"Initialized!", "Initializing"})
            EXPECT_EQ(call.Sent.find(screen), std::string::npos) << c.What;
        const std::vector<std::string> log = LogLines();
        ASSERT_EQ(log.size(), 1u) << c.What;
        EXPECT_NE(log[0].find(c.File + ": "), std::string::npos) << log[0];
        EXPECT_NE(log[0].find(std::strerror(c.Error)), std::string::npos) << log[0];
    }
}

TEST_F(DataCall, TheLogLineSaysWhenWhereWhoWhatAndWhy) {
    Setting();
    dir.Write("vornerr.log", "earlier line\n");
    FailFileStep(FileStep::Rename, ENOSPC);
    Call(Join);
    EXPECT_FALSE(dir.Has("VORNERR.LOG"));  // the log found in any case
    EXPECT_EQ(dir.Read("vornerr.log"),
              "earlier line\n12/16/26 10:00:00 node 1 Ann Lee: VORN4.DAT: the game could not be written: "
              "No space left on device\n");
}

TEST_F(DataCall, AnUndoThatFailsTooIsLogged) {
    Setting();
    FailFileStep(FileStep::Write, ENOSPC, 1);  // the wager
    FailFileStep(FileStep::Delete, EIO);       // and taking the new game back
    CallResult call = Call(Create);
    EXPECT_NE(call.Sent.find(ErrorLine("VORNHIST.DAT", "cannot be written")), std::string::npos);
    EXPECT_EQ(PointsOf(dir.Read("VORNHIST.DAT"), 1), 100);
    EXPECT_TRUE(dir.Has("VORN7.DAT"));  // a game nobody paid for: the operator learns of it
    const std::vector<std::string> log = LogLines();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find("VORNHIST.DAT: the player's record could not be written: No space left on device"),
              std::string::npos);
    EXPECT_NE(log[1].find("VORN7.DAT: could not be put back as it was: Input/output error"), std::string::npos);
}

// Steps outside the changes of a game, each failing with an error of its own: the log
// line names the system's reason.
TEST_F(DataCall, AFailedStepLogsTheSystemsReason) {
    GameRecord game;
    game.Player1 = "Bob Stone";
    game.Player2 = "Ann Lee";
    game.Wager = 10;
    struct Case {
        const char* What;
        FileStep Step;
        int Error;
        int Skip;
        std::function<void()> Act;
        std::string Logged;  // after the caller's name
    } cases[] = {
        {"a player's record read to settle a game", FileStep::Read, EIO, 1,  // the search for both comes first
         [&] {
             DataChange change;
             RecordGameResult(change, game, {1, false, false, false});
             FinishDataChange(change);
         },
         "VORNHIST.DAT: a player's record cannot be read: Input/output error"},
        {"the date of the last maintenance, read again in its change", FileStep::Read, EACCES, 1,
         [] { CheckDailyMaintenance(); }, "MAINT.DAT: cannot be read: Permission denied"},
        {"the history file read for a table", FileStep::Read, EIO, 0, [] { ShowStatistics(false); },
         "VORNHIST.DAT: cannot be read: Input/output error"},
        {"a table's temporary file", FileStep::Create, EDQUOT, 0, [] { ShowStatistics(false); },
         "STATS.ANS: the table could not be written: Disk quota exceeded"},
        {"a table's write", FileStep::Write, ENOSPC, 0, [] { ShowStandings(false); },
         "RANKINGS.ANS: the table could not be written: No space left on device"},
        {"a table's sync", FileStep::Sync, EIO, 1, [] { ShowStandings(false); },
         "RANKINGS.ASC: the table could not be written: Input/output error"},
    };
    for (const Case& c : cases) {
        Setting();
        dir.Write("MAINT.DAT", MaintDat(2026, 12, 15));
        std::remove("VORNERR.LOG");
        StartDoorForTest(true, ColorAnsiDisplay, {Caller("\r"), Caller("\r")});
        Door.UserName = "Ann Lee";
        FailFileStep(c.Step, c.Error, c.Skip);
        c.Act();
        ClearFileFaults();
        const std::vector<std::string> log = LogLines();
        ASSERT_EQ(log.size(), 1u) << c.What;
        EXPECT_TRUE(log[0].ends_with(" Ann Lee: " + c.Logged)) << c.What << ": " << log[0];
    }
}

TEST_F(DataCall, ANewPlayerWhoseRecordCannotBeWrittenIsSentBack) {
    const std::string piece(20, '\x7F');
    struct Case {
        const char* What;
        std::string History;  // "" for no file
        FileStep Step;
    } cases[] = {
        {"no history file yet", "", FileStep::Create},
        {"after the others", Bob, FileStep::Write},
        {"over a piece of a record", Bob + piece, FileStep::Write},
    };
    for (const Case& c : cases) {
        std::filesystem::remove("VORNHIST.DAT");
        dir.Write("DOOR.SYS", DoorSys("COM1:", "ANN LEE", 60));
        if (!c.History.empty()) dir.Write("VORNHIST.DAT", c.History);
        const auto before = dir.DataFiles();
        FailFileStep(c.Step, ENOSPC);
        CallResult call = RunCall({"-S"}, {Caller("c"), Snapshot(), Caller("\r")});
        EXPECT_TRUE(call.Ended) << c.What;
        EXPECT_EQ(dir.DataFiles(), before) << c.What;
        const std::string line = "ERROR - VORNHIST.DAT cannot be written - Inform SysOp!";
        EXPECT_EQ(Cells(call.Snapshots.at(0), 15, 3, line.size()), line) << c.What;
        // Return, and the call ends: no menu.
        EXPECT_EQ(call.Sent.find("Main Menu"), std::string::npos) << c.What;
        EXPECT_TRUE(call.Sent.ends_with("\x1b[2J")) << c.What;
    }
}

TEST_F(DataCall, ADamagedHistoryFileEndsTheCallAndAddsNobody) {
    struct Case {
        const char* What;
        void (*Make)(ScratchDirectory&);
    } cases[] = {
        {"two names", [](ScratchDirectory& d) {
             d.Write("VORNHIST.DAT", Bob);
             d.Write("vornhist.dat", PlayerBytes("Ann Lee", 100));
         }},
        {"a directory", [](ScratchDirectory&) { std::filesystem::create_directory("VornHist.Dat"); }},
        {"a FIFO", [](ScratchDirectory&) { mkfifo("VORNHIST.DAT", 0644); }},
        {"a read error", [](ScratchDirectory& d) {
             d.Write("VORNHIST.DAT", Bob);
             FailFileStep(FileStep::Read, EIO, 2);  // the first reads are the drop file's and VORN.CFG's
         }},
    };
    for (const Case& c : cases) {
        dir.Write("DOOR.SYS", DoorSys("COM1:", "ANN LEE", 60));
        dir.Write("VORN.CFG", "14\r\n1000\r\n100\r\n");
        c.Make(dir);
        const auto names = dir.Names();
        const auto before = dir.DataFiles();
        CallResult call = RunCall({"-S"}, {Caller("c"), Snapshot(), Caller("\r")});
        EXPECT_TRUE(call.Ended) << c.What;
        const std::string line = "ERROR - VORNHIST.DAT DAMAGED - Inform SysOp!";
        EXPECT_EQ(Cells(call.Snapshots.at(0), 15, 3, line.size()), line) << c.What;
        EXPECT_EQ(call.Sent.find("Main Menu"), std::string::npos) << c.What;
        EXPECT_EQ(dir.DataFiles(), before) << c.What;
        std::vector<std::string> withLog = names;
        withLog.push_back("VORNERR.LOG");
        std::sort(withLog.begin(), withLog.end());
        EXPECT_EQ(dir.Names(), withLog) << c.What;
        const std::vector<std::string> log = LogLines();
        ASSERT_EQ(log.size(), 1u) << c.What;
        EXPECT_NE(log[0].find("VORNHIST.DAT: "), std::string::npos) << log[0];
        for (const std::string& name : names) std::filesystem::remove_all(name);
        std::filesystem::remove("VORNERR.LOG");
    }
}

TEST_F(DataCall, DamagedSlotsAreHeldButNeverListedFreeNorWritten) {
    Setting();
    dir.Write("VORN1.DAT", RunningGame("Ann Lee", "<*- OPEN -*>", 5, 40));  // leaving either would refund
    dir.Write("vorn1.dat", RunningGame("Ann Lee", "<*- OPEN -*>", 5, 40));
    std::filesystem::create_directory("VORN2.DAT");
    mkfifo("VORN5.DAT", 0644);  // would hold every list for ever were it opened
    dir.Write("VORN6.DAT", RunningGame("Bob Stone", "<*- OPEN -*>", 5, -50));  // would pay whoever joins
    dir.Write("VORN8.DAT", RunningGame("Bob Stone", "<*- OPEN -*>", 5, INT32_MAX));
    dir.Write("VORN9.DAT", RunningGame("Bob Stone", "Cy Young", 1, 8388608));
    const auto names = dir.Names();
    const auto before = dir.DataFiles();
    CallResult call = Call({"j", "#", "1\r", "#", "\r", "j", "5\r", "\r", "j", "6\r", "\r", "j", "8\r", "\r", "d",
                            "#", "2\r", "\r", "l", "#", "1\r", "\r", "j", "7\r", "n"});
    const LocalScreen& open = call.Snapshots.at(0);
    for (int slot : {1, 2, 5, 6, 8, 9})
        EXPECT_EQ(Cells(open, 3, slot + 4, 13), " " + std::to_string(slot) + " - [In-Use]") << slot;
    EXPECT_EQ(Cells(open, 3, 7, 24), " 3 - Ann Lee vs <OPEN>  ");
    EXPECT_EQ(Cells(open, 3, 11, 16), " 7 - [Available]");
    EXPECT_EQ(Cells(call.Snapshots.at(1), 15, 3, 41), "ERROR - VORN1.DAT DAMAGED - Inform SysOp!");
    for (int slot : {5, 6, 8, 2})
        EXPECT_NE(call.Sent.find(ErrorLine("VORN" + std::to_string(slot) + ".DAT", "DAMAGED")), std::string::npos)
            << slot;
    // The active list and the caller's own list show none of them; her sound game is there,
    // and typing the twins' slot there leaves neither.
    const std::string noRows = "  Display Which Game [1..25, <Q>uit ]?: ";
    EXPECT_EQ(Cells(call.Snapshots.at(2), 1, 4, noRows.size()), noRows);
    EXPECT_EQ(Cells(call.Snapshots.at(3), 3, 5, 4), "3 - ");
    EXPECT_EQ(Cells(call.Snapshots.at(3), 3, 6, 10), std::string(10, ' '));
    EXPECT_EQ(dir.DataFiles(), before);
    std::vector<std::string> withLog = names;
    withLog.push_back("VORNERR.LOG");
    std::sort(withLog.begin(), withLog.end());
    EXPECT_EQ(dir.Names(), withLog);
    const std::vector<std::string> log = LogLines();
    ASSERT_EQ(log.size(), 6u);  // each choice of a damaged slot
    EXPECT_NE(log[0].find("VORN1.DAT: two files whose names differ only in letter case"), std::string::npos);
    EXPECT_NE(log[1].find("VORN5.DAT: not a regular file"), std::string::npos);
    EXPECT_NE(log[2].find("VORN6.DAT: not a sound game record"), std::string::npos);
    EXPECT_NE(log[4].find("VORN2.DAT: a directory, not a file"), std::string::npos);
    EXPECT_NE(log[5].find("VORN1.DAT: two files"), std::string::npos);
    EXPECT_EQ(PointsOf(dir.Read("VORNHIST.DAT"), 1), 100);
}

TEST_F(DataCall, PointsStopAtTheEndsOfTheirRange) {
    Setting();
    dir.Write("VORNHIST.DAT", Bob + PlayerBytes("Ann Lee", INT32_MAX - 10));
    Call(Leave);
    EXPECT_FALSE(dir.Has("VORN3.DAT"));
    EXPECT_EQ(PointsOf(dir.Read("VORNHIST.DAT"), 1), INT32_MAX);
    EXPECT_EQ(AddPoints(INT32_MIN + 5, -30), INT32_MIN);
    EXPECT_EQ(AddPoints(-5, 30), 25);
    EXPECT_EQ(AddPoints(INT32_MAX, INT64_MIN), INT32_MIN);
}

// The door layer alone runs J for Ann Lee. Once the line has sent `StopAfter`, it takes
// nothing more, as a stalled line or a caller who stopped reading would.
std::string StopAfter;
void StopTheLineOnce() {
    if (!StopAfter.empty() && FakeLine().Sent.ends_with(StopAfter)) FakeLine().Accepting = false;
}

TEST_F(DataCall, AnEndOfTheCallDuringTheScreenOfAChangeFindsItComplete) {
    struct End {
        const char* What;
        std::vector<ScriptStep> Steps;  // after the keys
    } ends[] = {
        {"the send limit", {}},
        {"SIGTERM", {RaiseSignal(SIGTERM, 1)}},
        {"a hang-up", {RaiseSignal(SIGHUP, 1)}},
    };
    struct Action {
        const char* What;
        std::vector<std::string> Keys;
        std::string Marker;  // the last echo before the change
    } actions[] = {
        {"join", {"4\r"}, "4"},
        {"create", {"7\r", "y", "10\r"}, "0"},
    };
    for (const Action& a : actions) {
        for (const End& e : ends) {
            Setting();
            std::vector<ScriptStep> steps;
            for (const std::string& k : a.Keys) steps.push_back(Caller(k));
            steps.insert(steps.end(), e.Steps.begin(), e.Steps.end());
            StartDoorForTest(true, ColorAnsiDisplay, steps);
            Door.UserName = "Ann Lee";
            Config.MaxWager = 100;
            ASSERT_TRUE(FindOrCreateCaller());
            StopAfter = a.Marker;
            Door.StatusLineHandler = StopTheLineOnce;
            const uint32_t start = ReadClockTicks();
            EXPECT_TRUE(EndsProgram(JoinOrCreateGame)) << a.What << ", " << e.What;
            StopAfter.clear();
            EXPECT_FALSE(FakeLine().Accepting);
            EXPECT_EQ(FakeLine().Sent.find("Initiali"), std::string::npos);  // the line stalled before it
            if (e.Steps.empty()) {
                EXPECT_GE(ReadClockTicks() - start, 60 * 18u) << a.What;
            }
            const std::string history = dir.Read("VORNHIST.DAT");
            if (std::string(a.What) == "join") {
                const std::string game = dir.Read("VORN4.DAT");
                ASSERT_EQ(game.size(), 437u);
                TestGame joined;
                joined.Player1 = "Bob Stone";
                joined.Player2 = "Ann Lee";
                joined.Wager = 30;
                joined.State = game[72];
                EXPECT_TRUE(joined.State == 1 || joined.State == 2);
                EXPECT_EQ(game, GameBytes(joined)) << e.What;
                EXPECT_EQ(history, Bob + PlayerBytes("Ann Lee", 70)) << e.What;
            } else {
                EXPECT_EQ(dir.Read("VORN7.DAT"), GameBytes(TestGame{})) << e.What;
                EXPECT_EQ(history, Bob + PlayerBytes("Ann Lee", 90)) << e.What;
            }
            std::remove("VORN7.DAT");
        }
    }
}

// Two games changed by one change, as a turn that ends a game and settles it would.
class ChangeUnderWay : public ::testing::Test {
protected:
    ScratchDirectory dir;
    const std::string Before4 = RunningGame("Bob Stone", "Ann Lee", 1, 30);
    const std::string Before3 = RunningGame("Ann Lee", "Bob Stone", 2, 25);
    GameRecord After4, After3;
    ChangeUnderWay() {
        dir.Write("VORN4.DAT", Before4);
        dir.Write("VORN3.DAT", Before3);
        StartDoorForTest(true, ColorAnsiDisplay);
        ReadGame(4, After4);
        After4.Wager = 60;
        ReadGame(3, After3);
        After3.Wager = 50;
    }
    std::string LogText() const { return dir.Has("VORNERR.LOG") ? dir.Read("VORNERR.LOG") : ""; }
    static std::string FileBytes(const GameRecord& game) {
        const auto bytes = PackGame(game);
        return std::string(bytes.begin(), bytes.end());
    }
};

// The caller hangs up while a change is under way: the send that finds it gives up, the
// change goes on to its end, and the call ends then.
TEST_F(ChangeUnderWay, AnEndASendFindsWaitsUntilTheChangeIsComplete) {
    DataChange change(ChangeReport::Quiet);
    ASSERT_TRUE(WriteGame(change, 4, After4));
    FakeLine().Accepting = false;
    FakeLine().Carrier = false;
    EXPECT_FALSE(EndsProgram([] { DoorWrite("Saving your turn", true); }));
    EXPECT_FALSE(EndsProgram([] { DoorWrite("more", true); }));
    ASSERT_TRUE(WriteGame(change, 3, After3));
    const size_t sent = FakeLine().Sent.size();
    EXPECT_TRUE(EndsProgram([&] { FinishDataChange(change); }));
    EXPECT_EQ(FakeLine().Sent.size(), sent);  // nothing more for a caller who has gone
    EXPECT_EQ(dir.Read("VORN4.DAT"), FileBytes(After4));
    EXPECT_EQ(dir.Read("VORN3.DAT"), FileBytes(After3));
    EXPECT_EQ(LogText(), "");
}

// With no change under way the same hang-up ends the call at once.
TEST_F(ChangeUnderWay, OutsideAChangeTheSendEndsTheCallAtOnce) {
    FakeLine().Accepting = false;
    FakeLine().Carrier = false;
    EXPECT_TRUE(EndsProgram([] { DoorWrite("Saving your turn", true); }));
    EXPECT_EQ(Door.HeldEnd, nullptr);
}

// An end that comes inside a change all the same (a wait inside one, which the door never
// makes) takes the change back and says so in the error log.
TEST_F(ChangeUnderWay, AnEndThatCannotBeHeldUndoesTheChange) {
    EXPECT_TRUE(EndsProgram([&] {
        DataChange change(ChangeReport::Quiet);
        ASSERT_TRUE(WriteGame(change, 4, After4));
        DoorTerminate();
    }));
    EXPECT_EQ(dir.Read("VORN4.DAT"), Before4);
    EXPECT_EQ(dir.Read("VORN3.DAT"), Before3);
    EXPECT_TRUE(LogText().ends_with(": the call ended inside a change of the data files; the change is undone\n"))
        << LogText();
    EXPECT_EQ(Door.DataChangesUnderWay, 0);
    EXPECT_FALSE(DirectoryLocked());
}

}  // namespace

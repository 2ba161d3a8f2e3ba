// Whole calls at the ends the door makes itself (a hang-up, time up, inactivity, a
// signal, a board picture that is missing when a turn needs it): the tables for the BBS are written as at the farewell and no screen image is
// left behind; a history file that stops being readable ends the call rather than pass
// for a caller without points; and names and notes others left in the data files with
// control bytes reach no screen and no table with them.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "support/call.h"
#include "support/records.h"
#include "support/screens.h"
#include "records/game_record.h"
#include "support/text.h"
#include "support/turn_call.h"

namespace {

// A row of the standings file: the name in its column of 36, the points.
std::string StandingsLine(const std::string& name, int points) {
    return "   " + name + std::string(36 - name.size(), ' ') + std::to_string(points) + "\r\n";
}

class CallEnd : public TurnCall {};

TEST_F(CallEnd, EveryEndOfTheCallLeavesTheTablesAsItLeftThePoints) {
    struct Case {
        const char* What;
        int TimeLimit;
        std::vector<ScriptStep> End;  // after Ann has paid 10 into a new game
        const char* Shown;
        bool NoBoardPicture = false;
    } cases[] = {
        {"a hang-up", 60, {RaiseSignal(SIGHUP)}, "Carrier lost..."},
        {"a signal", 60, {RaiseSignal(SIGTERM)}, nullptr},
        {"time up", 1, {Caller("j", 61)}, "Time is up!"},
        {"inactivity", 60, {}, "User inactivity timeout!"},
        {"no board picture", 60, {Caller("t"), Caller("1\r"), Caller("\r")}, "VORNBRD.ANS NOT FOUND!", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Put(Running(Player1ToMove));
        if (c.NoBoardPicture) std::remove("VORNBRD.ANS");
        dir.Write("VORNHIST.DAT", Ann + Bob);
        for (const char* table : {"STATS.ANS", "STATS.ASC", "RANKINGS.ANS", "RANKINGS.ASC"}) dir.Write(table, "old");
        std::remove("VORN7.DAT");
        dir.Write("DOOR.SYS", DoorSys("COM1:", "Ann Lee", c.TimeLimit));
        std::vector<ScriptStep> steps{Caller("c"), Caller("j"), Caller("7\r"), Caller("y"), Caller("10\r"),
                                      Caller("\r")};
        steps.insert(steps.end(), c.End.begin(), c.End.end());
        CallResult call = RunCall({"-S"}, steps);
        ASSERT_TRUE(call.Ended);
        EXPECT_FALSE(call.ScriptRanOut);
        if (c.Shown) {
            EXPECT_NE(call.Sent.find(c.Shown), std::string::npos);
        }
        EXPECT_EQ(PointsOf(dir.Read("VORNHIST.DAT"), 0), 80);
        const std::string standings = dir.Read("RANKINGS.ASC");
        EXPECT_NE(standings.find(StandingsLine("Bob Stone", 90)), std::string::npos) << standings;
        EXPECT_NE(standings.find(StandingsLine("Ann Lee", 80)), std::string::npos) << standings;
        for (const char* table : {"STATS.ANS", "STATS.ASC", "RANKINGS.ANS"}) EXPECT_NE(dir.Read(table), "old") << table;
    }
}

TEST_F(CallEnd, AnEndWhileANoteIsTypedLeavesNoScreenImage) {
    for (int signal : {SIGHUP, SIGTERM}) {
        Put(Running(1));
        CallResult call = CallSteps("Ann Lee", {6, 5},
                                    {Caller("t"), Caller("1\r"), Caller("n"), Caller("Hello"),
                                     RunCheck([this] { EXPECT_TRUE(dir.Has("Screen.Ans")); }), RaiseSignal(signal)});
        EXPECT_TRUE(call.Ended) << signal;
        EXPECT_FALSE(dir.Has("Screen.Ans")) << signal;
        for (const std::string& name : dir.Names()) EXPECT_NE(name, "Screen.Ans") << signal;
    }
}

TEST_F(CallEnd, AHistoryFileThatCannotBeReadMidCallEndsTheCall) {
    const std::string line = "ERROR - VORNHIST.DAT DAMAGED - Inform SysOp!";
    struct Case {
        const char* What;
        std::string Key;  // after a second history file in another letter case has appeared
    } cases[] = {{"join or create", "j"}, {"quit", "q"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::remove("vornhist.dat");
        std::remove("VORNERR.LOG");
        dir.Write("VORNHIST.DAT", Ann + Bob);
        dir.Write("DOOR.SYS", DoorSys("COM1:", "Ann Lee", 60));
        const std::vector<ScriptStep> steps{
            Caller("c"), RunCheck([this] { dir.Write("vornhist.dat", PlayerBytes("Ann Lee", 0)); }), Caller(c.Key),
            Snapshot(), Caller("\r")};
        CallResult call = RunCall({"-S"}, steps);
        ASSERT_TRUE(call.Ended);
        EXPECT_FALSE(call.ScriptRanOut);
        ASSERT_EQ(call.Snapshots.size(), 1u);
        EXPECT_EQ(Cells(call.Snapshots[0], 15, 3, line.size()), line);
        EXPECT_EQ(call.Sent.find("You have no points to wager"), std::string::npos);
        EXPECT_EQ(call.Sent.find("I hope you enjoyed"), std::string::npos);
        // Nothing after it: the call ends as a damaged file at the start ends it.
        const size_t at = call.Sent.find(line);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(call.Sent.find("Quit to BBS", at), std::string::npos);
        EXPECT_TRUE(call.Sent.ends_with("\x1b[2J"));
        EXPECT_EQ(dir.Read("VORNHIST.DAT"), Ann + Bob);
        const std::string log = dir.Read("VORNERR.LOG");
        EXPECT_EQ(Count(log, "VORNHIST.DAT: two files whose names differ only in letter case"), 1u) << log;
    }
}

TEST_F(CallEnd, NamesAndNotesWithControlBytesReachNoScreenAndNoTable) {
    const std::string evil = "Evil\x1b[2J\aGuy";
    const std::string shown = "Evil[2JGuy";
    TestGame open;
    open.Player1 = evil;
    Put(open, 2);
    TestGame running = Running(1);
    running.Player2 = evil;
    running.Note = {"Hi\x1b]52;c;cm0gLXJmIH4=\a there", "", ""};
    Put(running, 1);
    dir.Write("VORNHIST.DAT", Ann + Bob + PlayerBytes(evil, 500, 3, 1, 4));
    const auto before = Files();
    // Ann sees the open game in the list, the board of game 1, and both tables.
    CallResult call = CallSteps("Ann Lee", {}, {Caller("j"), Snapshot(), Caller("q\r"), Caller("d"), Caller("1\r"),
                                                Snapshot(), Caller("\r"), Caller("s"), Snapshot(), Caller("\r"),
                                                Caller("h"), Snapshot(), Caller("\r")});
    ASSERT_TRUE(call.Ended);
    ASSERT_EQ(call.Snapshots.size(), 4u);
    for (const LocalScreen& screen : call.Snapshots) EXPECT_TRUE(ScreenShows(screen, shown));
    EXPECT_EQ(Cells(call.Snapshots[1], 1, 15, shown.size()), shown);  // beside the board
    EXPECT_EQ(call.Sent.find("Evil\x1b"), std::string::npos);
    EXPECT_EQ(call.Sent.find('\a'), std::string::npos);
    for (const char* table : {"STATS.ANS", "STATS.ASC", "RANKINGS.ANS", "RANKINGS.ASC"}) {
        const std::string bytes = dir.Read(table);
        EXPECT_NE(bytes.find(shown), std::string::npos) << table;
        EXPECT_EQ(bytes.find("Evil\x1b"), std::string::npos) << table;
        EXPECT_EQ(bytes.find('\a'), std::string::npos) << table;
    }
    // The note from Evil at the start of Ann's turn.
    CallResult turn = CallSteps("Ann Lee", {6, 5}, {Caller("t"), Caller("1\r"), Snapshot(), RaiseSignal(SIGHUP)});
    ASSERT_TRUE(turn.Ended);
    ASSERT_EQ(turn.Snapshots.size(), 1u);
    EXPECT_TRUE(ScreenShows(turn.Snapshots[0], "From: " + shown));
    EXPECT_TRUE(ScreenShows(turn.Snapshots[0], "Hi]52;c;cm0gLXJmIH4= there"));
    EXPECT_EQ(turn.Sent.find("\x1b]"), std::string::npos);
    // The only bell is the door's own, as the call is lost.
    EXPECT_EQ(Count(turn.Sent, "\a"), 1u);
    // The files keep what they hold.
    EXPECT_EQ(dir.Read("VORN2.DAT"), before.at("VORN2.DAT"));
    EXPECT_EQ(dir.Read("VORN1.DAT"), before.at("VORN1.DAT"));
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), before.at("VORNHIST.DAT"));
}

}  // namespace

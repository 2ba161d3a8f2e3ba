// The data directory's lock in whole calls: another node that keeps it, a call that ends
// while the door waits for it, and no lock held while the door waits for the caller.
// "Another node" is an open file description lock taken by the test itself: it stands
// against the door's own process locks although both live in this one process.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "door/input.h"
#include "door/session.h"
#include "game/random.h"
#include "platform/dirlock.h"
#include "support/call.h"
#include "support/records.h"
#include "support/screens.h"
#include "support/text.h"

namespace {

// The lock (byte 0 of the lock file) as another node holds it, from construction to
// destruction.
struct OtherNode {
    int Fd = -1;
    explicit OtherNode(const std::string& directory, short type) {
        Fd = open((directory + "/VORN.LCK").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        struct flock region{};
        region.l_type = type;
        region.l_whence = SEEK_SET;
        region.l_len = 1;
        EXPECT_EQ(fcntl(Fd, F_OFD_SETLK, &region), 0);
    }
    ~OtherNode() { close(Fd); }
    // Gives the lock back. Its descriptor stays open: closing it would drop the door's own
    // locks too, which belong to this same process.
    void Release() const {
        struct flock region{};
        region.l_type = F_UNLCK;
        region.l_whence = SEEK_SET;
        region.l_len = 1;
        fcntl(Fd, F_OFD_SETLK, &region);
    }
};

// Looks at the lock file as another node would. It keeps its one descriptor open: the
// door's locks are the process's, and closing any other descriptor of the file in this
// process would drop them.
struct Watcher {
    int Fd = -1;
    explicit Watcher(const std::string& directory) {
        Fd = open((directory + "/VORN.LCK").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    }
    ~Watcher() { close(Fd); }
    // True when another node could take these bytes exclusive now.
    bool Free(off_t start, off_t length) const {
        struct flock region{};
        region.l_type = F_WRLCK;
        region.l_whence = SEEK_SET;
        region.l_start = start;
        region.l_len = length;
        return fcntl(Fd, F_OFD_GETLK, &region) == 0 && region.l_type == F_UNLCK;
    }
    // The door holds nothing, nor waits in the line.
    bool NobodyHoldsTheLock() const { return Free(0, 2); }
    // Nor marks a turn in progress in any game.
    bool NoTurnMarked() const { return Free(100, 0); }
    bool LineFree() const { return Free(1, 1); }
};

// Ann Lee calls with 100 points, Bob Stone's record before hers; Bob has an open game in
// slot 4 (30), Ann one in slot 3 (25); slot 7 is free.
class LockCall : public ::testing::Test {
protected:
    ScratchDirectory dir;
    void SetUp() override {
        dir.Write("DOOR.SYS", DoorSys("COM1:", "ANN LEE", 60));
        dir.Write("VORN.CFG", "14\r\n1000\r\n100\r\n");
        dir.Write("MAINT.DAT", MaintainedForCalls());
        dir.Write("VORNHIST.DAT", PlayerBytes("Bob Stone", 500) + PlayerBytes("Ann Lee", 100));
        dir.Write("VORN4.DAT", RunningGame("Bob Stone", "<*- OPEN -*>", 5, 30));
        dir.Write("VORN3.DAT", RunningGame("Ann Lee", "<*- OPEN -*>", 5, 25));
    }
};

const std::string Busy = "The game files are busy - Try again later!";

// The door takes in the script while it waits for the lock too: a snapshot of the screen
// after the wait is one that waits as long.
ScriptStep SnapshotAfter(double seconds) {
    ScriptStep step = Snapshot();
    step.DelayTicks = static_cast<uint32_t>(seconds * 18.2065);
    return step;
}

// A remote call in Color ANSI of keys, a "#" taking a snapshot 11 seconds after the key
// before it, then Q.
std::vector<ScriptStep> WaitingSession(const std::vector<std::string>& keys) {
    std::vector<ScriptStep> steps{Caller("c")};
    for (const std::string& key : keys) steps.push_back(key == "#" ? SnapshotAfter(11) : Caller(key));
    steps.push_back(Caller("q"));
    return steps;
}

TEST_F(LockCall, ANodeStuckInAChangeMakesEveryChangeBusyAndWritesNothing) {
    const auto before = dir.DataFiles();
    OtherNode stuck(dir.Path(), F_WRLCK);
    // Create in 7, join 4, leave 3: each one waits out the lock and is told.
    CallResult call = RunCall({"-S"}, WaitingSession({"j", "7\r", "y", "10\r", "#", "\r", "j", "4\r", "#", "\r", "l",
                                                      "3\r", "y", "#", "\r"}));
    ASSERT_TRUE(call.Ended);
    EXPECT_EQ(dir.DataFiles(), before);
    ASSERT_EQ(call.Snapshots.size(), 3u);
    for (const LocalScreen& screen : call.Snapshots) {
        EXPECT_EQ(Cells(screen, 15, 3, Busy.size()), Busy);
        EXPECT_EQ(AttrAt(screen, 15, 3), Attr(0, 12, 1));
    }
    EXPECT_NE(call.Sent.find(Clear() + Goto(15, 3) + BlinkingLightRed + Busy + "\r\n" + Goto(26, 23)),
              std::string::npos);
    for (const char* screen : {"Initialized!", "Initializing"}) EXPECT_EQ(call.Sent.find(screen), std::string::npos);
    // The lists and the games are read all the same: the first read waited out the lock,
    // the others did not wait again; each change waited its ten seconds.
    EXPECT_NE(call.Sent.find("Bob Stone" + LightRed + " vs "), std::string::npos);
    EXPECT_GE(call.Ticks, static_cast<uint32_t>(40 * 18.2));
    EXPECT_LT(call.Ticks, static_cast<uint32_t>(60 * 18.2));
    const std::vector<std::string> log = SplitAtLineFeeds(dir.Read("VORNERR.LOG"));
    ASSERT_EQ(log.size(), 4u) << dir.Read("VORNERR.LOG");
    EXPECT_NE(log[0].find("Ann Lee: VORN.LCK: held by another node for more than 10 seconds; read without it"),
              std::string::npos)
        << log[0];
    for (int i = 1; i <= 3; ++i)
        EXPECT_NE(log[i].find("VORN.LCK: held by another node for more than 10 seconds; nothing was changed"),
                  std::string::npos)
            << log[i];
}

TEST_F(LockCall, AReaderThatKeepsTheLockHoldsUpChangesOnly) {
    OtherNode reading(dir.Path(), F_RDLCK);
    CallResult call = RunCall({"-S"}, WaitingSession({"s", "\r", "j", "4\r", "#", "\r"}));
    ASSERT_TRUE(call.Ended);
    EXPECT_EQ(Cells(call.Snapshots.at(0), 15, 3, Busy.size()), Busy);
    EXPECT_EQ(PointsOf(dir.Read("VORNHIST.DAT"), 1), 100);
    EXPECT_LT(call.Ticks, static_cast<uint32_t>(15 * 18.2));  // only the join waited
    EXPECT_EQ(SplitAtLineFeeds(dir.Read("VORNERR.LOG")).size(), 1u);
}

TEST_F(LockCall, TheCallEndsWhileItWaitsForTheLockAndNothingIsWritten) {
    struct Case {
        const char* What;
        std::vector<ScriptStep> End;
        const char* Shown;
        int TimeLimit;
    } cases[] = {
        {"the caller hangs up", {RaiseSignal(SIGHUP, 3)}, "Carrier lost...", 60},
        // He took his time over the wager: his last minute runs out in the wait.
        {"the time runs out", {}, "Time is up!", 1},
    };
    for (Case& c : cases) {
        SetUp();
        dir.Write("DOOR.SYS", DoorSys("COM1:", "ANN LEE", c.TimeLimit));
        const auto before = dir.DataFiles();
        OtherNode stuck(dir.Path(), F_RDLCK);
        std::vector<ScriptStep> steps{Caller("c"), Caller("j"), Caller("7\r"), Caller("y"), Caller("10\r", 50)};
        for (ScriptStep& step : c.End) steps.push_back(step);
        CallResult call = RunCall({"-S"}, steps);
        EXPECT_TRUE(call.Ended) << c.What;
        EXPECT_FALSE(call.ScriptRanOut) << c.What;
        EXPECT_NE(call.Sent.find(c.Shown), std::string::npos) << c.What;
        EXPECT_EQ(call.Sent.find(Busy), std::string::npos) << c.What;
        EXPECT_EQ(dir.DataFiles(), before) << c.What;
        EXPECT_LT(call.Ticks, static_cast<uint32_t>(65 * 18.2)) << c.What;  // the end's own pause
    }
}

TEST_F(LockCall, NoLockIsHeldWhileTheDoorWaitsForTheCaller) {
    dir.Write("VORNBRD.ANS", "the board picture");
    dir.Write("VORN1.DAT", RunningGame("Bob Stone", "Ann Lee", 2));
    // Create, join, a turn (Ann moves 1 to 7 and 12 to 17 with a 6 and a 5), both tables,
    // leave: after every key the door waits for the next with nothing locked.
    const std::vector<std::string> keys{"c", "j", "7\r", "y", "10\r", "\r", "j", "4\r", "\r", "t", "1\r", "m", "a",
                                        "g", "l", "q", "\r", "\r", "x", "s", "\r", "h", "\r", "l", "3\r", "y", "q"};
    std::vector<ScriptStep> steps;
    int checks = 0;
    const Watcher watcher(dir.Path());
    // From the choice of game 1 ("1\r") until the note question is answered (the second
    // "\r" after the move) and the turn saved, the turn is marked in progress: byte 101,
    // and no other.
    const size_t gameKey = 11, noteKey = 18;
    for (const std::string& key : keys) {
        steps.push_back(Caller(key));
        steps.push_back(RunCheck([&] {
            ++checks;
            EXPECT_TRUE(watcher.NobodyHoldsTheLock()) << "after key " << checks;
            const bool inTurn = checks >= static_cast<int>(gameKey) && checks < static_cast<int>(noteKey);
            EXPECT_EQ(watcher.Free(101, 1), !inTurn) << "after key " << checks;
            EXPECT_TRUE(watcher.Free(100, 1) && watcher.Free(102, 0)) << "after key " << checks;
            if (!inTurn) {
                EXPECT_TRUE(watcher.NoTurnMarked()) << "after key " << checks;
            }
        }));
    }
    UseDrawsForTest({1, 6, 5});  // the first mover of the join, then the dice
    CallResult call = RunCall({"-S"}, steps);
    UseDrawsForTest({});
    EXPECT_TRUE(call.Ended);
    EXPECT_EQ(checks, static_cast<int>(keys.size()));  // the last in the farewell's pause
    EXPECT_NE(call.Sent.find("Your Turn Is Saved"), std::string::npos);
    EXPECT_NE(call.Sent.find("Initializing Game"), std::string::npos);
    EXPECT_FALSE(dir.Has("VORN3.DAT"));
    EXPECT_FALSE(dir.Has("VORNERR.LOG"));
}

TEST(DirectoryLock, NestsAndNeverGrowsFromSharedToExclusive) {
    ScratchDirectory dir;
    const Watcher watcher(dir.Path());
    ASSERT_EQ(TryLockDirectory(LockMode::Exclusive), LockTry::Taken);
    EXPECT_EQ(TryLockDirectory(LockMode::Shared), LockTry::Taken);  // a read inside a change
    UnlockDirectory();
    EXPECT_TRUE(DirectoryLockedExclusive());
    EXPECT_FALSE(watcher.NobodyHoldsTheLock());
    UnlockDirectory();
    EXPECT_FALSE(DirectoryLocked());
    EXPECT_TRUE(watcher.NobodyHoldsTheLock());

    ASSERT_EQ(TryLockDirectory(LockMode::Shared), LockTry::Taken);
    const OtherNode reader(dir.Path(), F_RDLCK);  // readers share
    reader.Release();
    int why = 0;
    EXPECT_EQ(TryLockDirectory(LockMode::Exclusive, &why), LockTry::Unusable);
    EXPECT_EQ(why, EDEADLK);
    UnlockDirectory();

    OtherNode writer(dir.Path(), F_WRLCK);
    EXPECT_EQ(TryLockDirectory(LockMode::Shared), LockTry::HeldElsewhere);
    EXPECT_FALSE(DirectoryLocked());
    AbandonLockTry();
}

// Another node that gives the lock back and wants it again at once has to stand in the
// line behind the node that waited.
TEST(DirectoryLock, TheNodeThatWaitsHoldsTheLineUntilItHasTheLock) {
    ScratchDirectory dir;
    const Watcher watcher(dir.Path());
    const OtherNode holder(dir.Path(), F_WRLCK);
    EXPECT_EQ(TryLockDirectory(LockMode::Exclusive), LockTry::HeldElsewhere);
    EXPECT_FALSE(watcher.LineFree());
    EXPECT_EQ(TryLockDirectory(LockMode::Exclusive), LockTry::HeldElsewhere);
    holder.Release();
    EXPECT_FALSE(watcher.LineFree());  // the holder, back for more, waits behind
    ASSERT_EQ(TryLockDirectory(LockMode::Exclusive), LockTry::Taken);
    EXPECT_TRUE(watcher.LineFree());
    UnlockDirectory();
    // A wait given up leaves the line.
    OtherNode reader(dir.Path(), F_RDLCK);
    EXPECT_EQ(TryLockDirectory(LockMode::Exclusive), LockTry::HeldElsewhere);
    EXPECT_FALSE(watcher.LineFree());
    AbandonLockTry();
    EXPECT_TRUE(watcher.LineFree());
    EXPECT_FALSE(DirectoryLocked());
}

}  // namespace

namespace {

// The door's own ends of a call (a caller gone or idle, his time up) pause before they
// give the line back; a node waiting in the lock's line when its call ends leaves the
// line first, so that no other node waits behind a call that is going.
TEST(CallEnds, TheDoorsOwnEndsLeaveTheLockLineBeforeTheirPause) {
    struct Case {
        const char* What;
        void (*End)();
    } cases[] = {{"inactivity", DoorLostCaller}, {"time up", DoorTimeUp}};
    for (const Case& c : cases) {
        ScratchDirectory dir;
        OtherNode stuck(dir.Path(), F_WRLCK);
        const Watcher watcher(dir.Path());
        bool free = false;
        StartDoorForTest(true, ColorAnsiDisplay, {RunCheck([&] { free = watcher.LineFree(); })});
        ASSERT_EQ(TryLockDirectory(LockMode::Exclusive), LockTry::HeldElsewhere) << c.What;
        ASSERT_FALSE(watcher.LineFree()) << c.What;  // this node stands in the line
        EXPECT_TRUE(EndsProgram(c.End)) << c.What;
        EXPECT_TRUE(free) << c.What;
        AbandonLockTry();
    }
}

}  // namespace

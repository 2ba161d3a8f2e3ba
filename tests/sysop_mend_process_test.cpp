// build/tavorell-sysop's changes through the real program: each file compared byte for
// byte before and after, the error log's line for each change, and a real door beside
// it sitting in a turn.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>

#include "support/call.h"
#include "support/process.h"
#include "support/records.h"
#include "support/sysop_run.h"
#include "support/text.h"

namespace {

// Both stand at 90 points, as after a stake of 10 paid from 100. The sums expected below start
// from there.
const std::string Ann = PlayerBytes("Ann Lee", 90);
const std::string Bob = PlayerBytes("Bob Stone", 90);

// The error log's lines without their date and time.
std::vector<std::string> Logged(const ScratchDirectory& dir) {
    std::vector<std::string> lines;
    const std::string log = dir.Read("VORNERR.LOG");
    for (size_t at = 0; at < log.size();) {
        const size_t end = log.find('\n', at);
        // The date, the time and the space behind each take 8 + 1 + 8 + 1 = 18 characters. They
        // differ from run to run, so they are cut off before lines are compared.
        lines.push_back(log.substr(at + 18, end - at - 18));  // "12/16/26 10:00:00 "
        at = end + 1;
    }
    return lines;
}

// wager is the stake as it stands now, doublings included: 10 doubled twice is passed as 40 with a
// cube of 4. A cube of 0 has no owner; a turned one is given to player 2.
std::string GameWith(int state, int32_t wager, int cube, const std::string& player2 = "Bob Stone") {
    TestGame game;
    game.Player2 = player2;
    game.State = state;
    game.Wager = wager;
    game.CubeValue = cube;
    game.CubeOwner = cube == 0 ? 0 : 2;
    return GameBytes(game);
}

// What goes back is the wager divided by the cube, 40 / 4 = 10 or 16 / 2 = 8, and the whole wager
// when the cube was never turned. An open game has one stake to return, a won game none.
TEST(SysopRemoveGame, EachSeatedPlayerGetsBackTheStakeHePaidAtTheStart) {
    struct Case {
        const char* What;
        std::string Game;
        // Added to the 90 points each player starts with, to give the history file expected
        // afterwards.
        int32_t AnnBack, BobBack;
        std::string Said;
    } cases[] = {
        {"a game to be moved", GameWith(1, 10, 0), 10, 10,
         "Game 1 removed (player 1 to move)\nAnn Lee: 10 points back, now 100\nBob Stone: 10 points back, now 100\n"},
        {"a game doubled twice", GameWith(2, 40, 4), 10, 10,
         "Game 1 removed (player 2 to move)\nAnn Lee: 10 points back, now 100\nBob Stone: 10 points back, now 100\n"},
        {"a game in use", GameWith(8, 16, 2), 8, 8,
         "Game 1 removed (in use: player 1 moving)\nAnn Lee: 8 points back, now 98\nBob Stone: 8 points back, now "
         "98\n"},
        {"a forfeit offered", GameWith(6, 10, 0), 10, 10,
         "Game 1 removed (forfeit offered by player 1)\nAnn Lee: 10 points back, now 100\nBob Stone: 10 points back, "
         "now 100\n"},
        {"an open game", GameWith(5, 7, 0, "<*- OPEN -*>"), 7, 0,
         "Game 1 removed (open)\nAnn Lee: 7 points back, now 97\n"},
        {"a game won, settled then", GameWith(3, 20, 0), 0, 0,
         "Game 1 removed (won by player 1)\nnothing given back: the game was settled when it was won\n"},
    };
    for (const Case& c : cases) {
        // A new directory for each case, so the points and the log show one removal alone.
        ScratchDirectory dir;
        dir.Write("VORN.CFG", Settings);
        dir.Write("VORNHIST.DAT", Ann + Bob);
        dir.Write("VORN1.DAT", c.Game);
        const SysopRun run = RunSysopProgram(dir.Path(), {"remove-game", "1"});
        EXPECT_EQ(run.Status, 0) << c.What << ": " << run.Err;
        EXPECT_EQ(run.Out, c.Said) << c.What;
        EXPECT_FALSE(dir.Has("VORN1.DAT")) << c.What;
        EXPECT_EQ(dir.Read("VORNHIST.DAT"), PlayerBytes("Ann Lee", 90 + c.AnnBack) + PlayerBytes("Bob Stone", 90 + c.BobBack))
            << c.What;
        const std::vector<std::string> log = Logged(dir);
        ASSERT_EQ(log.size(), 1u) << c.What;
        // Only the beginning is compared, since the rest of the line depends on what was given
        // back.
        EXPECT_TRUE(log[0].starts_with("sysop: VORN1.DAT: removed by the sysop")) << log[0];
    }
}

// Goes through three runs: one without --refund, which is refused but tells what can still be
// read, one with it, and one naming a refund for a seat whose name is lost.
TEST(SysopRemoveGame, ADamagedGameGivesBackOnlyWhatTheSysopNames) {
    ScratchDirectory dir;
    dir.Write("VORN.CFG", Settings);
    dir.Write("VORNHIST.DAT", Ann + Bob);
    // The first 100 bytes still hold both names and the state, which is byte 72, so the report can
    // show them although the record is cut short.
    dir.Write("VORN3.DAT", GameWith(1, 10, 0).substr(0, 100));
    const auto before = dir.DataFiles();
    const SysopRun asked = RunSysopProgram(dir.Path(), {"remove-game", "3"});
    EXPECT_EQ(asked.Status, 1);
    EXPECT_EQ(asked.Out, TextOfLines({
                             "VORN3.DAT: damaged: shorter than a game record (100 bytes)",
                             "Player 1:      Ann Lee",
                             "Player 2:      Bob Stone",
                             "State:         player 1 to move",
                             "To act:        Ann Lee",
                             "Idle days:     0",
                         }, "\n"));
    EXPECT_EQ(asked.Err, "whose stakes it holds cannot be told: give --refund P1,P2, the points to give back to player "
                         "1 and player 2 (0,0 for none)\n");
    EXPECT_EQ(dir.DataFiles(), before);

    // The refund is taken as given, not reckoned from the game: Ann's 0 leaves her record alone
    // and her name out of the report, and Bob goes from 90 to 115.
    const SysopRun removed = RunSysopProgram(dir.Path(), {"remove-game", "3", "--refund", "0,25"});
    EXPECT_EQ(removed.Status, 0) << removed.Err;
    EXPECT_EQ(removed.Out, "Game 3 removed (damaged)\nBob Stone: 25 points back, now 115\n");
    EXPECT_FALSE(dir.Has("VORN3.DAT"));
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), Ann + PlayerBytes("Bob Stone", 115));
    EXPECT_EQ(Logged(dir), std::vector<std::string>{"sysop: VORN3.DAT: removed by the sysop; 25 points back to Bob Stone"});

    // Cut inside player 2's name: nobody can be named for his seat.
    dir.Write("VORN4.DAT", GameWith(1, 10, 0).substr(0, 50));
    const auto cut = dir.DataFiles();
    const SysopRun unnamed = RunSysopProgram(dir.Path(), {"remove-game", "4", "--refund", "5,5"});
    EXPECT_EQ(unnamed.Status, 1);
    EXPECT_EQ(unnamed.Err, "nobody can be named for player 2 of game 4: give him nothing back\n");
    // The refusal is for the whole command: Ann can be named, yet her 5 points are not given back
    // either, and the damaged game stays.
    EXPECT_EQ(dir.DataFiles(), cut);
}

// The steps share one directory and each builds on the one before, so their order matters. Ann's
// points go from 90 to -50 and, with a stake returned, to -40.
TEST(SysopPlayers, PointsNamesAndRecordsChangedWhereTheDoorLooksForThem) {
    ScratchDirectory dir;
    dir.Write("VORN.CFG", Settings);
    // Differs from Ann's name only in its capitals. Names are matched without regard to case, so
    // this makes a second record of the same player.
    const std::string twin = PlayerBytes("ann lee", 3);
    dir.Write("VORNHIST.DAT", Ann + Bob + twin);
    dir.Write("VORN1.DAT", RunningGame("Ann Lee", "Bob Stone", 2));
    dir.Write("VORN2.DAT", RunningGame("Bob Stone", "Ann Lee", 4));  // won by Ann, Bob to see it
    dir.Write("VORN5.DAT", RunningGame("Bob Stone", "<*- OPEN -*>", 5));

    // Two records of her name: which one must be said.
    const SysopRun twins = RunSysopProgram(dir.Path(), {"set-points", "ANN LEE", "50"});
    EXPECT_EQ(twins.Status, 1);
    EXPECT_EQ(twins.Err, "records 1 and 3 are both Ann Lee: say which with --record N\n");
    // The record number settles which twin is meant. The points may be negative, and "-50" must be
    // read as a number and not as an option.
    const SysopRun set = RunSysopProgram(dir.Path(), {"set-points", "ANN LEE", "-50", "--record", "1"});
    EXPECT_EQ(set.Status, 0) << set.Err;
    EXPECT_EQ(set.Out, "Ann Lee (record 1): 90 points, now -50\n");
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), PlayerBytes("Ann Lee", -50) + Bob + twin);

    // Her twin record goes; she still sits in game 1 by the other.
    const SysopRun twinGone = RunSysopProgram(dir.Path(), {"remove-player", "Ann Lee", "--record", "3"});
    EXPECT_EQ(twinGone.Status, 0) << twinGone.Err;
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), PlayerBytes("Ann Lee", -50) + Bob);

    const auto before = dir.DataFiles();
    // The new name is matched without regard to case as well, so "bob stone" clashes with record
    // 2.
    const SysopRun taken = RunSysopProgram(dir.Path(), {"rename-player", "Ann Lee", "bob stone"});
    EXPECT_EQ(taken.Status, 1);
    EXPECT_EQ(taken.Err, "record 2 is called Bob Stone already\n");
    // Bob is in game 2 as well, but that one is won and only waits to be seen, so it is not named
    // among the games in the way.
    const SysopRun seated = RunSysopProgram(dir.Path(), {"remove-player", "Bob Stone"});
    EXPECT_EQ(seated.Status, 1);
    EXPECT_EQ(seated.Err, "Bob Stone sits in games 1 and 5, still to be played: remove-game first\n");
    EXPECT_EQ(dir.DataFiles(), before);

    // Renamed as the door would store a caller of that name, in every game he sits in.
    const SysopRun renamed = RunSysopProgram(dir.Path(), {"rename-player", "bob stone", "ROBERT  STONE"});
    EXPECT_EQ(renamed.Status, 0) << renamed.Err;
    EXPECT_EQ(renamed.Out, "Bob Stone (record 2) is now Robert  Stone, in games 1, 2 and 5 too\n");
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), PlayerBytes("Ann Lee", -50) + PlayerBytes("Robert  Stone", 90));
    EXPECT_EQ(dir.Read("VORN1.DAT"), RunningGame("Ann Lee", "Robert  Stone", 2));
    // The won game is renamed too, though it would not have kept him from being removed: his name
    // must still match for him to see the result.
    EXPECT_EQ(dir.Read("VORN2.DAT"), RunningGame("Robert  Stone", "Ann Lee", 4));
    EXPECT_EQ(dir.Read("VORN5.DAT"), RunningGame("Robert  Stone", "<*- OPEN -*>", 5));

    // Ann sits in no game still to be played once game 1 is gone; the won one is no bar.
    ASSERT_EQ(RunSysopProgram(dir.Path(), {"remove-game", "1"}).Status, 0);
    const SysopRun retired = RunSysopProgram(dir.Path(), {"remove-player", "Ann Lee"});
    EXPECT_EQ(retired.Status, 0) << retired.Err;
    EXPECT_EQ(retired.Out, "Ann Lee (record 1, -40 points) removed\n");
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), PlayerBytes("Robert  Stone", 100));

    // One line for each change made, in the order of the runs. The three refused commands leave
    // none. The twin is logged under the spelling of its own record, "ann lee".
    EXPECT_EQ(Logged(dir), (std::vector<std::string>{
                               "sysop: VORNHIST.DAT: Ann Lee's points set by the sysop from 90 to -50",
                               "sysop: VORNHIST.DAT: ann lee removed by the sysop, with 3 points",
                               "sysop: VORNHIST.DAT: Bob Stone renamed Robert  Stone by the sysop, in games 1, 2 and 5 "
                               "too",
                               "sysop: VORN1.DAT: removed by the sysop; 10 points back to Ann Lee, 10 points back to "
                               "Robert  Stone",
                               "sysop: VORNHIST.DAT: Ann Lee removed by the sysop, with -40 points",
                           }));
}

// The local date with two digits for each part, so 1 June 2020 is 06/01/20. tm_mon counts from 0
// and tm_year from 1900, hence the + 1 and the % 100.
std::string Today() {
    const time_t now = time(nullptr);
    tm t{};
    localtime_r(&now, &t);
    char text[40];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", t.tm_mon + 1, t.tm_mday, t.tm_year % 100);
    return text;
}

// Three runs in a row: one without MAINT.DAT, one with an old date in it, and one more on the same
// day. The limit is 14 days, so the game idle for 3 is aged and the two idle for 15 are deleted.
TEST(SysopMaintenance, OnceADayWithALineForEachGameAgedOrDeleted) {
    ScratchDirectory dir;
    dir.Write("VORN.CFG", Settings);  // games idle more than 14 days are deleted
    dir.Write("VORNHIST.DAT", Ann + Bob);
    dir.Write("VORN1.DAT", IdleGame("Ann Lee", "Bob Stone", 1, 3));
    dir.Write("VORN2.DAT", IdleGame("Ann Lee", "Bob Stone", 1, 15));  // Ann kept Bob waiting
    dir.Write("VORN7.DAT", IdleGame("Bob Stone", "<*- OPEN -*>", 5, 15));

    // The first run of all only dates MAINT.DAT, as the door's first start does.
    const SysopRun first = RunSysopProgram(dir.Path(), {"maintenance"});
    EXPECT_EQ(first.Status, 0);
    EXPECT_EQ(first.Out, "MAINT.DAT made with today's date, " + Today() + "; on its first day no game is aged\n");
    EXPECT_EQ(dir.Read("MAINT.DAT"), MaintainedToday());
    EXPECT_EQ(dir.Read("VORN1.DAT"), IdleGame("Ann Lee", "Bob Stone", 1, 3));

    // A date long past makes the maintenance due. However many days have gone by, one run ages a
    // game by a single day, here from 3 to 4.
    dir.Write("MAINT.DAT", MaintDat(2020, 6, 1));
    const SysopRun run = RunSysopProgram(dir.Path(), {"maintenance"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, TextOfLines({
                           "VORN1.DAT: aged to 4 idle days",
                           "VORN2.DAT: deleted after 15 idle days (player 1 to move); Bob Stone wins it: 20 points to "
                           "him, 10 from Ann Lee",
                           "VORN7.DAT: deleted after 15 idle days (open); its stakes are not returned",
                           "daily maintenance of " + Today() + " done: 1 aged, 2 deleted",
                       }, "\n"));
    EXPECT_EQ(dir.Read("MAINT.DAT"), MaintainedToday());
    EXPECT_EQ(dir.Read("VORN1.DAT"), IdleGame("Ann Lee", "Bob Stone", 1, 4));
    EXPECT_FALSE(dir.Has("VORN2.DAT"));
    EXPECT_FALSE(dir.Has("VORN7.DAT"));
    // Ann pays 10 more, 90 - 10 = 80, and has a loss counted; Bob gets 20, 90 + 20 = 110, and a
    // win. The 10 he staked on open game 7 are not in his sum.
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), PlayerBytes("Ann Lee", 80, 0, 1, 1) + PlayerBytes("Bob Stone", 110, 1, 0, 1));

    const auto after = dir.DataFiles();
    // The date written by the run before now stops this one. It ends with status 0 all the same,
    // so a script may start it more than once a day.
    const SysopRun again = RunSysopProgram(dir.Path(), {"maintenance"});
    EXPECT_EQ(again.Status, 0);
    EXPECT_EQ(again.Out, "the daily maintenance has run today already (MAINT.DAT holds " +
                             MaintainedToday().substr(1) + ")\n");
    EXPECT_EQ(dir.DataFiles(), after);
    EXPECT_EQ(Logged(dir).size(), 5u);  // the first date, the run's, and one for each game
}

// Without a history file there is nobody to rank, and the command fails. With one it writes all
// four tables at once.
TEST(SysopTables, TheFourTablesWrittenNow) {
    ScratchDirectory dir;
    dir.Write("VORN.CFG", Settings);
    const SysopRun none = RunSysopProgram(dir.Path(), {"tables"});
    EXPECT_EQ(none.Status, 1);
    EXPECT_EQ(none.Err, "there is no VORNHIST.DAT: the tables are left as they were\n");
    // Bob's 150 points must put him above Ann, who has 90, although her record comes first in the
    // file.
    dir.Write("VORNHIST.DAT", Ann + PlayerBytes("Bob Stone", 150, 2, 0, 2));
    const SysopRun run = RunSysopProgram(dir.Path(), {"tables"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, "STATS.ANS, STATS.ASC, RANKINGS.ANS and RANKINGS.ASC written\n");
    for (const char* table : {"STATS.ANS", "STATS.ASC", "RANKINGS.ANS"}) EXPECT_TRUE(dir.Has(table)) << table;
    const std::string rankings = dir.Read("RANKINGS.ASC");
    EXPECT_LT(rankings.find("Bob Stone"), rankings.find("Ann Lee")) << rankings;
    // Tables are made out of the data and change none of it, so nothing is logged and no log file
    // comes into being.
    EXPECT_FALSE(dir.Has("VORNERR.LOG"));
}

// A game marked in use looks the same in its file whether the caller is still there or gone. What
// differs is the process holding the mark, so the test puts the tool to both, first beside a
// living door and then after it has ended.
TEST(SysopBesideADoor, ATurnBeingTakenIsLeftAloneAndOneLeftInUseGoesBackWithItsRoll) {
    ScratchDirectory dir;
    LayOutAnnsTurn(dir);
    const std::string beforeTurn = dir.Read("VORN1.DAT");
    DoorProcess door;
    StartDoor(door, {dir.Path(), {"-S"}});
    // The door must have come to Ann's move before the tool is run, since every check after this
    // rests on the game being in use. A failure here therefore ends the test.
    ASSERT_NO_FATAL_FAILURE(
        Play(door, {{"", "Choice: "}, {"c", "Quit to BBS"}, {"t", "Play Which Game"}, {"1\r", "[M]ove"}}));
    // Byte 72 of the record is the game's state, and 8 is player 1 moving.
    ASSERT_EQ(dir.Read("VORN1.DAT").at(72), 8);  // in use while she moves
    const auto during = dir.DataFiles();
    const std::string taking = "a caller is taking his turn in game 1 now (process " + std::to_string(door.Child) +
                               " holds its mark): try again once he has saved it\n";
    const SysopRun unstick = RunSysopProgram(dir.Path(), {"unstick", "1"});
    EXPECT_EQ(unstick.Status, 1);
    EXPECT_EQ(unstick.Err, taking);
    const SysopRun remove = RunSysopProgram(dir.Path(), {"remove-game", "1"});
    EXPECT_EQ(remove.Status, 1);
    EXPECT_EQ(remove.Err, taking);
    // Renaming Bob would write into game 1 as well, where his name stands, so Ann's turn holds
    // that up too.
    const SysopRun rename = RunSysopProgram(dir.Path(), {"rename-player", "Bob Stone", "Bob Stein"});
    EXPECT_EQ(rename.Status, 1);
    EXPECT_EQ(rename.Err, "a caller is taking a turn in game 1 of Bob Stone now: try again once it is saved\n");
    // A game in use by a living door is no problem to report, unlike the same game further down.
    const SysopRun check = RunSysopProgram(dir.Path(), {"check"});
    EXPECT_EQ(check.Out, "0 problems\n");
    // Covers the three refusals and the check together: not one of them changed a file.
    EXPECT_EQ(dir.DataFiles(), during);
    // The door holds no lock while its caller thinks: a change elsewhere is made at once.
    const SysopRun points = RunSysopProgram(dir.Path(), {"set-points", "Bob Stone", "50"});
    EXPECT_EQ(points.Status, 0) << points.Err;

    // The line drops in the middle of the move: the game stays in use.
    door.HangUp();
    EXPECT_TRUE(ExitedWithZero(door.Wait(10)));
    EXPECT_EQ(dir.Read("VORN1.DAT").at(72), 8);
    // The state is still 8, as it was when the check found nothing, but the door has ended and no
    // process holds the mark any longer.
    const SysopRun found = RunSysopProgram(dir.Path(), {"check"});
    EXPECT_EQ(found.Out, "VORN1.DAT: left in use by a call that ended in the middle of a turn (Ann Lee, player 1, was "
                         "moving): unstick 1\n1 problem\n");
    const SysopRun given = RunSysopProgram(dir.Path(), {"unstick", "1"});
    EXPECT_EQ(given.Status, 0) << given.Err;
    EXPECT_EQ(given.Out, "Game 1: player 1 (Ann Lee) to move again, with the roll he was given: 6 and 5\n");
    // The marked game held the board from before the move and the roll: nothing else to put back.
    EXPECT_EQ(dir.Read("VORN1.DAT"), beforeTurn);

    // The door plays that roll: 24 to 18 and 13 to 8 are a 6 and a 5.
    DoorProcess again;
    StartDoor(again, {dir.Path(), {"-S"}});
    // Points are typed as letters counted from a: x is 24, r is 18, m is 13 and h is 8. So "xr"
    // plays the 6 and "mh" the 5. These moves would not both be taken had the door rolled new
    // dice.
    ASSERT_NO_FATAL_FAILURE(Play(again, {{"", "Choice: "}, {"c", "Quit to BBS"}, {"t", "Play Which Game"},
                                         {"1\r", "[M]ove"}, {"m", "From:"}, {"xr", "From:"}, {"mh", "Play This Move"},
                                         {"y", "Send a Note"}, {"\r", "Your Turn Is Saved"}, {"x", "Quit to BBS"}}));
    again.Type("q");
    EXPECT_TRUE(ExitedWithZero(again.Wait()));
    const std::string saved = dir.Read("VORN1.DAT");
    EXPECT_EQ(saved.at(72), 2);                            // Bob's move
    // A length byte of 2 and then the two dice as text. The literal is in two parts because
    // "\x0265" would be read as one long hex escape.
    EXPECT_EQ(saved.substr(281, 3), std::string("\x02" "65"));  // the last roll
    // Bob's 50 points, set while the first door was in its turn, have not been overwritten by
    // either door.
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), Ann + PlayerBytes("Bob Stone", 50));
    // Only the two changes that were made are logged; the refused commands and both checks leave
    // no line.
    EXPECT_EQ(Logged(dir), (std::vector<std::string>{
                               "sysop: VORNHIST.DAT: Bob Stone's points set by the sysop from 90 to 50",
                               "sysop: VORN1.DAT: given back to player 1 by the sysop, with the kept roll 6 and 5",
                           }));
}

// Run as root, the tool acts as the owner of the data directory: what it makes is the
// BBS's, as the door's own files are.
TEST(SysopMaintenance, RunAsRootItMakesItsFilesAsTheDirectorysOwner) {
    // Only root can hand the directory to another user, as the chown calls below do.
    if (geteuid() != 0) GTEST_SKIP() << "needs root";
    ScratchDirectory dir;
    dir.Write("VORN.CFG", Settings);
    dir.Write("VORNHIST.DAT", Ann + Bob);
    dir.Write("VORN1.DAT", IdleGame("Ann Lee", "Bob Stone", 1, 3));
    // The empty name is the directory itself, whose owner the tool is to act as. The group's
    // number differs from the user's, so taking one for the other would show.
    for (const char* name : {"", "/VORN.CFG", "/VORNHIST.DAT", "/VORN1.DAT"})
        ASSERT_EQ(chown((dir.Path() + name).c_str(), 4242, 4243), 0) << name;
    const SysopRun run = RunSysopProgram(dir.Path(), {"maintenance"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    // The test wrote none of these three, so their owner can only come from the tool's run.
    for (const char* name : {"MAINT.DAT", "VORN.LCK", "VORNERR.LOG"}) {
        struct stat st{};
        ASSERT_EQ(stat((dir.Path() + "/" + name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_uid, 4242u) << name;
        EXPECT_EQ(st.st_gid, 4243u) << name;
    }
}

}  // namespace

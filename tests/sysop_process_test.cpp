// build/tavorell-sysop run as a program over small data directories: what check finds,
// what games, game, players, player and export show, wrong use, and a lock that another
// node keeps. None of these commands changes a byte of the data files.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <ctime>

#include "platform/wholefile.h"
#include "support/call.h"
#include "support/locking_process.h"
#include "support/process.h"
#include "support/records.h"
#include "support/sysop_run.h"
#include "support/text.h"

namespace {

// Gives the host name in the form the temporary files carry it, so that a name built here looks to
// the tool like one left by a node of this same machine.
std::string ThisHost() {
    char name[256] = {};
    // The last byte is held back and the array starts as zeros, so the name stays terminated even
    // where gethostname cuts a long one and adds no end.
    gethostname(name, sizeof name - 1);
    return HostNameForFiles(name);
}

// The number of a process that has ended.
pid_t EndedProcess() {
    // The child leaves with _exit, not exit: otherwise it would run the test program's own exit
    // handlers and write out a copy of its buffered output.
    const pid_t child = fork();
    if (child == 0) _exit(0);
    // Until it is waited for, an ended child stays in the process table as a zombie and still
    // answers to its number, so the tool could take it for a running process.
    waitpid(child, nullptr, 0);
    return child;
}


// A directory the door would find sound: Ann Lee and Bob Stone in a game of Ann's move,
// and Cy Odd, who has lost all his points and has not called since.
void LayOutSound(const ScratchDirectory& dir) {
    // The numbers after a name are points, wins, losses, games played and forfeits. Cy Odd's 0
    // wins and 1 loss make his 1 game, so check has nothing to say of him.
    dir.Write("VORN.CFG", Settings);
    dir.Write("VORNHIST.DAT",
              PlayerBytes("Ann Lee", 90) + PlayerBytes("Bob Stone", 90) + PlayerBytes("Cy Odd", 0, 0, 1, 1));
    dir.Write("VORN1.DAT", RunningGame("Ann Lee", "Bob Stone", 1));
    dir.Write("MAINT.DAT", MaintainedToday());
}

TEST(SysopCheck, ASoundDirectoryHasNoProblem) {
    ScratchDirectory dir;
    LayOutSound(dir);
    // The data files are read before and after the run and compared whole. The error log is not
    // among them, so it needs a look of its own below.
    const auto before = dir.DataFiles();
    const SysopRun run = RunSysopProgram(dir.Path(), {"check"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, "0 problems\n");
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(dir.DataFiles(), before);
    EXPECT_FALSE(dir.Has("VORNERR.LOG"));  // reading changes nothing, and logs nothing
}

TEST(SysopCheck, EachProblemOnALineWithWhatMendsItAndTheCountLast) {
    ScratchDirectory dir;
    dir.Write("VORN.CFG", Settings);
    // Each record but Bob's carries a problem. His 2 wins and 1 loss make 3 games, while Cy Odd's
    // 1 and 0 do not make 5. "ann lee" counts as Ann Lee again, since case does not tell names
    // apart, and Di Max stands at the very top of the range.
    dir.Write("VORNHIST.DAT", PlayerBytes("Ann Lee", 90) + PlayerBytes("Bob Stone", 90, 2, 1, 3, 0) +
                                  PlayerBytes("ann lee", 5) + PlayerBytes("Cy Odd", 40, 1, 0, 5, 2) +
                                  PlayerBytes("Di Max", INT32_MAX));
    // The first 200 bytes of a sound record: the length alone is wrong, and the report gives it.
    dir.Write("VORN1.DAT", RunningGame("Ann Lee", "Bob Stone", 1).substr(0, 200));
    // Both names can exist only where the file system tells case apart. The pair counts as one
    // problem, of slot 2, though each file is a sound game by itself.
    dir.Write("VORN2.DAT", RunningGame("Ann Lee", "Bob Stone", 1));
    dir.Write("vorn2.dat", RunningGame("Ann Lee", "Bob Stone", 2));
    // State 8 says that player 1 is moving. No process holds this game's lock, so the call that
    // set the state must have ended without finishing its turn.
    dir.Write("VORN3.DAT", RunningGame("Ann Lee", "Bob Stone", 8));
    dir.Write("VORN4.DAT", RunningGame("Ann Lee", "Ghost", 1));
    // State 9 says that player 2 is moving, here Ann Lee. By its bytes this game is as much in use
    // as game 3; what sets it apart is the lock taken on it further down.
    dir.Write("VORN5.DAT", RunningGame("Bob Stone", "Ann Lee", 9));
    dir.Write("VORN6.DAT", RunningGame("Ann Lee", "Gone Guy", 3));  // settled: Gone Guy may have left
    dir.Write("VORN8.DAT", RunningGame("Ann Lee", "Bob Stone", 12));
    // The literal is in two parts because a \x escape takes in every hexadecimal digit that
    // follows, and 1, 2, A and B are such digits. The letters A and B keep the text from being a
    // date.
    dir.Write("MAINT.DAT", "\x06" "12AB56");
    const std::string ended = std::to_string(EndedProcess());
    // The name is made of the file to be replaced, the host and the process number. Host and
    // process must both be true ones: the report rests on the process being of this machine and
    // ended. Slot 7 has no game file, so nothing else is said of it.
    const std::string left = ".VORN7.DAT." + ThisHost() + "." + ended + ".tmp";
    dir.Write(left, "a replace cut short");
    // A caller moving in game 5 now: no problem.
    const LockingProcess mover(dir.Path(), 105);
    // The tool must not start before the lock is held, or game 5 would look abandoned just as game
    // 3 does and be one problem more.
    ASSERT_TRUE(mover.Held());
    const auto before = dir.DataFiles();
    const SysopRun run = RunSysopProgram(dir.Path(), {"check"});
    EXPECT_EQ(run.Status, 1);
    // The whole text is compared, so the order counts too: the history file, the games by slot,
    // MAINT.DAT, then the temporary file. Records 1 and 3 make one problem together, which gives
    // 10. Games 5 and 6 give no line. Problems are the command's result and go to standard output,
    // with status 1.
    EXPECT_EQ(run.Out,
              TextOfLines({
                  "VORNHIST.DAT: record 4, Cy Odd: 1 win, 0 losses, 5 games played, 2 forfeits: games played are not "
                  "wins and losses together, which no game gives: the tables show them as they stand; remove-player "
                  "'Cy Odd' --record 4 starts him afresh",
                  "VORNHIST.DAT: record 5, Di Max: 2147483647 points, the end of their range, where a sum beyond it "
                  "was stopped: set-points 'Di Max' POINTS --record 5",
                  "VORNHIST.DAT: records 1 and 3 are both Ann Lee: his calls use record 1, his games' results go to "
                  "record 3: put the points on one with set-points --record, then remove the others with "
                  "remove-player --record",
                  "VORN1.DAT: damaged: shorter than a game record (200 bytes): 'game 1' shows what can be read; "
                  "'remove-game 1 --refund P1,P2' removes it",
                  "VORN2.DAT: two files whose names differ only in letter case (VORN2.DAT, vorn2.dat): keep the one "
                  "that holds the data and remove the others",
                  "VORN3.DAT: left in use by a call that ended in the middle of a turn (Ann Lee, player 1, was "
                  "moving): unstick 3",
                  "VORN4.DAT: Ghost (player 2) has no record in VORNHIST.DAT: a result pays only Ann Lee: let it be "
                  "played out, or remove-game 4",
                  "VORN8.DAT: damaged: not a sound game record: a state of 12, not 1 to 9: 'game 8' shows what can "
                  "be read; 'remove-game 8 --refund P1,P2' removes it",
                  "MAINT.DAT: holds no date of the form YYMMDD, so no daily maintenance runs: delete it (the next "
                  "run makes it anew and ages nothing that day)",
                  left + ": a temporary file left by process " + ended +
                      " of this machine, which has ended: delete it (the next door to start does so too)",
                  "10 problems",
              }, "\n"));
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(dir.DataFiles(), before);
}

// Files that are not what their names promise, one a case.
TEST(SysopCheck, FilesTheDoorCannotUse) {
    // Each case spoils one thing in a directory that is sound otherwise, so that exactly one
    // problem must come out.
    struct Case {
        const char* What;
        // Some of these use bare file names, which reach the right files only while the scratch
        // directory is the working directory.
        std::function<void(const ScratchDirectory&)> Spoil;
        // The full line expected, or empty where only a part of it is looked for.
        std::string Line;
    } cases[] = {
        {"no VORN.CFG", [](const ScratchDirectory&) { std::remove("VORN.CFG"); },
         "VORN.CFG: missing, so every setting counts as 0 (no starting points, no wager): write its eight lines: idle "
         "days, starting points, highest wager, five board colours"},
        {"a setting that is no number",
         [](const ScratchDirectory& d) { d.Write("VORN.CFG", "14\r\nlots\r\n100\r\n12\r\n7\r\n14\r\n1\r\n7\r\n"); },
         "VORN.CFG: line 2 (the starting points) is no number, so it counts as 0: write a whole number there"},
        {"a colour out of range",
         [](const ScratchDirectory& d) { d.Write("VORN.CFG", "14\r\n100\r\n100\r\n16\r\n7\r\n14\r\n1\r\n7\r\n"); },
         "VORN.CFG: line 4 (player 1's foreground colour) is 16, not a colour of 0 to 15: write a colour of 0 to 15"},
        {"no colours", [](const ScratchDirectory& d) { d.Write("VORN.CFG", "14\r\n100\r\n100\r\n"); },
         "VORN.CFG: only 3 lines, so the board colours of lines 4 to 8 count as 0 (black): add them: player 1's "
         "foreground and background, player 2's, the board's background"},
        {"a history file that is a directory", [](const ScratchDirectory&) {
             // The file goes first, or the directory would stand beside it as a second name
             // differing only in case. The directory's own spelling shows that the tool finds
             // names in any case, yet reports them in capitals.
             std::remove("VORNHIST.DAT");
             mkdir("VornHist.Dat", 0755);
         },
         "VORNHIST.DAT: a directory, not a file: move it out of the data directory"},
        {"a lock file that is a directory", [](const ScratchDirectory&) { mkdir("VORN.LCK", 0755); },
         "VORN.LCK: a directory, not a file: remove it (the next door makes it anew)"},
        {"a table that is a directory", [](const ScratchDirectory&) { mkdir("Stats.Asc", 0755); },
         "STATS.ASC: a directory, not a file: move it out of the data directory"},
        {"the last maintenance dated after today", [](const ScratchDirectory& d) {
             // Three days ahead is a later date by local time even if midnight or a change of the
             // clocks falls between this line and the tool's run.
             const time_t later = time(nullptr) + 3 * 86400;
             tm t{};
             localtime_r(&later, &t);
             // In a tm the years count from 1900 and the months from 0: December 2026 is held as
             // 126 and 11.
             d.Write("MAINT.DAT", MaintDat(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday));
         },
         ""},
    };
    for (const Case& c : cases) {
        // A new directory for each case, so that what one case spoils does not add to the problems
        // of the next.
        ScratchDirectory dir;
        LayOutSound(dir);
        // This has to follow the layout, which would otherwise write the sound files over the
        // spoiled ones.
        c.Spoil(dir);
        const SysopRun run = RunSysopProgram(dir.Path(), {"check"});
        EXPECT_EQ(run.Status, 1) << c.What;
        if (!c.Line.empty()) {
            // Comparing all of the output also shows that one cause is not reported twice, as a
            // missing VORN.CFG could be once for each setting.
            EXPECT_EQ(run.Out, c.Line + "\n1 problem\n") << c.What;
        } else {
            EXPECT_NE(run.Out.find("a later day than today's"), std::string::npos) << c.What << ": " << run.Out;
            EXPECT_TRUE(run.Out.ends_with("\n1 problem\n")) << c.What;
        }
    }
}

// Bob Stone's game with a player whose name holds a CP437 letter and an escape, in use,
// doubled and noted; an open game; a damaged one.
void LayOutGames(const ScratchDirectory& dir) {
    const std::string cafe = "Caf\x82 \x1bOle";
    dir.Write("VORN.CFG", Settings);
    // The points fall from record to record, so sorting by points leaves the order of the file.
    // Sorting by wins is what moves a record: Bob's 2 wins bring him from second place to first.
    dir.Write("VORNHIST.DAT", PlayerBytes("Ann Lee", 90) + PlayerBytes("Bob Stone", 80, 2, 1, 3, 1) +
                                  PlayerBytes(cafe, 5, 1, 2, 3, 0));
    dir.Write("VORN1.DAT", RunningGame("Ann Lee", "Bob Stone", 1));
    TestGame inUse;
    inUse.Player1 = "Bob Stone";
    inUse.Player2 = cafe;
    // Player 2 is moving by the state, though no process holds the game's lock. The tables go by
    // the state and say "in use".
    inUse.State = 9;
    inUse.IdleDays = 3;
    // The stake at the start is worked out from the wager and the cube: 40 at a cube of 4 began as
    // 10.
    inUse.Wager = 40;
    inUse.CubeValue = 4;
    inUse.CubeOwner = 1;
    inUse.DoublePending = 1;
    // The bell character must not reach the screen, so "game" shows "hi there". The export writes
    // it as an escape and keeps the empty third line.
    inUse.Note = {"hi \x07there", "second line", ""};
    // The kept roll of 3 and 4 is read from this text, not from the last roll, which is set to
    // other dice below so that the two cannot be mixed up.
    inUse.MoveText[0] = "Dice 3 4";
    inUse.MoveCount = 37;
    inUse.LastRoll = "52";
    // Emptied first, so that no checkers of TestGame's own board add to the ones placed next.
    inUse.Board = {};
    // On the points a positive count is player 1's and a negative one player 2's. Index 25 is
    // player 1's bar and index 0 player 2's, both counted positive. Borne off is what is missing
    // from 15: player 1 has 1 + 3 + 1 = 5 left, so 10 are off; player 2 has 2 + 2 + 10 = 14, so 1
    // is off.
    inUse.Board[25] = 1, inUse.Board[20] = 3, inUse.Board[5] = 1, inUse.Board[0] = 2, inUse.Board[3] = -2,
    inUse.Board[22] = -10;
    dir.Write("VORN2.DAT", GameBytes(inUse));
    // An open game: state 5, with the placeholder in the second player's name and a wager of 5. It
    // has nobody to act, which the table shows as a dash.
    dir.Write("VORN3.DAT", RunningGame("Ann Lee", "<*- OPEN -*>", 5, 5));
    // States run from 1 to 9, so 12 makes the record damaged although its length is right and both
    // names can be read.
    dir.Write("VORN4.DAT", RunningGame("Bob Stone", "Ann Lee", 12));
}

TEST(SysopShow, TheGamesOneALine) {
    ScratchDirectory dir;
    LayOutGames(dir);
    const SysopRun run = RunSysopProgram(dir.Path(), {"games"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, TextOfLines({
                           "Slot  State                    Player 1   Player 2      Wager  Cube  To act    Idle days",
                           "   1  player 1 to move         Ann Lee    Bob Stone        10     1  Ann Lee           0",
                           "   2  in use: player 2 moving  Bob Stone  Caf\u00e9 Ole         40     4  Caf\u00e9 Ole "
                           "         3",
                           "   3  open                     Ann Lee    <*- OPEN -*>      5     1  -                 0",
                           "   4  damaged: not a sound game record: a state of 12, not 1 to 9",
                       }, "\n"));
    EXPECT_EQ(run.Err, "");
}

TEST(SysopShow, AGameInFullWithItsBoard) {
    ScratchDirectory dir;
    LayOutGames(dir);
    const auto before = dir.DataFiles();
    const SysopRun run = RunSysopProgram(dir.Path(), {"game", "2"});
    EXPECT_EQ(run.Status, 0);
    // The board is drawn from the indexes set in the layout: 20 and 22 appear in the upper row as
    // X3 and O10, 5 and 3 in the lower one as X1 and O2. The bars and the checkers borne off are
    // given in the two lines under it.
    EXPECT_EQ(run.Out, TextOfLines({
                           "Game 2 (VORN2.DAT)",
                           "Player 1:      Bob Stone",
                           "Player 2:      Caf\u00e9 Ole",
                           "State:         in use: player 2 moving",
                           "To act:        Caf\u00e9 Ole",
                           "Idle days:     3",
                           "Cube:          4, held by player 1 (Bob Stone); the double waits for player 1's answer",
                           "Wager:         40 (the stake at the start: 10)",
                           "Moves made:    37",
                           "Last roll:     \"52\"",
                           "Move texts:    \"Dice 3 4\", \" \", \" \", \" \"",
                           "Kept roll:     3 and 4",
                           "Note:          hi there",
                           "               second line",
                           "",
                           "   13  14  15  16  17  18  |  19  20  21  22  23  24",
                           "    .   .   .   .   .   .  |   .  X3   . O10   .   .",
                           " --------------------------+------------------------",
                           "    .   .   .   .   .   .  |   .  X1   .  O2   .   .",
                           "   12  11  10   9   8   7  |   6   5   4   3   2   1",
                           " X: Bob Stone (player 1), 1 on the bar, 10 borne off",
                           " O: Caf\u00e9 Ole (player 2), 2 on the bar, 1 borne off",
                           "",
                       }, "\n"));
    // The escape in player 2's name would be obeyed by a terminal if it were passed on. Without
    // --color there must be none in the output at all.
    EXPECT_EQ(run.Out.find('\x1b'), std::string::npos);
    // The checkers in the board colours of VORN.CFG's defaults: player 1 bright red on grey,
    // player 2 yellow on blue.
    const SysopRun colored = RunSysopProgram(dir.Path(), {"--color", "game", "2"});
    EXPECT_EQ(colored.Status, 0);
    // A bright PC colour is 8 plus a basic one, and becomes the terminal's basic colour with 1 for
    // bright: 14, yellow, turns into 33 and 1. Each cell starts from a reset and ends with one, so
    // no colour runs on into the next cell.
    EXPECT_NE(colored.Out.find("\x1b[0;31;47;1m  X3\x1b[0m"), std::string::npos) << colored.Out;
    EXPECT_NE(colored.Out.find("\x1b[0;33;44;1m O10\x1b[0m"), std::string::npos) << colored.Out;
    EXPECT_EQ(dir.DataFiles(), before);
}

TEST(SysopShow, WhatCanBeReadOfADamagedGameAndAFreeSlot) {
    ScratchDirectory dir;
    LayOutGames(dir);
    // 80 bytes reach past the names, the state and the idle days but not to the cube, so the
    // listing has to stop after the idle days.
    dir.Write("VORN5.DAT", RunningGame("Ann Lee", "Bob Stone", 1).substr(0, 80));
    const SysopRun damaged = RunSysopProgram(dir.Path(), {"game", "5"});
    // Showing a damaged game is a success, as its damage is what was asked for. A free slot
    // further down has nothing to show, and that is status 1 with the reason on standard error.
    EXPECT_EQ(damaged.Status, 0);
    EXPECT_EQ(damaged.Out, TextOfLines({
                               "Game 5 (VORN5.DAT): damaged: shorter than a game record (80 bytes)",
                               "what can be read of its 80 bytes:",
                               "Player 1:      Ann Lee",
                               "Player 2:      Bob Stone",
                               "State:         player 1 to move",
                               "To act:        Ann Lee",
                               "Idle days:     0",
                           }, "\n"));
    const SysopRun free = RunSysopProgram(dir.Path(), {"game", "6"});
    EXPECT_EQ(free.Status, 1);
    EXPECT_EQ(free.Out, "");
    EXPECT_EQ(free.Err, "game 6: the slot is free\n");
}

TEST(SysopShow, PlayersSortedAndOnePlayerWithHisGames) {
    ScratchDirectory dir;
    LayOutGames(dir);
    const SysopRun byPoints = RunSysopProgram(dir.Path(), {"players", "--sort", "points"});
    EXPECT_EQ(byPoints.Status, 0);
    EXPECT_EQ(byPoints.Out, TextOfLines({
                                "Record  Name       Points  Wins  Losses  Games  Forfeits",
                                "     1  Ann Lee        90     0       0      0         0",
                                "     2  Bob Stone      80     2       1      3         1",
                                "     3  Caf\u00e9 Ole        5     1       2      3         0",
                            }, "\n"));
    // The option's value joined by an equals sign, where the run before gave it as an argument of
    // its own.
    const SysopRun byWins = RunSysopProgram(dir.Path(), {"players", "--sort=wins"});
    // The heading is skipped by starting after the first line break. The 8 characters are the
    // record column, 6 wide, and the two spaces after it.
    EXPECT_EQ(byWins.Out.substr(byWins.Out.find('\n') + 1, 8), "     2  ");  // Bob's 2 wins first
    // Typed in UTF-8, in any case the door's rule for names allows: it changes the case of
    // the letters A to Z only.
    const SysopRun player = RunSysopProgram(dir.Path(), {"player", "CAF\u00c9 OLE"});
    EXPECT_EQ(player.Status, 1);
    EXPECT_EQ(player.Err, "no player is called CAF\u00c9 OLE\n");
    // This finds the record although the stored name has an escape before "Ole" and the argument
    // has none: a name can be typed as the tables show it.
    const SysopRun cafe = RunSysopProgram(dir.Path(), {"player", "caf\u00e9 ole"});
    EXPECT_EQ(cafe.Status, 0) << cafe.Err;
    EXPECT_EQ(cafe.Out, TextOfLines({
                            "Record 3: Caf\u00e9 Ole",
                            "Points:        5",
                            "Wins:          1",
                            "Losses:        2",
                            "Games played:  3",
                            "Forfeits:      0",
                            "Games:",
                            "   2  player 2 against Bob Stone: in use: player 2 moving",
                        }, "\n"));
    const SysopRun ann = RunSysopProgram(dir.Path(), {"player", "ann lee"});
    // Only the part from "Games:" on is compared, as the lines above it are covered by the player
    // before. Game 4 is listed for her too: its names can be read in spite of the damage.
    EXPECT_EQ(ann.Out.substr(ann.Out.find("Games:")), TextOfLines({
                                                          "Games:",
                                                          "   1  player 1 against Bob Stone: player 1 to move",
                                                          "   3  player 1 against nobody yet: open",
                                                          "   4  player 2 against Bob Stone: damaged: not a sound game "
                                                          "record: a state of 12, not 1 to 9",
                                                      }, "\n"));
}

TEST(SysopExport, EveryFieldOfEveryRecordAsJson) {
    ScratchDirectory dir;
    LayOutGames(dir);
    // Two of the games are taken away, which leaves one sound and one damaged game to spell out
    // below.
    std::remove("VORN1.DAT");
    std::remove("VORN3.DAT");
    const SysopRun run = RunSysopProgram(dir.Path(), {"export"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out,
              "{\"players\": [\n"
              "{\"record\": 1, \"name\": \"Ann Lee\", \"points\": 90, \"wins\": 0, \"losses\": 0, "
              "\"games_played\": 0, \"forfeits\": 0},\n"
              "{\"record\": 2, \"name\": \"Bob Stone\", \"points\": 80, \"wins\": 2, \"losses\": 1, "
              "\"games_played\": 3, \"forfeits\": 1},\n"
              "{\"record\": 3, \"name\": \"Caf\u00e9 \\u001bOle\", \"points\": 5, \"wins\": 1, \"losses\": 2, "
              "\"games_played\": 3, \"forfeits\": 0}],\n"
              "\"games\": [\n"
              "{\"slot\": 2, \"damaged\": null, \"state\": 9, \"state_text\": \"in use: player 2 moving\", "
              "\"player1\": \"Bob Stone\", \"player2\": \"Caf\u00e9 \\u001bOle\", \"to_act\": 2, \"idle_days\": 3, "
              "\"double_pending\": true, \"cube_value\": 4, \"cube_owner\": 1, \"wager\": 40, \"stake_at_start\": 10, "
              "\"move_count\": 37, \"last_roll\": \"52\", \"move_texts\": [\"Dice 3 4\", \" \", \" \", \" \"], "
              "\"notes\": [\"hi \\u0007there\", \"second line\", \"\"], "
              "\"board\": [2, 0, 0, -2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, -10, 0, 0, 1], "
              "\"bar\": [1, 2], \"borne_off\": [10, 1], \"turn_in_progress\": false},\n"
              "{\"slot\": 4, \"damaged\": \"not a sound game record: a state of 12, not 1 to 9\"}]}\n");
    EXPECT_EQ(run.Err, "");
}

TEST(SysopUse, AWrongCommandLineIsTwoAndTheUsage) {
    ScratchDirectory dir;
    LayOutSound(dir);
    struct Case {
        std::vector<std::string> Arguments;
        // All of standard error: what is wrong, then the usage of the command given, or the
        // general usage where no known command was given.
        std::string Err;
    } cases[] = {
        {{}, "tavorell-sysop: no command given\nusage: tavorell-sysop [-d DIR] [--color] COMMAND [ARGS]\n"},
        {{"mend"}, "tavorell-sysop: no command mend\nusage: tavorell-sysop [-d DIR] [--color] COMMAND [ARGS]\n"},
        {{"game"}, "tavorell-sysop: too few arguments\nusage: tavorell-sysop [-d DIR] game N [--color]\n"},
        {{"game", "26"},
         "tavorell-sysop: the game is a slot number from 1 to 25\nusage: tavorell-sysop [-d DIR] game N [--color]\n"},
        {{"unstick", "1x"},
         "tavorell-sysop: the game is a slot number from 1 to 25\nusage: tavorell-sysop [-d DIR] unstick N\n"},
        {{"check", "now"}, "tavorell-sysop: too many arguments\nusage: tavorell-sysop [-d DIR] check\n"},
        {{"players", "--sort", "age"},
         "tavorell-sysop: --sort takes points, name or wins\nusage: tavorell-sysop [-d DIR] players [--sort "
         "points|name|wins]\n"},
        {{"games", "--sort", "name"},
         "tavorell-sysop: --sort is no option of games\nusage: tavorell-sysop [-d DIR] games\n"},
        {{"games", "--fast"}, "tavorell-sysop: unknown option --fast\nusage: tavorell-sysop [-d DIR] games\n"},
        {{"remove-game", "1", "--refund", "5"},
         "tavorell-sysop: --refund takes two amounts of points, P1,P2 (0,0 for none)\nusage: tavorell-sysop [-d DIR] "
         "remove-game N [--refund P1,P2]\n"},
        {{"set-points", "Ann Lee", "lots"},
         "tavorell-sysop: POINTS is a whole number from -2147483648 to 2147483647\nusage: tavorell-sysop [-d DIR] "
         "set-points NAME POINTS [--record N]\n"},
        {{"set-points", "Ann \xe9", "5"},
         "tavorell-sysop: the name is not UTF-8 text\nusage: tavorell-sysop [-d DIR] set-points NAME POINTS [--record "
         "N]\n"},
        {{"rename-player", "Ann Lee", "\u20ac Man"},
         "tavorell-sysop: the name holds \u20ac, which the files' character set (code page 437) has not\nusage: "
         "tavorell-sysop [-d DIR] rename-player OLD NEW\n"},
        {{"rename-player", "Ann Lee", std::string(36, 'a')},
         "tavorell-sysop: NEW is a name of 1 to 35 characters\nusage: tavorell-sysop [-d DIR] rename-player OLD NEW\n"},
        {{"-d", "/nonexistent", "check"},
         "tavorell-sysop: cannot use /nonexistent: No such file or directory\nusage: tavorell-sysop [-d DIR] check\n"},
    };
    const auto before = dir.DataFiles();
    // Limits are tried one step beyond their end: slot 26 where 25 is the last, and a name of 36
    // characters where 35 are allowed.
    for (const Case& c : cases) {
        const SysopRun run = RunSysopProgram(dir.Path(), c.Arguments);
        // A case without arguments has no first element to name it by.
        const std::string what = c.Arguments.empty() ? "nothing" : c.Arguments[0];
        // Status 2 is kept for wrong use, so a script can tell it from status 1, which means a
        // problem found or a command that could not be carried out.
        EXPECT_EQ(run.Status, 2) << what;
        EXPECT_EQ(run.Out, "") << what;
        EXPECT_EQ(run.Err, c.Err) << what;
    }
    // Several of the cases name commands that change files. They have to be refused before any
    // file is touched.
    EXPECT_EQ(dir.DataFiles(), before);
    // Help asked for is no wrong use: it goes to standard output with status 0, even though the
    // slot number that unstick needs is not given.
    const SysopRun help = RunSysopProgram(dir.Path(), {"unstick", "--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_TRUE(help.Out.starts_with("usage: tavorell-sysop [-d DIR] unstick N\n\nGives game N")) << help.Out;
    const SysopRun all = RunSysopProgram(dir.Path(), {"--help"});
    EXPECT_EQ(all.Status, 0);
    EXPECT_NE(all.Out.find("  remove-game N [--refund P1,P2]\n"), std::string::npos);
}

// Another node that keeps the lock past the ten seconds of the wait, as one stopped in
// the middle of a change: a change is not made, a read goes on without the lock, and
// both end with status 1 and the holder named. The clocks run ten times as fast.
TEST(SysopLock, ALockKeptByAnotherNodeEndsWithItsHolderAndStatusOne) {
    ScratchDirectory dir;
    LayOutSound(dir);
    const LockingProcess node(dir.Path(), 0);
    // If the lock were not held before the first run, set-points would succeed and really change
    // the points.
    ASSERT_TRUE(node.Held());
    const std::string library = FaketimeLibrary();
    SysopStart start;
    // Without the library the environment stays as it is and each of the three runs waits its ten
    // seconds in full; the results are the same. The quickened clock starts from the present time,
    // so the maintenance date of the layout is still today's and gives check no second problem.
    if (!library.empty()) start.Environment = FaketimeEnvironment(library, time(nullptr), 10);
    const auto before = dir.DataFiles();
    // The beginning is common to the messages and the log entry; what follows it tells whether a
    // change was given up or a read went on.
    const std::string held = "VORN.LCK: held by process " + std::to_string(node.Pid()) + " for more than 10 seconds; ";

    const SysopRun change = RunSysopProgram(dir.Path(), {"set-points", "Ann Lee", "5"}, start);
    EXPECT_EQ(change.Status, 1);
    EXPECT_EQ(change.Out, "");
    EXPECT_EQ(change.Err, held + "nothing was changed\nthe data files are busy: try again later\n");
    EXPECT_EQ(dir.DataFiles(), before);

    // The list is complete, but it was read while another node could have been changing the files,
    // and status 1 says so to a script.
    const SysopRun read = RunSysopProgram(dir.Path(), {"players"}, start);
    EXPECT_EQ(read.Status, 1);
    EXPECT_EQ(read.Err, held + "read without it\n");
    EXPECT_NE(read.Out.find("Bob Stone"), std::string::npos);

    // For check the stuck lock is itself a finding, so it comes on standard output and is counted,
    // with advice on how to end it.
    const SysopRun check = RunSysopProgram(dir.Path(), {"check"}, start);
    EXPECT_EQ(check.Status, 1);
    EXPECT_EQ(check.Out, "VORN.LCK: held by process " + std::to_string(node.Pid()) +
                             " for more than 10 seconds: a node is stuck in the middle of a change: end that process "
                             "(its lock goes with it)\n1 problem\n");
    const std::string log = dir.Read("VORNERR.LOG");
    // The entry opens with a date and time that differ from run to run, so the search starts at
    // the name of the program.
    EXPECT_NE(log.find(" sysop: " + held + "nothing was changed\n"), std::string::npos) << log;
}

// A user who may not write the data directory cannot make the lock file: no door of his
// could make a change, and check says so; it reads all the same.
TEST(SysopCheck, ALockFileThatCannotBeMade) {
    // Only root can start the tool under another user's number. Root itself would not do for the
    // test, since permissions do not stop it from making the file.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run the tool as another user";
    ScratchDirectory dir;
    LayOutSound(dir);
    // Others may enter and list the directory but not make a file in it, which is the one thing
    // that must fail here.
    chmod(dir.Path().c_str(), 0755);
    SysopStart other;
    other.RunAs = 4242;
    const SysopRun run = RunSysopProgram(dir.Path(), {"check"}, other);
    EXPECT_EQ(run.Status, 1);
    // A missing lock file alone is no problem, as the sound directory above has none either. It
    // becomes one when it cannot be made.
    EXPECT_EQ(run.Out, "VORN.LCK: missing, and the data directory does not let it be made: no change can be made: "
                       "make it, an empty file that every node's user may write\n1 problem\n");
    // The reason the system gave goes to standard error, apart from the finding, and the sound
    // files were still read: no other problem is counted.
    EXPECT_EQ(run.Err, "VORN.LCK cannot be used (Permission denied): read without the lock\n");
}

}  // namespace

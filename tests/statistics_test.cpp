// The statistics table and the Hall of Fame: the rows on the caller's screen and the four
// files written for the BBS, compared byte for byte, from history files of every shape.
#include "records/statistics.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "door/session.h"
#include "door/text.h"
#include "platform/filefaults.h"
#include "support/call.h"
#include "support/records.h"
#include "support/screens.h"

namespace {

// These tests build history files from player records, run the two table displays on them, and
// compare the local screen, the bytes sent to the caller and the four table files with text
// assembled here on its own. The row builders feed both the screen checks and the file builders,
// so one expected list of players serves a table in each of its forms. In the fixture tests the
// history is in place or still to be made when the session starts, and the start's own output is
// thrown away before a table is shown. The last test goes through a whole call instead, from the
// menu to the exit.
const std::string E = "\x1b";
const std::string StatsTitle = "Tavorell Player Statistics";
const std::string StandingsTitle = "Tavorell Player Standings";
const std::string StatsHeading =
    " [NAME]                         [WINS] [LOSSES] [GAMES] [FORFEIT]  [AVERAGE]";
const std::string StandingsHeading = "  [NAME]                              [POINTS] ";
// Character 0xCD is the double horizontal line of code page 437. The two rules differ by one
// character, 75 here and 74 below, and the comparisons are exact, so one cannot stand in for the
// other.
const std::string StatsRule(75, '\xCD');
const std::string StandingsRule(74, '\xCD');

// Texts placed at 1-based columns of one line, blanks between: the table's columns as the
// layout gives them.
std::string Columns(std::initializer_list<std::pair<size_t, std::string>> parts) {
    std::string line;
    for (const auto& [column, text] : parts) {
        // Pads only when the line is still too short. A text that has run past the next column is
        // not cut: the next one follows it directly, and later ones return to their own columns if
        // there is room.
        if (line.size() < column - 1) line.resize(column - 1, ' ');
        line += text;
    }
    return line;
}

// A statistics row: name in column 2, wins 34, losses 42, games 51, forfeits 60, average 70.
std::string StatsRow(const std::string& name, int wins, int losses, int games, int forfeits,
                     const std::string& average) {
    // For "Ann Lee" with 3 wins the line is a blank, the name in columns 2 to 8, blanks up to
    // column 33, then the 3. Nothing is padded after the average, so callers pad to 80 for a
    // screen row.
    return Columns({{2, name},
                    {34, std::to_string(wins)},
                    {42, std::to_string(losses)},
                    {51, std::to_string(games)},
                    {60, std::to_string(forfeits)},
                    {70, average}});
}
// A standings row: name in column 4, points in column 40.
std::string StandingsRow(const std::string& name, int32_t points) {
    return Columns({{4, name}, {40, std::to_string(points)}});
}

std::string AnsiFile(const std::string& title, const std::string& rule, const std::string& heading,
                     const std::vector<std::string>& players, bool noGames = false) {
    // The file sets each line with an absolute cursor move, rows 1, 2, 6 and 7 for the frame, and
    // holds no line breaks. The title is indented by a fixed 27 blanks, while the screen version
    // is centred.
    std::string s = E + "[2J" + E + "[1;1H" + E + "[0;33;40;1m" + std::string(27, ' ') + title + E + "[2;1H" + E +
                    "[0;31;40;1m" + rule + E + "[6;1H" + E + "[0;37;40m" + heading + E + "[7;1H" + E +
                    "[0;31;40;1m" + rule;
    // Players start at row 9, so the tenth stands on row 18. They are cyan here, although the same
    // rows are yellow on the caller's screen.
    for (size_t i = 0; i < players.size(); ++i)
        s += E + "[" + std::to_string(9 + i) + ";1H" + E + "[0;36;40m" + players[i];
    // The closing move goes to row 19, just below a full table of ten, however few players there
    // are. An empty history still gets it; only the statistics whose first-ranked player has no
    // finished game end without it.
    return noGames ? s : s + E + "[19;1H";
}

std::string PlainFile(const std::string& title, const std::string& rule, const std::string& heading,
                      const std::vector<std::string>& players) {
    // The plain file has no cursor moves, so the blank screen rows between the frame and the
    // players do not appear in it. Without players it is the four frame lines alone.
    std::string s = std::string(27, ' ') + title + "\r\n" + rule + "\r\n" + heading + "\r\n" + rule + "\r\n";
    for (const std::string& line : players) s += line + "\r\n";
    return s;
}

std::string Player(const std::string& name, int wins, int losses, int played, int32_t points = 100,
                   int forfeits = 0) {
    // Points come second in the record but are a defaulted argument of this helper, so that tests
    // about wins and losses can leave them out.
    return PlayerBytes(name, points, wins, losses, played, forfeits);
}

class Tables : public ::testing::Test {
protected:
    ScratchDirectory dir;
    // A fault that a test armed but did not use up would otherwise hit the next test. The
    // destructor's body runs before dir is destroyed, so the directory's cleanup does not meet the
    // fault either.
    ~Tables() override { ClearFileFaults(); }
    void Start() {
        StartDoorForTest(true, ColorAnsiDisplay);
        // Drops what the start of the session sent, so that a later TakeSent returns the table's
        // bytes alone.
        TakeSent();
    }
    void ExpectFiles(const std::string& what, const std::vector<std::string>& stats,
                     const std::vector<std::string>& standings, bool noGames) const {
        // Only STATS.ANS depends on noGames. Its plain twin just has no player lines, and the
        // standings list players whether or not they have finished a game.
        EXPECT_EQ(dir.Read("STATS.ANS"), AnsiFile(StatsTitle, StatsRule, StatsHeading, stats, noGames)) << what;
        EXPECT_EQ(dir.Read("STATS.ASC"), PlainFile(StatsTitle, StatsRule, StatsHeading, stats)) << what;
        EXPECT_EQ(dir.Read("RANKINGS.ANS"), AnsiFile(StandingsTitle, StandingsRule, StandingsHeading, standings))
            << what;
        EXPECT_EQ(dir.Read("RANKINGS.ASC"), PlainFile(StandingsTitle, StandingsRule, StandingsHeading, standings))
            << what;
    }
    // The player rows on the screen from row 9, and the row after them empty.
    static void ExpectRows(const std::string& what, const std::vector<std::string>& rows) {
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(RowText(HostScreen(), static_cast<int>(9 + i)), PadRight(rows[i], 80))
                << what << " row " << 9 + i;
        // The empty row catches a player too many: with ten expected rows it is row 19, where an
        // eleventh would appear.
        EXPECT_EQ(RowText(HostScreen(), static_cast<int>(9 + rows.size())), std::string(80, ' ')) << what;
    }
};

// The statistics rank by wins minus losses, not by the average shown: 7-2 gives 5 and stands above
// 10-6 with 4. The average is wins over games played, so 5 of 8 is 62.5 and shows as 63%. Ties
// keep the file's order in both tables.
TEST_F(Tables, RowsAndFilesFromHistoryFilesOfEveryShape) {
    std::string twelve, twelveStats, many;
    std::vector<std::string> twelveStatsRows, twelvePointsRows;
    // Written in rising order, 1 to 12, so that both tables must reverse the file to be right.
    for (int i = 1; i <= 12; ++i) twelve += Player("Player " + std::to_string(i), i, 0, i, i);
    // Player 12 down to Player 3 makes ten rows; Players 2 and 1 fall off the end.
    for (int i = 12; i >= 3; --i) {
        twelveStatsRows.push_back(StatsRow("Player " + std::to_string(i), i, 0, i, 0, "100%"));
        twelvePointsRows.push_back(StandingsRow("Player " + std::to_string(i), i));
    }
    // 300 players: the best in the file's last record, the second best beyond the 25th.
    for (int i = 0; i < 300; ++i) {
        // Index 30 is the 31st record and 299 the last, so a ranking that stopped reading early
        // would miss one or both.
        const bool best = i == 299, second = i == 30;
        // The filler players all have one win and one loss, a tie at 0, while their points equal
        // their index and so differ. One file thus tests ties in the statistics and a full sort in
        // the standings.
        many += Player("P" + std::to_string(i), best ? 50 : second ? 40 : 1, 1, 2, best ? 900 : second ? 800 : i);
    }
    std::vector<std::string> manyPoints{StandingsRow("P299", 900), StandingsRow("P30", 800)};
    // Fills the places after the two leaders with P298 down to P291, the highest points among the
    // rest.
    for (int i = 298; manyPoints.size() < 10; --i) manyPoints.push_back(StandingsRow("P" + std::to_string(i), i));
    std::vector<std::string> manyStats{StatsRow("P299", 50, 1, 2, 0, "2500%"), StatsRow("P30", 40, 1, 2, 0, "2000%")};
    // The tied players follow in file order, P0 to P7, which completes the ten.
    for (int i = 0; manyStats.size() < 10; ++i)
        if (i != 30) manyStats.push_back(StatsRow("P" + std::to_string(i), 1, 1, 2, 0, "50%"));
    // 35 characters from column 2 end at column 36, past the wins column at 34. The expected row
    // is written by hand because the overrun shifts the later columns by three, losses from 42 to
    // 45 for example, whereas Columns would put them back in place. In the standings the name ends
    // at column 38 and the points keep column 40.
    const std::string longName(35, 'W');
    struct Case {
        const char* What;
        std::string History;
        std::vector<std::string> Stats;      // rows of the statistics
        std::vector<std::string> Standings;  // rows of the standings
        bool NoGames;
    } cases[] = {
        {"an empty history file", "", {}, {}, false},
        {"equal keys keep the file's order",
         Player("Ann Lee", 3, 1, 4, 50) + Player("Bob Stone", 5, 3, 8, 70) + Player("Cy Young", 4, 0, 4, 50),
         {StatsRow("Cy Young", 4, 0, 4, 0, "100%"), StatsRow("Ann Lee", 3, 1, 4, 0, "75%"),
          StatsRow("Bob Stone", 5, 3, 8, 0, "63%")},
         {StandingsRow("Bob Stone", 70), StandingsRow("Ann Lee", 50), StandingsRow("Cy Young", 50)},
         false},
        {"7-2 above 10-6", Player("Dee Park", 10, 6, 16, 5) + Player("Eve Moss", 7, 2, 9, 5),
         {StatsRow("Eve Moss", 7, 2, 9, 0, "78%"), StatsRow("Dee Park", 10, 6, 16, 0, "63%")},
         {StandingsRow("Dee Park", 5), StandingsRow("Eve Moss", 5)},
         false},
        {"the first-ranked player has finished no game",
         Player("Al Nobody", 0, 0, 0, 10) + Player("Bo Even", 1, 1, 2, 30) + Player("Cy Even", 2, 2, 4, 20),
         {},
         {StandingsRow("Bo Even", 30), StandingsRow("Cy Even", 20), StandingsRow("Al Nobody", 10)},
         true},
        {"players without games below the first are shown", Player("Al Once", 1, 0, 1) + Player("Bo Never", 0, 0, 0),
         {StatsRow("Al Once", 1, 0, 1, 0, "100%"), StatsRow("Bo Never", 0, 0, 0, 0, "0%")},
         {StandingsRow("Al Once", 100), StandingsRow("Bo Never", 100)},
         false},
        {"12 players: the top 10", twelve, twelveStatsRows, twelvePointsRows, false},
        {"negative points", Player("Ann Lee", 0, 3, 3, -25, 2) + Player("Bob Stone", 3, 0, 3, 0),
         {StatsRow("Bob Stone", 3, 0, 3, 0, "100%"), StatsRow("Ann Lee", 0, 3, 3, 2, "0%")},
         {StandingsRow("Bob Stone", 0), StandingsRow("Ann Lee", -25)},
         false},
        {"averages rounded half away from zero",
         Player("Two Of Three", 2, 1, 3) + Player("One Of Eight", 1, 7, 8) + Player("Minus One", -1, 7, 8),
         {StatsRow("Two Of Three", 2, 1, 3, 0, "67%"), StatsRow("One Of Eight", 1, 7, 8, 0, "13%"),
          StatsRow("Minus One", -1, 7, 8, 0, "-13%")},
         {StandingsRow("Two Of Three", 100), StandingsRow("One Of Eight", 100), StandingsRow("Minus One", 100)},
         false},
        {"300 players, all ranked", many, manyStats, manyPoints, false},
        // The longest name fills its column and the widest average the line's 80 characters.
        {"a name longer than its column is not cut", Player(longName, 32767, 0, 1, INT32_MIN),
         {" " + longName + "32767   0        1        0         3276700%"},
         {"   " + longName + " -2147483648"},
         false},
        {"a piece of a record after the last is nobody", Player("Ann Lee", 1, 0, 1) + std::string(30, 'x'),
         {StatsRow("Ann Lee", 1, 0, 1, 0, "100%")},
         {StandingsRow("Ann Lee", 100)},
         false},
    };
    // The cases share one directory, so each also has to replace the four files left by the case
    // before it.
    for (const Case& c : cases) {
        dir.Write("VORNHIST.DAT", c.History);
        Start();
        ShowStatistics(true);
        if (c.NoGames) {
            // With no finished game for the first-ranked player, one centred notice takes the
            // place of all the rows, even if lower players have games: Al at 0-0 ties with Bo at
            // 1-1 and comes first in the file.
            EXPECT_EQ(RowText(HostScreen(), 9), PadRight(CenterText("No completed games yet.", 78), 80)) << c.What;
            EXPECT_EQ(AttrAt(HostScreen(), 30, 9), Attr(0, 11)) << c.What;
            EXPECT_EQ(RowText(HostScreen(), 10), std::string(80, ' ')) << c.What;
        } else {
            ExpectRows(c.What, c.Stats);
        }
        ShowStandings(true);
        ExpectRows(c.What, c.Standings);
        ExpectFiles(c.What, c.Stats, c.Standings, c.NoGames);
    }
}

TEST_F(Tables, TheScreenInItsColoursAndDisplayZeroSendsNothing) {
    const std::string row = StatsRow("Ann Lee", 1, 0, 1, 0, "100%");
    // The frame as the caller receives it: each line is placed by a cursor move and still ends in
    // a line break. The title, rules and notice are centred, the heading is sent as it stands.
    const std::string head = Goto(1, 1) + Yellow + CenterText(StatsTitle, 79) + "\r\n" + Goto(1, 2) +
                             LightRed + CenterText(StatsRule, 79) + "\r\n" + Goto(1, 6) + Yellow +
                             StatsHeading + "\r\n" + Goto(1, 7) + LightRed + CenterText(StatsRule, 79) + "\r\n";
    struct Case {
        const char* What;
        std::string History;
        std::string Rows;
    } cases[] = {
        {"a player", Player("Ann Lee", 1, 0, 1), Goto(1, 9) + Yellow + row + "\r\n"},
        {"no completed games", Player("Ann Lee", 0, 0, 0),
         Goto(1, 9) + LightCyan + CenterText("No completed games yet.", 78) + "\r\n"},
    };
    for (const Case& c : cases) {
        dir.Write("VORNHIST.DAT", c.History);
        Start();
        ShowStatistics(true);
        EXPECT_EQ(TakeSent(), Clear() + head + c.Rows) << c.What;
        // Removes one file of each table, so that finding both again below proves that a call
        // without display still writes.
        std::filesystem::remove("STATS.ANS");
        std::filesystem::remove("RANKINGS.ASC");
        // A copy, not a reference, so it keeps the screen as it was before the two silent calls.
        const LocalScreen before = HostScreen();
        ShowStatistics(false);
        ShowStandings(false);
        EXPECT_EQ(TakeSent(), "") << c.What;
        EXPECT_EQ(RowText(HostScreen(), 9), RowText(before, 9)) << c.What;
        EXPECT_EQ(RowText(HostScreen(), 1), RowText(before, 1)) << c.What;
        EXPECT_TRUE(dir.Has("STATS.ANS") && dir.Has("RANKINGS.ASC")) << c.What;
    }
}

// A missing history is a normal state and passes without a word, while one that is there but
// cannot be read is reported. In both situations the four files must keep their old contents.
TEST_F(Tables, WithoutAHistoryFileToReadTheOldTablesStay) {
    const std::vector<std::string> tables{"STATS.ANS", "STATS.ASC", "RANKINGS.ANS", "RANKINGS.ASC"};
    for (const std::string& name : tables) dir.Write(name, "the old " + name);
    const std::string damaged = "ERROR - VORNHIST.DAT DAMAGED - Inform SysOp!";
    struct Case {
        const char* What;
        void (*Make)(ScratchDirectory&);  // before each table
        std::string Shown;                // on row 3
    } cases[] = {
        {"no history file: the last player has left", [](ScratchDirectory&) {}, ""},
        {"a directory", [](ScratchDirectory&) { std::filesystem::create_directory("VORNHIST.DAT"); }, damaged},
        {"two names",
         [](ScratchDirectory& d) {
             // The names differ only in letter case, so the history is ambiguous. Each file holds
             // a different player, and picking either one would show up as a rewritten table.
             d.Write("VORNHIST.DAT", Player("Ann Lee", 1, 0, 1));
             d.Write("VornHist.Dat", Player("Bob Stone", 1, 0, 1));
         },
         damaged},
        {"a read error",
         [](ScratchDirectory& d) {
             d.Write("VORNHIST.DAT", Player("Ann Lee", 1, 0, 1));
             // The fault is met by one read only, which is why the case arms it again for the
             // second table.
             FailFileStep(FileStep::Read, EIO);
         },
         damaged},
    };
    for (const Case& c : cases) {
        // remove_all, because the case before may have left a directory under this name. The log
        // goes too, since its lines are counted for each case.
        std::filesystem::remove_all("VORNHIST.DAT");
        std::filesystem::remove("VornHist.Dat");
        std::filesystem::remove("VORNERR.LOG");
        Start();
        // Comes after Start, so that nothing the start reads can use up the armed read fault.
        c.Make(dir);
        ShowStatistics(true);
        if (c.Shown.empty()) {
            // Not even a clear screen is sent, so the caller's screen stays as it was.
            EXPECT_EQ(TakeSent(), "") << c.What;  // nothing shown
        } else {
            EXPECT_EQ(Cells(HostScreen(), 15, 3, c.Shown.size()), c.Shown) << c.What;
            // Blinking light red on black, attribute 0x80 | 12 = 0x8C.
            EXPECT_EQ(AttrAt(HostScreen(), 15, 3), Attr(0, 12, 1)) << c.What;
        }
        // The files are made anew and the fault armed again; creating a directory that already
        // exists is no error.
        c.Make(dir);
        ShowStandings(false);
        for (const std::string& name : tables) EXPECT_EQ(dir.Read(name), "the old " + name) << c.What;
        const std::string log = dir.Read("VORNERR.LOG");
        // One line for each table, so two in all. The second comes from a call without display,
        // which shows that the log does not depend on the screen.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), c.Shown.empty() ? 0 : 2) << c.What << log;
        if (!c.Shown.empty()) {
            EXPECT_NE(log.find("VORNHIST.DAT: "), std::string::npos) << log;
        }
    }
}

TEST_F(Tables, ATableFileIsReplacedWholeOrKeptWhole) {
    dir.Write("VORNHIST.DAT", Player("Ann Lee", 1, 0, 1));
    dir.Write("Stats.Ans", "the old table");  // the operator's own letter case
    dir.Write("STATS.ASC", "the old table");
    // A directory under a table's name can be neither replaced nor written as a file.
    std::filesystem::create_directory("RANKINGS.ANS");
    Start();
    // The 1 lets one rename pass, that of Stats.Ans, and fails the next, that of STATS.ASC.
    // RANKINGS.ASC is renamed after that and succeeds again.
    FailFileStep(FileStep::Rename, EROFS, 1);  // the statistics' plain file
    ShowStatistics(false);
    ShowStandings(false);
    // The new table goes into the existing file under the operator's spelling, and no second file
    // in capitals may appear beside it.
    EXPECT_EQ(dir.Read("Stats.Ans"),
              AnsiFile(StatsTitle, StatsRule, StatsHeading, {StatsRow("Ann Lee", 1, 0, 1, 0, "100%")}));
    EXPECT_FALSE(dir.Has("STATS.ANS"));
    EXPECT_EQ(dir.Read("STATS.ASC"), "the old table");
    EXPECT_TRUE(std::filesystem::is_directory("RANKINGS.ANS"));
    // A failed first file of a pair does not stop the second one from being written.
    EXPECT_EQ(dir.Read("RANKINGS.ASC"),
              PlainFile(StandingsTitle, StandingsRule, StandingsHeading, {StandingsRow("Ann Lee", 100)}));
    // A new table is first written under a name starting with a dot and then renamed. The failed
    // rename must not leave that file behind. The iterator itself skips "." and "..", so they
    // cannot trip the check.
    for (const auto& entry : std::filesystem::directory_iterator("."))
        EXPECT_NE(entry.path().filename().string()[0], '.') << "a temporary file left: " << entry.path();
    const std::string log = dir.Read("VORNERR.LOG");
    // The reason is the system's own text for EROFS, the error given to the failed rename.
    EXPECT_NE(log.find("STATS.ASC: the table could not be written: Read-only file system"), std::string::npos) << log;
    EXPECT_NE(log.find("RANKINGS.ANS: a directory, not a file"), std::string::npos) << log;
}

// Ann, the caller, has no points and no game: she sees both tables with herself in them,
// and leaves the history file before the exit writes them without her.
TEST(TablesCall, TheMenuShowsBothAndTheExitWritesThemWithoutTheRetiredCaller) {
    // The files must be in place before RunCall, which goes from the start of the call to its end
    // in one go.
    ScratchDirectory dir;
    const std::string bob = Player("Bob Stone", 1, 0, 1, 500);
    dir.Write("DOOR.SYS", DoorSys("COM1:", "ANN LEE", 60));
    dir.Write("MAINT.DAT", MaintainedForCalls());
    dir.Write("VORNHIST.DAT", bob + Player("Ann Lee", 0, 0, 0, 0));
    // Each "#" takes a snapshot while a table waits for RETURN, and the "\r" after it leads back
    // to the menu. The two choices are typed in different letter case.
    CallResult call = RunCall({"-S"}, MenuSession({"s", "#", "\r", "H", "#", "\r"}));
    ASSERT_TRUE(call.Ended);
    // Stops the test here if a snapshot is missing, as the two are indexed below.
    ASSERT_EQ(call.Snapshots.size(), 2u);
    const LocalScreen& stats = call.Snapshots[0];
    EXPECT_EQ(RowText(stats, 1), PadRight(CenterText(StatsTitle, 79), 80));
    EXPECT_EQ(AttrAt(stats, 30, 1), Attr(0, 14));
    EXPECT_EQ(AttrAt(stats, 2, 2), Attr(0, 12));
    EXPECT_EQ(RowText(stats, 6), PadRight(StatsHeading, 80));
    EXPECT_EQ(RowText(stats, 9), PadRight(StatsRow("Bob Stone", 1, 0, 1, 0, "100%"), 80));
    // Ann's 0-0 ranks below Bob's 1-0. As the first-ranked player has a finished game, she gets a
    // row with 0% and not the notice.
    EXPECT_EQ(RowText(stats, 10), PadRight(StatsRow("Ann Lee", 0, 0, 0, 0, "0%"), 80));
    EXPECT_EQ(AttrAt(stats, 2, 10), Attr(0, 14));
    EXPECT_EQ(Cells(stats, 26, 23, 28), "Hit [RETURN] to continue....");
    const LocalScreen& standings = call.Snapshots[1];
    EXPECT_EQ(RowText(standings, 1), PadRight(CenterText(StandingsTitle, 79), 80));
    EXPECT_EQ(RowText(standings, 9), PadRight(StandingsRow("Bob Stone", 500), 80));
    EXPECT_EQ(RowText(standings, 10), PadRight(StandingsRow("Ann Lee", 0), 80));
    EXPECT_EQ(Cells(standings, 26, 23, 28), "Hit [RETURN] to continue....");
    // Nothing of the tables reaches her at the exit.
    EXPECT_TRUE(call.Sent.ends_with(MainMenuBytes() + FarewellBytes("Ann Lee", "")));
    // Her record is gone and Bob's is unchanged to the byte.
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), bob);
    // The tables shown from the menu had Ann in them, so files without her must have been written
    // after her record was removed.
    EXPECT_EQ(dir.Read("STATS.ASC"),
              PlainFile(StatsTitle, StatsRule, StatsHeading, {StatsRow("Bob Stone", 1, 0, 1, 0, "100%")}));
    EXPECT_EQ(dir.Read("RANKINGS.ANS"),
              AnsiFile(StandingsTitle, StandingsRule, StandingsHeading, {StandingsRow("Bob Stone", 500)}));
}

}  // namespace

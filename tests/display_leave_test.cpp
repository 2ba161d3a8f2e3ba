// Whole calls of the main menu's D and L: the active-games list and the board it leads
// to, the caller's games and leaving an open game; and damaged game files.
#include <gtest/gtest.h>

#include "door/text.h"
#include "support/screens.h"
#include "support/call.h"
#include "support/records.h"

namespace {

// Bob's record is 48 bytes long and stands first in the history file, so the caller's record is
// number 1. Call compares these bytes after each session to show that only the caller's record can
// have changed.
const std::string Bob = PlayerBytes("Bob Stone", 500);

class GameCall : public ::testing::Test {
protected:
    ScratchDirectory dir;
    // Sets the stage for one call, and starts it afresh when a loop calls it again: the caller is
    // back at the given points whatever the case before did to the history file. Game files are
    // left as they are, so each test writes its own. The record holds at most 35 characters of the
    // name, in proper case, while DOOR.SYS carries the name as given.
    void Caller_(const std::string& name, int32_t points) {
        dir.Write("DOOR.SYS", DoorSys("COM1:", name, 60));
        dir.Write("VORN.CFG", "14\r\n1000\r\n100\r\n");
        dir.Write("VORNHIST.DAT", Bob + PlayerBytes(ProperCase(LowerCase(name)).substr(0, 35), points));
    }
    int32_t CallersPoints() const { return PointsOf(dir.Read("VORNHIST.DAT"), 1); }
    // A remote call in Color ANSI: the keys (a "#" takes a snapshot), then Q.
    CallResult Call(const std::vector<std::string>& keys) {
        CallResult call = RunCall({"-S"}, MenuSession(keys));
        EXPECT_TRUE(call.Ended);
        EXPECT_EQ(dir.Read("VORNHIST.DAT").substr(0, 48), Bob);
        return call;
    }
};

// What the active list shows for one player: the tag after his name, empty when he has none, and
// the attribute his entry starts with. The attribute is checked at the first letter of the name,
// so it matters even where there is no tag.
struct Tag {
    std::string Text;
    int Attr;
};

TEST_F(GameCall, ActiveGamesWithTheirTagsAndWagers) {
    Caller_("Ann Lee", 100);
    // Slot and state have the same number in each row, so a failure that prints the state names
    // the slot too. State 5 is missing because it is the open game, written separately below.
    struct Row {
        int Slot, State;
        Tag First, Second;
    } rows[] = {
        {1, 1, {"<TURN>", Attr(1, 14)}, {"", Attr(0, 15)}},
        {2, 2, {"", Attr(0, 15)}, {"<TURN>", Attr(1, 14)}},
        {3, 3, {"<WON!>", Attr(1, 15, 1)}, {"[LOSER]", Attr(0, 12, 1)}},
        {4, 4, {"[LOSER]", Attr(0, 12, 1)}, {"<WON!>", Attr(1, 15, 1)}},
        {6, 6, {"[FORFEIT]", Attr(2, 0)}, {"<TURN>", Attr(1, 14)}},
        {7, 7, {"<TURN>", Attr(1, 14)}, {"[FORFEIT]", Attr(2, 0)}},
        {8, 8, {"<PLAYING>", Attr(0, 15, 1)}, {"", Attr(0, 15)}},
        {9, 9, {"", Attr(0, 15)}, {"<PLAYING>", Attr(0, 15, 1)}},
    };
    for (const Row& r : rows) dir.Write("VORN" + std::to_string(r.Slot) + ".DAT", RunningGame("Bob Stone", "Cy Young", r.State));
    dir.Write("VORN5.DAT", RunningGame("Dee Park", "<*- OPEN -*>", 5));  // open games are not listed
    const std::string long1 = "Maximilian Augustus Fairweather", long2 = "Wilhelmina Cornelia Hargreaves";
    dir.Write("VORN12.DAT", RunningGame(long1, long2, 2, 1234));
    // The snapshot is taken at the list's prompt, and the bare return then leaves the list so that
    // the closing Q reaches the menu.
    CallResult call = Call({"d", "#", "\r"});
    const LocalScreen& s = call.Snapshots.at(0);
    const std::string title = CenterText("Current Active Games", 78);
    EXPECT_EQ(Cells(s, 1, 1, title.size()), title);
    // The list closes its gaps: slots 1 to 4 and 6 to 9 fill rows 5 to 12, and the open game in
    // slot 5 takes no row. Slot 12 therefore comes on row 13.
    int screenRow = 5;
    for (const Row& r : rows) {
        const std::string first = "Bob Stone  " + r.First.Text, second = "Cy Young " + r.Second.Text + "  ";
        const std::string text = " " + std::to_string(r.Slot) + " - " + first + " vs " + second;
        // The text is padded to 64 cells, columns 3 to 66, so that the wager begins at column 67
        // whatever the length of the names and tags.
        EXPECT_EQ(Cells(s, 3, screenRow, 64), PadRight(text, 64)) << r.State;
        EXPECT_EQ(AttrAt(s, 3, screenRow), 0);
        EXPECT_EQ(AttrAt(s, 8, screenRow), r.First.Attr) << r.State;
        // The first entry starts at column 8, after the blank, the digit and the dash. For slot 1
        // it is "Bob Stone  <TURN>", 17 characters, so the plain " vs " starts at column 25 and
        // the second name at 29.
        EXPECT_EQ(AttrAt(s, 8 + static_cast<int>(first.size()), screenRow), Attr(0, 15)) << r.State;
        EXPECT_EQ(AttrAt(s, 12 + static_cast<int>(first.size()), screenRow), r.Second.Attr) << r.State;
        EXPECT_EQ(Cells(s, 67, screenRow, 10), "Wager:  10");
        EXPECT_EQ(AttrAt(s, 67, screenRow), Attr(1, 15));
        EXPECT_EQ(AttrAt(s, 75, screenRow), Attr(0, 14));
        ++screenRow;
    }
    // Names cut to 22 characters; no blank before a two-digit slot.
    EXPECT_EQ(Cells(s, 3, screenRow, 76),
              "12 - " + long1.substr(0, 22) + "   vs " + long2.substr(0, 22) + " <TURN>  " + "Wager:  1234");
    const std::string prompt = "  Display Which Game [1..25, <Q>uit ]?: ";
    EXPECT_EQ(Cells(s, 1, screenRow + 2, prompt.size()), prompt);
}

// The two empty cases differ: without any game file the door sends a message and no prompt, while
// an open game alone brings up the prompt under a list with no rows.
TEST_F(GameCall, NoGamesAtAllOrOnlyOpenOnes) {
    Caller_("Ann Lee", 100);
    CallResult none = Call({"d"});
    EXPECT_NE(none.Sent.find("\r\n\r\n\r\n" + White + CenterText("No Games Underway - Start One!", 78) + "\r\n"),
              std::string::npos);
    EXPECT_EQ(none.Sent.find("Display Which Game"), std::string::npos);

    dir.Write("VORN5.DAT", RunningGame("Dee Park", "<*- OPEN -*>", 5));
    CallResult open = Call({"d", "#", "\r"});
    const std::string prompt = "  Display Which Game [1..25, <Q>uit ]?: ";
    EXPECT_EQ(Cells(open.Snapshots.at(0), 1, 4, prompt.size()), prompt);
    EXPECT_EQ(open.Sent.find("Dee Park"), std::string::npos);
}

TEST_F(GameCall, DisplayingARunningGameDrawsTheBoardOverThePicture) {
    Caller_("Ann Lee", 100);
    // The picture's name is in lower case here, and the door has to find it all the same.
    dir.Write("vornbrd.ans", "PICTURE\r\n");
    dir.Write("VORN3.DAT", RunningGame("Bob Stone", "Ann Lee", 2));
    CallResult call = Call({"d", "3\r", "#", "\r"});
    const LocalScreen& s = call.Snapshots.at(0);
    EXPECT_EQ(Cells(s, 1, 1, 7), "PICTURE");
    EXPECT_EQ(Cells(s, 1, 12, 9), "Bob Stone");
    EXPECT_EQ(Cells(s, 1, 15, 7), "Ann Lee");
    // In state 2 the turn is player 2's, so the mark is looked for on Ann Lee's row, 15, and not
    // on Bob's, 12.
    EXPECT_EQ(Cells(s, 18, 15, 1), "\xAE");
    EXPECT_EQ(Cells(s, 27, 3, 3), "(*)");
    EXPECT_EQ(Cells(s, 27, 19, 3), "(-)");
    EXPECT_EQ(Cells(s, 26, 23, 28), "Hit [RETURN] to continue....");
    EXPECT_EQ(call.Sent.find("\xFE"), std::string::npos);  // no dice when viewing
    const size_t picture = call.Sent.find("PICTURE\r\n");
    // The order matters because the checkers are drawn over the picture: sent the other way round,
    // it could cover them. A picture that was not sent at all gives npos and fails here too.
    EXPECT_LT(picture, call.Sent.find("(*)"));
    EXPECT_EQ(dir.Read("VORN3.DAT"), RunningGame("Bob Stone", "Ann Lee", 2));
}

// A number typed at the prompt is taken even when the list does not show that game, as with the
// open one in state 5. Each expected string runs on to the move to column 26, row 23, so nothing
// may come between the message and the wait for a key.
TEST_F(GameCall, DisplayingAGameNotStartedOrInUse) {
    struct Case {
        int State;
        std::string Bytes;
    } cases[] = {
        {5, Clear() + Yellow + "  Game not yet started." + Goto(26, 23)},
        {8, Clear() + Goto(1, 3) + Yellow + CenterText("Game is currently in Use.", 78) + Goto(26, 23)},
        {9, Clear() + Goto(1, 3) + Yellow + CenterText("Game is currently in Use.", 78) + Goto(26, 23)},
    };
    for (const Case& c : cases) {
        Caller_("Ann Lee", 100);
        const std::string game = RunningGame("Bob Stone", c.State == 5 ? "<*- OPEN -*>" : "Cy Young", c.State);
        dir.Write("VORN3.DAT", game);
        CallResult call = Call({"d", "3\r", "\r"});
        EXPECT_NE(call.Sent.find(c.Bytes), std::string::npos) << c.State;
        EXPECT_EQ(dir.Read("VORN3.DAT"), game);
    }
}

// Only n, in either case, keeps the game. Return and an unrelated key such as x count as yes, in
// line with the capital Y in the question. Leaving deletes the game file and pays the stake back:
// 75 + 25 = 100 points.
TEST_F(GameCall, LeavingAnOpenGameGivesTheStakeBack) {
    struct Case {
        std::string Key;
        bool Left;
    } cases[] = {{"n", false}, {"N", false}, {"y", true}, {"\r", true}, {"x", true}};
    TestGame open;  // Ann Lee's, a stake of 25
    open.Wager = 25;
    for (const Case& c : cases) {
        Caller_("Ann Lee", 75);
        dir.Write("VORN3.DAT", GameBytes(open));
        CallResult call = Call({"l", "#", "3\r", "#", c.Key, "#"});
        const LocalScreen& list = call.Snapshots.at(0);
        const std::string title = CenterText("Your Current Active Games", 78);
        EXPECT_EQ(Cells(list, 1, 1, title.size()), title);
        // Unlike the active list, the caller's own list includes open games, and it puts no blank
        // before a one-digit slot.
        EXPECT_EQ(Cells(list, 3, 5, 64), PadRight("3 - Ann Lee   vs <*- OPEN -*>   ", 64));
        EXPECT_EQ(Cells(list, 67, 5, 10), "Wager:  25");
        const std::string prompt = "  Play Which Game [1..25, <Q>uit ]?: ";
        EXPECT_EQ(Cells(list, 1, 7, prompt.size()), prompt);
        EXPECT_EQ(Cells(call.Snapshots.at(1), 1, 3, 40), "    Are you sure you want to quit (Y/n)?");
        EXPECT_EQ(Cells(call.Snapshots.at(2), 36, 9, 9), "Main Menu");  // no message either way
        EXPECT_EQ(dir.Has("VORN3.DAT"), !c.Left) << c.Key;
        if (!c.Left) {
            EXPECT_EQ(dir.Read("VORN3.DAT"), GameBytes(open));
        }
        EXPECT_EQ(CallersPoints(), c.Left ? 100 : 75) << c.Key;
    }
}

TEST_F(GameCall, GamesThatCannotBeLeft) {
    struct Case {
        std::string Game;
        std::string Bytes;
    } cases[] = {
        {RunningGame("Ann Lee", "Bob Stone", 1),
         Clear() + "\r\n\r\n" + Yellow + CenterText("Your opponent would be very upset!", 78) + Goto(26, 23)},
        // Someone else's open game, typed by its number in the list of the caller's games.
        {RunningGame("Bob Stone", "<*- OPEN -*>", 5),
         Clear() + Goto(25, 3) + BlinkingLightRed + "You are not a player in this match!\r\n" + Goto(26, 23)},
    };
    for (const Case& c : cases) {
        Caller_("Ann Lee", 75);
        dir.Write("VORN3.DAT", c.Game);
        // A game of Ann's own, needed for the second case: without one the door would say that she
        // has joined no games and never ask for a number.
        dir.Write("VORN8.DAT", RunningGame("Cy Young", "Ann Lee", 2));
        CallResult call = Call({"l", "3\r", "y", "\r"});
        EXPECT_NE(call.Sent.find(c.Bytes), std::string::npos);
        EXPECT_EQ(dir.Read("VORN3.DAT"), c.Game);
        EXPECT_EQ(CallersPoints(), 75);
    }
}

TEST_F(GameCall, NoGamesOfTheCaller) {
    Caller_("Ann Lee", 75);
    dir.Write("VORN3.DAT", RunningGame("Bob Stone", "Cy Young", 1));
    CallResult call = Call({"l"});
    EXPECT_NE(call.Sent.find("\r\n\r\n\r\n" + White + CenterText("No Games Joined - Join or Start One!", 78)),
              std::string::npos);
    EXPECT_EQ(call.Sent.find("Which Game"), std::string::npos);
}

// The files hold only the first 35 of the name's 38 characters, so comparing the full name with
// them would find neither his record nor his games. He is player 1 in slot 2 and player 2 in slot
// 9, which covers both places, and leaving slot 2 brings him from 60 to 100 points.
TEST_F(GameCall, ACallerWithANameLongerThanARecordKeepsHisGames) {
    const std::string name = "Bartholomew Fenwick Smythe Of Tealbury";  // 38 characters
    Caller_(name, 60);
    TestGame open;
    open.Player1 = name.substr(0, 35);
    open.Wager = 40;
    dir.Write("VORN2.DAT", GameBytes(open));
    dir.Write("VORN9.DAT", RunningGame("Bob Stone", name.substr(0, 35), 1));
    CallResult call = Call({"l", "#", "2\r", "y"});
    const LocalScreen& list = call.Snapshots.at(0);
    EXPECT_EQ(Cells(list, 3, 5, 31), "2 - " + name.substr(0, 22) + "   vs");
    EXPECT_EQ(Cells(list, 3, 6, 37), "9 - Bob Stone  <TURN> vs " + name.substr(0, 12));
    EXPECT_FALSE(dir.Has("VORN2.DAT"));
    EXPECT_EQ(dir.Read("VORNHIST.DAT").size(), 96u);  // his own record, not a new one
    EXPECT_EQ(CallersPoints(), 100);
}

TEST_F(GameCall, DamagedGameFilesAreLeftAlone) {
    Caller_("Ann Lee", 100);
    // Three kinds of damage: a file cut to 100 bytes, a state outside those the games use, and a
    // file whose length and state are sound but whose checkers do not add up. All three name Ann
    // Lee as a player, so her own list would show them if they were accepted.
    const std::string shortFile = RunningGame("Ann Lee", "<*- OPEN -*>", 5).substr(0, 100);
    const std::string badState = RunningGame("Ann Lee", "Bob Stone", 12);
    TestGame overfull;
    overfull.Player1 = "Ann Lee";
    overfull.Player2 = "Bob Stone";
    overfull.State = 1;
    overfull.Board[6] = 7;  // 17 checkers of player 1
    const std::string tooMany = GameBytes(overfull);
    const std::string open = RunningGame("Bob Stone", "<*- OPEN -*>", 5);
    dir.Write("VORN3.DAT", shortFile);
    dir.Write("VORN4.DAT", badState);
    dir.Write("VORN5.DAT", tooMany);
    dir.Write("VORN6.DAT", open);
    // One call goes through all three lists: join with slot 3 refused, display with slot 4
    // refused, the caller's own list, which returns to the menu without asking for a number, and a
    // last join that succeeds.
    CallResult call = Call({"j", "#", "3\r", "#", "\r", "d", "#", "4\r", "\r", "l", "j", "6\r", "\r"});
    const LocalScreen& list = call.Snapshots.at(0);
    // The join list gives free slots a row as well, so slot 3 is on row 7 and slot 6 on row 10. A
    // damaged file counts as in use there, which keeps its slot from being offered as free.
    for (int slot : {3, 4, 5}) EXPECT_EQ(Cells(list, 3, slot + 4, 13), " " + std::to_string(slot) + " - [In-Use]");
    EXPECT_EQ(Cells(list, 3, 10, 24), " 6 - Bob Stone vs <OPEN>");
    EXPECT_EQ(Cells(call.Snapshots.at(1), 15, 3, 41), "ERROR - VORN3.DAT DAMAGED - Inform SysOp!");
    EXPECT_EQ(AttrAt(call.Snapshots.at(1), 15, 3), Attr(0, 12, 1));
    // Neither the active list nor the caller's own list shows them.
    const std::string prompt = "  Display Which Game [1..25, <Q>uit ]?: ";
    EXPECT_EQ(Cells(call.Snapshots.at(2), 1, 4, prompt.size()), prompt);
    EXPECT_NE(call.Sent.find("ERROR - VORN4.DAT DAMAGED - Inform SysOp!"), std::string::npos);
    EXPECT_NE(call.Sent.find("No Games Joined - Join or Start One!"), std::string::npos);
    EXPECT_EQ(dir.Read("VORN3.DAT"), shortFile);
    EXPECT_EQ(dir.Read("VORN4.DAT"), badState);
    EXPECT_EQ(dir.Read("VORN5.DAT"), tooMany);
    // A sound game beside them still works: Ann joins Bob's game in slot 6.
    EXPECT_EQ(dir.Read("VORN6.DAT").substr(36, 8), TextField("Ann Lee", 35).substr(0, 8));
    // The join took the game's wager of 10 from her 100 points; the refused tries before it cost
    // nothing.
    EXPECT_EQ(CallersPoints(), 90);
}

}  // namespace

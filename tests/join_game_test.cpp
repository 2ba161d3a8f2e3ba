// Whole calls of the main menu's J: the open-games list, creating a game with its
// wager, and joining another caller's open game.
#include <gtest/gtest.h>

#include "door/session.h"
#include "door/text.h"
#include "game/game_actions.h"
#include "platform/clock.h"
#include "platform/line.h"
#include "support/screens.h"
#include "support/call.h"
#include "support/records.h"
#include "support/text.h"

namespace {

// Bob's record is 48 bytes and comes first in the history file, which makes Ann's the one with
// index 1.
const std::string Bob = PlayerBytes("Bob Stone", 500);

// A test first lays out the files with Ann(), then plays its keys with Call(), and last looks at
// the snapshots, the bytes sent and the files left behind. Calling Ann() again starts over with
// fresh points, as the tables of cases do.
class JoinCall : public ::testing::Test {
protected:
    ScratchDirectory dir;
    // Ann Lee calls, with Bob Stone's record before hers.
    void Ann(int32_t points, int32_t maxWager = 100) {
        // The name comes in capitals here but as "Ann Lee" in the history file, so every call also
        // depends on the door matching the two.
        dir.Write("DOOR.SYS", DoorSys("COM1:", "ANN LEE", 60));
        // The third line is the highest wager a game may have.
        dir.Write("VORN.CFG", "14\r\n1000\r\n" + std::to_string(maxWager) + "\r\n");
        dir.Write("VORNHIST.DAT", Bob + PlayerBytes("Ann Lee", points));
    }
    int32_t AnnsPoints() const { return PointsOf(dir.Read("VORNHIST.DAT"), 1); }
    // A remote call: Color ANSI, the keys (a "#" takes a snapshot), Q.
    CallResult Call(const std::vector<std::string>& keys) {
        CallResult call = RunCall({"-S"}, MenuSession(keys));
        EXPECT_TRUE(call.Ended);
        // Whatever Ann does, Bob's record must come through the call byte for byte, even when her
        // own is dropped from the file.
        EXPECT_EQ(dir.Read("VORNHIST.DAT").substr(0, 48), Bob);
        return call;
    }
};

// Pads the number to two places, so Slot(7) is " 7 - " and Slot(10) is "10 - ", five characters
// both.
std::string Slot(int n) { return (n < 10 ? " " : "") + std::to_string(n) + " - "; }

TEST_F(JoinCall, TwentyFiveFreeSlotsArePagedTenTenAndFive) {
    Ann(100);
    // Three pages with a snapshot of each, C being taken in either case, then Return at the
    // closing prompt; the second j is left by Return on its first page. That makes five snapshots.
    CallResult call = Call({"j", "#", "C\r", "#", "c\r", "#", "\r", "#", "j", "\r", "#"});
    ASSERT_EQ(call.Snapshots.size(), 5u);
    const std::string title = CenterText("Current Open Games", 78);
    const LocalScreen& page1 = call.Snapshots[0];
    EXPECT_EQ(Cells(page1, 1, 1, title.size()), title);
    for (int i = 0; i < 10; ++i) {
        // The 16 cells are the five of Slot() and the eleven of "[Available]". Slot 1 is on row 5
        // and slot 10 on row 14.
        EXPECT_EQ(Cells(page1, 3, 5 + i, 16), Slot(1 + i) + "[Available]");
        EXPECT_EQ(AttrAt(page1, 6, 5 + i), Attr(0, 15));
    }
    EXPECT_EQ(AttrAt(page1, 3, 5), 0);  // the blank before a one-digit slot
    // The range is that of all the slots, not of the page shown, so a slot on a later page can be
    // named at once.
    const std::string paged = "  Join Game[1..25, <Q>uit, <C>ontinue ]?: ";
    EXPECT_EQ(Cells(page1, 1, 16, paged.size()), paged);
    EXPECT_EQ(AttrAt(page1, 3, 16), Attr(0, 14));
    const LocalScreen& page2 = call.Snapshots[1];
    // On the second page the title stands one row lower and two columns further right than on the
    // first.
    EXPECT_EQ(Cells(page2, 3, 2, title.size()), title);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Cells(page2, 3, 5 + i, 16), Slot(11 + i) + "[Available]");
    const LocalScreen& page3 = call.Snapshots[2];
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Cells(page3, 3, 5 + i, 16), Slot(21 + i) + "[Available]");
    // Slot 25 ends on row 9. The blank row after it also shows that nothing of the fuller page
    // before is left, and the prompt follows on row 11.
    EXPECT_EQ(RowText(page3, 10), std::string(80, ' '));
    const std::string closing = "  Join Game[1..25, <Q>uit ]?: ";
    EXPECT_EQ(Cells(page3, 1, 11, closing.size()), closing);
    // Return alone at the closing prompt and at a paged one: back to the menu, no message.
    EXPECT_EQ(Cells(call.Snapshots[3], 36, 9, 9), "Main Menu");
    EXPECT_EQ(Cells(call.Snapshots[4], 36, 9, 9), "Main Menu");
    EXPECT_EQ(call.Sent.find("Invalid Value!"), std::string::npos);
    EXPECT_EQ(call.Sent.find("Create Game?"), std::string::npos);
    EXPECT_EQ(AnnsPoints(), 100);
}

TEST_F(JoinCall, EverySlotRunningMeansNothingToJoin) {
    Ann(100);
    for (int n = 1; n <= 25; ++n) dir.Write("VORN" + std::to_string(n) + ".DAT", RunningGame("Bob Stone", "Cy Young", 1));
    CallResult call = Call({"j", "#", "C\r", "C\r", "#"});
    EXPECT_EQ(Cells(call.Snapshots[0], 3, 14, 13), "10 - [In-Use]");
    EXPECT_EQ(Count(call.Sent, "[In-Use]"), 25u);
    // Starting the text with "[In-Use]" ties the message to the end of the list: it must follow
    // the last slot directly, with no prompt between.
    const std::string message =
        "[In-Use]\r\n\r\n" + White + CenterText("All Allowable Games Joined - Try Again Later", 78) + "\r\n";
    const size_t at = call.Sent.find(message);
    ASSERT_NE(at, std::string::npos);
    // A second's pause, then the menu; no prompt after the last page.
    const size_t menu = call.Sent.find("\x1b[2J", at);
    EXPECT_EQ(call.Sent.substr(at, menu - at).find("Join Game"), std::string::npos);
    const auto& ticks = FakeLine().SentTicks;
    // SentTicks holds the tick of each byte sent. From the last byte of the message to the first
    // of the menu's clear at least 18 ticks must pass, about a second at the PC's 18.2 ticks a
    // second.
    EXPECT_GE(ticks.at(menu) - ticks.at(at + message.size() - 1), 18u);
    const std::string shown = CenterText("All Allowable Games Joined - Try Again Later", 78);
    EXPECT_EQ(Cells(call.Snapshots[1], 1, 11, shown.size()), shown);  // during the pause
}

TEST_F(JoinCall, CreatingAGameInAFreeSlot) {
    Ann(1000);
    // At the y/N question x and Return come before the y that counts. The 10 is the wager, and the
    // last Return answers the "Hit [RETURN]" prompt.
    CallResult call = Call({"j", "7\r", "#", "x", "\r", "y", "#", "10\r", "#", "\r"});
    const LocalScreen& offer = call.Snapshots[0];
    EXPECT_EQ(Cells(offer, 15, 3, 48), "Non-Existant Game Selected -  Create Game? (y/N)");
    EXPECT_EQ(AttrAt(offer, 15, 3), Attr(0, 12));
    // The text starts in column 15, so column 42 is the dash and column 45 the C of "Create":
    // three colours in one line.
    EXPECT_EQ(AttrAt(offer, 42, 3), Attr(0, 15));
    EXPECT_EQ(AttrAt(offer, 45, 3), Attr(0, 14));
    // Keys other than Y and N are ignored without echo.
    const std::string asked = "Create Game? (y/N)\r\n";
    const std::string next = Clear() + "\r\n\r\n";
    EXPECT_EQ(call.Sent.substr(call.Sent.find(asked) + asked.size(), next.size()), next);
    EXPECT_EQ(Cells(call.Snapshots[1], 1, 3, 25), "    Wager for this game? ");
    const LocalScreen& done = call.Snapshots[2];
    EXPECT_EQ(Cells(done, 30, 3, 19), "Game 7 Initialized!");
    EXPECT_EQ(AttrAt(done, 30, 3), Attr(0, 15));
    EXPECT_EQ(AttrAt(done, 35, 3), Attr(0, 14));
    EXPECT_EQ(Cells(done, 26, 23, 28), "Hit [RETURN] to continue....");

    TestGame expected;  // Ann Lee's open game, the starting position, a stake of 10
    EXPECT_EQ(dir.Read("VORN7.DAT"), GameBytes(expected));
    EXPECT_EQ(dir.Read("VORN7.DAT").substr(411), GameBytes(expected).substr(411));
    // The stake is taken when the game is created, not when somebody joins: 1000 - 10 = 990.
    EXPECT_EQ(AnnsPoints(), 990);
}

TEST_F(JoinCall, DecliningTheOfferChangesNothing) {
    Ann(100);
    CallResult call = Call({"j", "7X\r", "n", "#"});
    EXPECT_NE(call.Sent.find("Non-Existant Game Selected"), std::string::npos);  // 7X is slot 7
    EXPECT_FALSE(dir.Has("VORN7.DAT"));
    EXPECT_EQ(AnnsPoints(), 100);
    EXPECT_EQ(Cells(call.Snapshots[0], 36, 9, 9), "Main Menu");
}

TEST_F(JoinCall, TheWagerDialogue) {
    struct Message {
        std::string Colour;  // the sequence sent before the text
        std::string Text;
    };
    // A refusal waits for a Return and then the wager is asked again, where Return alone gives up.
    // So "both limits" needs three Returns after 200: one for the maximum of 100, one for the 50
    // points she has, and one to leave.
    struct Case {
        const char* What;
        int32_t MaxWager, Points;
        std::vector<std::string> Keys;  // after Y
        std::vector<Message> Messages;
        int32_t PointsAfter;
        int32_t Wager;  // of the game created, 0 for none
    } cases[] = {
        {"nothing", 100, 50, {"0\r", "\r", "\r"}, {{White, "You cannot bet less then 1!"}}, 50, 0},
        {"both limits", 100, 50, {"200\r", "\r", "\r", "\r"},
         {{LightRed, "Invalid Wager, Maximum is 100"}, {LightRed, "You only have 50!"}}, 50, 0},
        {"exactly the maximum", 100, 500, {"100\r", "\r"}, {}, 400, 100},
        {"exactly the points", 100, 50, {"50\r", "\r"}, {}, 0, 50},
        {"Return alone", 100, 50, {"\r"}, {}, 50, 0},
        {"no wager can pass", 0, 50, {"5\r", "\r", "\r"}, {{LightRed, "Invalid Wager, Maximum is 0"}}, 50, 0},
        {"after a refusal", 100, 50, {"60\r", "\r", "20\r", "\r"}, {{LightRed, "You only have 50!"}}, 30, 20},
    };
    const std::string all[] = {"You cannot bet less then 1!", "Invalid Wager", "You only have"};
    for (const Case& c : cases) {
        Ann(c.Points, c.MaxWager);
        std::vector<std::string> keys{"j", "7\r", "y"};
        keys.insert(keys.end(), c.Keys.begin(), c.Keys.end());
        CallResult call = Call(keys);
        // The search for a message starts where the one before was found, so the messages must
        // also come in the order listed.
        size_t at = 0;
        for (const Message& m : c.Messages) {
            at = call.Sent.find("\r\n\r\n" + m.Colour + CenterText(m.Text, 78) + "\r\n" + Goto(26, 23), at);
            EXPECT_NE(at, std::string::npos) << c.What << ": " << m.Text;
        }
        // Counts the refusals of every kind, so one that the case does not list fails the test
        // too.
        size_t shown = 0;
        for (const std::string& text : all) shown += Count(call.Sent, text);
        EXPECT_EQ(shown, c.Messages.size()) << c.What;
        // One question when the first answer is final, two after a refusal. Two messages for the
        // same answer still lead to just one more question.
        EXPECT_EQ(Count(call.Sent, "    Wager for this game? "), c.Messages.empty() ? 1u : 2u) << c.What;
        EXPECT_EQ(AnnsPoints(), c.PointsAfter) << c.What;
        EXPECT_EQ(dir.Has("VORN7.DAT"), c.Wager != 0) << c.What;
        if (c.Wager != 0) {
            TestGame expected;
            expected.Wager = c.Wager;
            EXPECT_EQ(dir.Read("VORN7.DAT"), GameBytes(expected)) << c.What;
        }
        // The next case needs slot 7 free again, or it would not be offered a new game.
        std::remove("VORN7.DAT");
    }
}

TEST_F(JoinCall, JoiningAnOpenGamePaysTheStakeAndDrawsTheFirstMover) {
    Ann(100);
    // A TestGame starts as Ann's own open game with a stake of 10; here it becomes Bob's, for 30.
    TestGame open;
    open.Player1 = "Bob Stone";
    open.Wager = 30;
    dir.Write("VORN4.DAT", GameBytes(open));
    CallResult call = Call({"j", "#", "4\r", "#", "\r"});
    const LocalScreen& list = call.Snapshots[0];
    EXPECT_EQ(Cells(list, 3, 8, 24), " 4 - Bob Stone vs <OPEN>");
    // The name starts in column 8, "vs" in column 18 and "<OPEN>" in column 21, each with its own
    // colour.
    EXPECT_EQ(AttrAt(list, 8, 8), Attr(0, 14));
    EXPECT_EQ(AttrAt(list, 18, 8), Attr(0, 12));
    EXPECT_EQ(AttrAt(list, 21, 8), Attr(0, 15));
    EXPECT_EQ(Cells(call.Snapshots[1], 30, 3, 22), "Initializing Game ... ");
    const std::string after = dir.Read("VORN4.DAT");
    // The size must hold before the byte at offset 72 is read below.
    ASSERT_EQ(after.size(), 437u);
    TestGame joined = open;
    joined.Player2 = "Ann Lee";
    // Who moves first is drawn, so the state is taken from the file and checked to be 1 or 2. The
    // comparison that follows then proves that nothing but Player2 and the state has changed.
    joined.State = after[72];
    EXPECT_TRUE(joined.State == 1 || joined.State == 2);
    EXPECT_EQ(after, GameBytes(joined));
    EXPECT_EQ(AnnsPoints(), 70);
}

TEST_F(JoinCall, TooFewPointsToJoinOrNoneAtAll) {
    TestGame open;
    open.Player1 = "Bob Stone";
    open.Wager = 30;
    struct Case {
        int32_t Points;
        std::vector<std::string> Keys;
        std::string Message;
        bool ListShown;
    } cases[] = {
        {29, {"j", "4\r"}, "You do not have enough points to play", true},
        {0, {"j"}, "You have no points to wager", false},
        {-5, {"j"}, "You have no points to wager", false},
    };
    for (const Case& c : cases) {
        Ann(c.Points);
        dir.Write("VORN4.DAT", GameBytes(open));
        CallResult call = Call(c.Keys);
        EXPECT_NE(call.Sent.find(Clear() + "\r\n" + Yellow + CenterText(c.Message, 78) + "\r\n"),
                  std::string::npos)
            << c.Points;
        EXPECT_EQ(call.Sent.find("Current Open Games") != std::string::npos, c.ListShown) << c.Points;
        EXPECT_EQ(dir.Read("VORN4.DAT"), GameBytes(open));
        // Without points and without a game of her own she leaves the history file at exit.
        EXPECT_EQ(dir.Read("VORNHIST.DAT"), c.Points > 0 ? Bob + PlayerBytes("Ann Lee", c.Points) : Bob);
    }
}

TEST_F(JoinCall, GamesThatCannotBeJoined) {
    // The last argument of RunningGame is the state: 5 is open, 1 and 2 are running, 6 and 7 are
    // forfeited by player 1 and player 2, and 8 is being moved. The same state 6 therefore brings
    // the message when Ann is player 1 and none when Bob is.
    struct Case {
        const char* What;
        std::string Game;
        std::string Message;  // "" for none
        std::string Bytes;    // how it is shown
    } cases[] = {
        {"own open game", RunningGame("Ann Lee", "<*- OPEN -*>", 5), "", ""},
        {"running", RunningGame("Bob Stone", "Cy Young", 2), "Select an OPEN Game!",
         Goto(30, 5) + Yellow + "Select an OPEN Game!\r\n"},
        {"forfeited by the caller as player 1", RunningGame("Ann Lee", "Bob Stone", 6),
         "You forfeited the game already loser!",
         Clear() + "\r\n\r\n" + Yellow + "     You forfeited the game already loser!\r\n"},
        {"forfeited by the caller as player 2", RunningGame("Bob Stone", "Ann Lee", 7),
         "You forfeited the game already loser!", ""},
        {"forfeited by the opponent", RunningGame("Bob Stone", "Ann Lee", 6), "", ""},
        {"being moved", RunningGame("Bob Stone", "Cy Young", 8), "", ""},
        // Listed "[In-Use]": joining it would unseat Cy, who may have paid his stake.
        {"open, with an opponent seated", RunningGame("Bob Stone", "Cy Young", 5), "", ""},
    };
    // "Initializing" is among them to catch a join that went ahead: it would be counted as a
    // message too many.
    const std::string messages[] = {"Select an OPEN Game!", "forfeited the game", "Initializing"};
    for (const Case& c : cases) {
        Ann(100);
        dir.Write("VORN4.DAT", c.Game);
        std::vector<std::string> keys{"j", "4\r"};
        // A message waits for a Return; without one the menu takes the next key, and a Return
        // would be one key too many.
        if (!c.Message.empty()) keys.push_back("\r");
        CallResult call = Call(keys);
        size_t shown = 0;
        for (const std::string& m : messages) shown += Count(call.Sent, m);
        EXPECT_EQ(shown, c.Message.empty() ? 0u : 1u) << c.What;
        if (!c.Bytes.empty()) {
            EXPECT_NE(call.Sent.find(c.Bytes), std::string::npos) << c.What;
        }
        EXPECT_EQ(dir.Read("VORN4.DAT"), c.Game) << c.What;
        EXPECT_EQ(AnnsPoints(), 100) << c.What;
    }
}

TEST_F(JoinCall, AnswersThatNameNoSlot) {
    Ann(100);
    // C at the closing prompt is an answer like any other.
    CallResult call = Call({"j", "C\r", "C\r", "C\r", "#", "\r", "j", "0\r", "\r", "j", "26\r", "\r"});
    // 31 blanks and the 14 characters of the text, which puts its first letter in column 32.
    EXPECT_EQ(Cells(call.Snapshots[0], 1, 3, 14 + 31), CenterText("Invalid Value!", 78));
    EXPECT_EQ(AttrAt(call.Snapshots[0], 32, 3), Attr(0, 12, 1));
    EXPECT_EQ(Count(call.Sent, "Invalid Value!"), 3u);
    EXPECT_EQ(call.Sent.find("Create Game?"), std::string::npos);
}

TEST(FirstMover, EachPlayerAboutHalfTheTime) {
    StartDoorForTest(true, ColorAnsiDisplay);
    int first = 0;
    const int draws = 2000;
    for (int i = 0; i < draws; ++i) {
        // The clock moves on before each draw, so no two draws are made at the same moment.
        AdvanceManualClock(1);
        const int mover = DrawFirstMover();
        ASSERT_TRUE(mover == 1 || mover == 2);
        first += mover == 1;
    }
    // More than 900 and fewer than 1100 of 2000. A fair draw strays by about 22 from 1000 (the
    // root of 2000 / 4), so these limits are some four and a half times that away.
    EXPECT_GT(first, draws * 45 / 100);
    EXPECT_LT(first, draws * 55 / 100);
}

}  // namespace

// Whole calls of notes: written from the turn menu or after the move, read by the
// opponent at the start of his turn and answered or dropped, and the screen the note
// entry covered put back for the caller and the operator alike.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/line.h"
#include "support/call.h"
#include "support/records.h"
#include "support/screens.h"
#include "support/turn_call.h"

namespace {

class NoteCall : public TurnCall {};

const std::string From = ClearPrompt() + Yellow + "From: ";
const std::string Prompt = "   Enter your text [3 Lines Maximum, Blank Line To Send.]:";

TEST_F(NoteCall, ANoteOfUpToThreeLinesGoesWithTheTurn) {
    const std::vector<std::string> move{"x", "r", "m", "h", "y"};
    struct Case {
        const char* What;
        bool FromMenu;  // else offered after the move
        std::vector<std::string> Lines;
        std::array<std::string, 3> Note;
    } cases[] = {
        {"one line", true, {"Hello Bob\r", "\r"}, {"Hello Bob", "", ""}},
        {"two lines", false, {"Line one\r", "Line two\r", "\r"}, {"Line one", "Line two", ""}},
        {"three lines, and no blank one is asked for", true, {"One\r", "Two\r", "Three\r"}, {"One", "Two", "Three"}},
        {"a blank first line", false, {"\r"}, {"", "", ""}},
        {"a line longer than a note's", true, {std::string(70, 'z') + "\r", "\r"}, {std::string(65, 'z'), "", ""}},
    };
    for (const Case& c : cases) {
        const TestGame game = Running(1);
        Put(game);
        std::vector<ScriptStep> steps{Caller("t"), Caller("1\r")};
        for (const std::string& key : c.FromMenu ? std::vector<std::string>{"n"} : Join({"m"}, move))
            steps.push_back(Caller(key));
        if (!c.FromMenu) steps.push_back(Caller("y"));
        // The covered screen waits beside the drop file while the note is typed.
        steps.push_back(RunCheck([&] { EXPECT_EQ(dir.Read("Screen.Ans").size(), 3638u) << c.What; }));
        steps.push_back(Snapshot());
        for (const std::string& line : c.Lines) steps.push_back(Caller(line));
        for (const std::string& key : c.FromMenu ? Join(move, {"\r", "x"}) : std::vector<std::string>{"x"})
            steps.push_back(Caller(key));
        CallResult call = CallSteps("Ann Lee", {6, 5}, steps);
        EXPECT_TRUE(call.Ended) << c.What;

        const LocalScreen& entry = call.Snapshots.at(0);
        EXPECT_EQ(RowText(entry, 1).substr(0, 1 + Prompt.size()), " " + Prompt) << c.What;
        EXPECT_EQ(AttrAt(entry, 1, 1), Attr(0, 0)) << c.What;
        EXPECT_EQ(AttrAt(entry, 2, 1), Attr(0, 14)) << c.What;
        EXPECT_EQ(RowText(entry, 3), std::string(80, ' ')) << c.What;  // the board is gone meanwhile
        // Typed lines echo in light cyan, one under the other.
        const std::string echoed = LightCyan + c.Lines[0].substr(0, 1);
        EXPECT_NE(call.Sent.find(Yellow + Prompt + "\r\n" + (c.Lines[0] == "\r" ? "\r\n" : echoed)),
                  std::string::npos)
            << c.What;

        TestGame saved = AfterAnnsMove(SavedTurn(game, 2, "65", 2));
        saved.Note = c.Note;
        EXPECT_EQ(Slot(), GameBytes(saved)) << c.What;
        EXPECT_FALSE(dir.Has("Screen.Ans")) << c.What;
    }
}

TEST_F(NoteCall, AfterTheNoteTheBoardIsBackAsItWasForCallerAndOperator) {
    Put(Running(1));
    size_t before = 0;
    std::string image;
    std::vector<ScriptStep> steps{Caller("t"), Caller("1\r"), RunCheck([&] { before = FakeLine().Sent.size(); }),
                                  Snapshot(), Caller("n"), RunCheck([&] { image = dir.Read("Screen.Ans"); }),
                                  Caller("Hello\r"), Caller("\r"), Snapshot()};
    for (const char* key : {"x", "r", "m", "h", "y", "\r", "x"}) steps.push_back(Caller(key));
    CallResult call = CallSteps("Ann Lee", {6, 5}, steps);
    EXPECT_TRUE(call.Ended);
    const LocalScreen& board = call.Snapshots.at(0);
    const LocalScreen& back = call.Snapshots.at(1);

    // The image holds the board as it was, the menu on its prompt line included.
    std::string expected = "\x01\x01\x4F\x17";
    for (int row = 0; row < 23; ++row)
        for (int column = 0; column < 79; ++column)
            expected += {static_cast<char>(ScreenCell(board, column, row).Char),
                         static_cast<char>(ScreenCell(board, column, row).Attr)};
    EXPECT_EQ(image, expected);
    std::string bobsRow;  // his name at the start of row 15
    for (size_t column = 0; column < 9; ++column) bobsRow += image.at(4 + 2 * (14 * 79 + column));
    EXPECT_EQ(bobsRow, "Bob Stone");

    // The operator's cells byte for byte, but for the prompt line the move has taken over.
    for (int row = 0; row < 23; ++row) {
        if (row == 21) continue;
        for (int column = 0; column < ScreenColumns; ++column)
            ASSERT_EQ(ScreenCell(back, column, row), ScreenCell(board, column, row)) << column + 1 << "," << row + 1;
    }
    // The caller's screen as the door left it for the move: all of it shows as before.
    const size_t after = call.Sent.find(From);
    ASSERT_NE(after, std::string::npos);
    ASSERT_GT(after, before);
    EXPECT_EQ(Looks(CallerView(call.Sent.substr(0, after))), Looks(CallerView(call.Sent.substr(0, before))));
}

// Ann left three lines for Bob.
TestGame WithAnnsNote(int state) {
    TestGame game;
    game.Player2 = "Bob Stone";
    game.State = state;
    game.Note = {"Your move, Bob.", "Mind the blot on 7.", "Good luck!"};
    return game;
}

TEST_F(NoteCall, TheOpponentReadsTheNoteAndRepliesOrDropsIt) {
    struct Case {
        const char* What;
        std::vector<std::string> Answer;  // after "Reply Now?"
        std::array<std::string, 3> Note;
    } cases[] = {
        {"a reply of one line replaces all three", {"y", "#", "Thanks, Ann\r", "\r", "#"}, {"Thanks, Ann", "", ""}},
        {"any other key drops the note", {"x", "#"}, {"", "", ""}},
    };
    for (const Case& c : cases) {
        const TestGame game = WithAnnsNote(2);
        Put(game);
        std::vector<std::string> keys = Join(Join({"t", "1\r", "#"}, c.Answer), {"\r", "m"});
        CallResult call = Call("Bob Stone", {6, 5}, Join(keys, {"a", "g", "l", "q", "y", "\r", "x"}));
        const LocalScreen& note = call.Snapshots.at(0);
        EXPECT_EQ(RowText(note, 1), std::string(80, ' ')) << c.What;
        EXPECT_EQ(Cells(note, 1, 3, 14), "From: Ann Lee ") << c.What;
        EXPECT_EQ(AttrAt(note, 1, 3), Attr(0, 15)) << c.What;
        EXPECT_EQ(Cells(note, 1, 5, 72), std::string(71, '\xCD') + " ") << c.What;
        EXPECT_EQ(AttrAt(note, 1, 5), Attr(0, 12)) << c.What;
        EXPECT_EQ(Cells(note, 1, 7, 16), "Your move, Bob. ") << c.What;
        EXPECT_EQ(Cells(note, 1, 8, 20), "Mind the blot on 7. ") << c.What;
        EXPECT_EQ(Cells(note, 1, 9, 11), "Good luck! ") << c.What;
        EXPECT_EQ(AttrAt(note, 1, 9), Attr(0, 15)) << c.What;
        EXPECT_EQ(Cells(note, 1, 11, 11), "Reply Now? ") << c.What;
        EXPECT_EQ(AttrAt(note, 1, 11), Attr(0, 11)) << c.What;
        // The note stays on the screen until Return, after the reply too.
        const LocalScreen& waiting = call.Snapshots.back();
        for (int row = 1; row <= 22; ++row) EXPECT_EQ(RowText(waiting, row), RowText(note, row)) << c.What << row;
        EXPECT_EQ(Cells(waiting, 26, 23, 4), "Hit ") << c.What;

        TestGame saved = AfterBobsMove(SavedTurn(game, 1, "65", 2));
        saved.Note = c.Note;
        EXPECT_EQ(Slot(), GameBytes(saved)) << c.What;
    }
    // The dropped note is not shown again.
    CallResult next = Call("Ann Lee", {6, 5}, {"t", "1\r", "m", "x", "r", "m", "h", "y", "\r", "x"});
    EXPECT_EQ(next.Sent.find("Reply Now?"), std::string::npos);
    EXPECT_NE(next.Sent.find("Your Turn Is Saved"), std::string::npos);
}

TEST_F(NoteCall, TheNoteComesBeforeTheAnswerToAForfeit) {
    Put(WithAnnsNote(6));
    CallResult call = Call("Bob Stone", {6, 5}, {"t", "1\r", "n", "\r", "y"});
    const size_t note = call.Sent.find(White + "From: Ann Lee\r\n");
    const size_t forfeit = call.Sent.find("     Your opponent forfeited the game, Accept (y/N)?");
    ASSERT_NE(note, std::string::npos);
    ASSERT_NE(forfeit, std::string::npos);
    EXPECT_LT(note, forfeit);
    EXPECT_FALSE(dir.Has("VORN1.DAT"));
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), PlayerBytes("Ann Lee", 80, 0, 1, 1, 1) + PlayerBytes("Bob Stone", 110, 1, 0, 1));
}

TEST_F(NoteCall, ANoteEntryWhoseImageCannotBeWrittenGoesOn) {
    Put(Running(1));
    // A directory in the image's place, which the door must neither use nor remove.
    std::filesystem::create_directory("Screen.Ans");
    dir.Write("Screen.Ans/kept", "kept");
    CallResult call = Call("Ann Lee", {6, 5}, {"t", "1\r", "n", "Still here\r", "\r", "#", "x", "r", "m", "h", "y",
                                               "\r", "x"});
    // The screen stays as the note entry left it, cleared; the turn goes on.
    EXPECT_EQ(Cells(call.Snapshots.at(0), 25, 22, 6), "From: ");
    EXPECT_EQ(RowText(call.Snapshots.at(0), 12), std::string(80, ' '));
    TestGame saved = AfterAnnsMove(SavedTurn(Running(1), 2, "65", 2));
    saved.Note = {"Still here", "", ""};
    EXPECT_EQ(Slot(), GameBytes(saved));
    EXPECT_EQ(dir.Read("Screen.Ans/kept"), "kept");
}

}  // namespace

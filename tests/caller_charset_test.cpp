// The caller's character set: whole calls for a UTF-8 caller, by the variable and by the
// terminal's answer to the probe, against the same call in CP437; and his keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "door/caller_charset.h"
#include "door/comport.h"
#include "door/input.h"
#include "door/session.h"
#include "platform/cp437.h"
#include "platform/line.h"
#include "support/call.h"
#include "support/records.h"
#include "support/turn_call.h"
#include "support/utf8_terminal.h"

namespace {

const std::string Probe = "\r\xC3\xA9\x1b[6n";

std::string DemoFile(const std::string& name) {
    std::ifstream file(std::string(TAVORELL_DEMO_DIR) + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// What the caller's terminal shows just before each clear of the screen, and at the end:
// every screen he was shown.
std::vector<LocalScreen> ScreensShown(const std::string& cp437) {
    std::vector<LocalScreen> screens;
    for (size_t at = cp437.find("\x1b[2J"); at != std::string::npos; at = cp437.find("\x1b[2J", at + 1))
        screens.push_back(CallerView(cp437.substr(0, at)));
    screens.push_back(CallerView(cp437));
    return screens;
}

// The UTF-8 call showed its caller every screen of the CP437 call, cell for cell.
void ExpectTheSameScreens(const std::string& utf8Sent, const std::string& cp437Sent) {
    const Utf8Reading reading = ReadAsUtf8Terminal(utf8Sent);
    ASSERT_TRUE(reading.Valid) << reading.Problem;
    EXPECT_EQ(reading.ClearsWithoutHome, 0);
    const std::vector<LocalScreen> expected = ScreensShown(cp437Sent), shown = ScreensShown(reading.Cp437);
    ASSERT_EQ(shown.size(), expected.size());
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(Looks(shown[i]), Looks(expected[i])) << "screen " << i;
}

void SetCharset(const char* value) {
    if (value)
        setenv("TAVORELL_CALLER_CHARSET", value, 1);
    else
        unsetenv("TAVORELL_CALLER_CHARSET");
}

// Names and a note with letters of CP437 beyond ASCII, shown in the tables (cut and padded
// to their columns) and on the board, with the demo's pictures.
class CharsetCall : public ::testing::Test {
protected:
    ScratchDirectory dir;
    const std::string Jose = "Jos\x82 Nu\xA4\x65z", Bjorn = "Bj\x94rn \x8Fsen";

    CharsetCall() {
        dir.Write("DOOR.SYS", DoorSys("COM1:", "ANN LEE", 60));
        dir.Write("MAINT.DAT", MaintainedForCalls());
        dir.Write("VORNHIST.DAT", PlayerBytes(Jose, 750, 3, 1, 4) + PlayerBytes(Bjorn, 20, 0, 2, 2) +
                                      PlayerBytes("Ann Lee", 100, 1, 1, 2));
        dir.Write("VORN3.DAT", RunningGame(Jose, "Ann Lee", 2));
        dir.Write("VORNBRD.ANS", DemoFile("VORNBRD.ANS"));
        dir.Write("VORNINST.ANS", DemoFile("VORNINST.ANS"));
    }
    ~CharsetCall() override { SetCharset(nullptr); }

    // The display choice, then the game's board, the instructions, both tables, and Q.
    std::vector<ScriptStep> Tour(std::vector<ScriptStep> before = {}) {
        for (const char* key : {"c", "#", "d", "3\r", "\r", "i", "\r", "h", "\r", "s", "\r", "q"})
            before.push_back(std::string(key) == "#" ? Snapshot() : Caller(key));
        return before;
    }
    CallResult Call(const char* charset, std::vector<ScriptStep> before = {}) {
        SetCharset(charset);
        CallResult call = RunCall({"-S"}, Tour(std::move(before)));
        EXPECT_TRUE(call.Ended);
        return call;
    }
};

// What the operator's status row says after its keys.
std::string StatusCharset(const LocalScreen& screen) {
    const std::string row = RowText(screen, 25);
    const size_t end = row.find_last_not_of(' ');
    return row.substr(row.find("Chat") + 4, end == std::string::npos ? 0 : end - row.find("Chat") - 3);
}

TEST_F(CharsetCall, AUtf8CallerIsShownEveryScreenOfTheCp437CallInUtf8) {
    const CallResult cp437 = Call(nullptr);
    const CallResult utf8 = Call("utf-8");
    ExpectTheSameScreens(utf8.Sent, cp437.Sent);
    // Every box and name went as more bytes than characters: nothing was sent raw.
    EXPECT_GT(utf8.Sent.size(), cp437.Sent.size() + 1000);
    for (const std::string& text : {std::string("Jos\xC3\xA9 Nu\xC3\xB1\x65z"), std::string("Bj\xC3\xB6rn \xC3\x85sen"),
                                    std::string("\xE2\x95\x94\xE2\x95\x90")})
        EXPECT_NE(utf8.Sent.find(text), std::string::npos) << text;
    // The operator's own screen is the CP437 call's, but for the status row's last word.
    EXPECT_EQ(StatusCharset(cp437.Snapshots.at(0)), " \xB3 CP437");
    EXPECT_EQ(StatusCharset(utf8.Snapshots.at(0)), " \xB3 UTF-8");
    for (int row = 1; row <= 24; ++row) EXPECT_EQ(RowText(utf8.Screen, row), RowText(cp437.Screen, row)) << row;
}

// The terminal's answers to the probe, and none: only column 2 makes a UTF-8 call; a
// CP437 call gets the probe and then the very bytes of a call without the variable.
TEST_F(CharsetCall, TheProbeAndTheTerminalsAnswers) {
    const CallResult plain = Call(nullptr);
    EXPECT_EQ(Call("cp437").Sent, plain.Sent);
    EXPECT_EQ(Call("CP437").Sent, plain.Sent);
    EXPECT_EQ(Call("latin1").Sent, plain.Sent);
    EXPECT_NE(dir.Read("VORNERR.LOG").find("TAVORELL_CALLER_CHARSET"), std::string::npos);
    EXPECT_NE(dir.Read("VORNERR.LOG").find("\"latin1\" is none of cp437, utf-8 and auto"), std::string::npos);
    struct Case {
        std::string What;
        std::vector<ScriptStep> Answer;
        bool Utf8;
    } cases[] = {
        {"column 2", {Caller("\x1b[1;2R")}, true},
        {"column 2 on a later row, in pieces", {Caller("\x1b[24"), Caller(";2R")}, true},
        {"column 3", {Caller("\x1b[1;3R")}, false},
        {"column 1", {Caller("\x1b[1;1R")}, false},
        {"no column", {Caller("\x1b[2R")}, false},
        {"something else", {Caller("\x1b[?1;2c")}, false},
        {"no answer", {Caller("", 1.2)}, false},
        {"column 2 after the second", {Caller("\x1b[1;2R", 1.2)}, false},
    };
    for (const Case& c : cases) {
        const CallResult call = Call("auto", c.Answer);
        // The probe goes after the cursor's first placing, before the display choice.
        const std::string placed = "\x1b[1;1H";
        ASSERT_EQ(call.Sent.substr(0, placed.size() + Probe.size()), placed + Probe) << c.What;
        const std::string after = placed + call.Sent.substr(placed.size() + Probe.size());
        EXPECT_EQ(StatusCharset(call.Snapshots.at(0)), c.Utf8 ? " \xB3 UTF-8" : " \xB3 CP437") << c.What;
        if (c.Utf8) {
            const Utf8Reading reading = ReadAsUtf8Terminal(after);
            EXPECT_TRUE(reading.Valid) << c.What << ": " << reading.Problem;
            EXPECT_EQ(reading.Cp437, plain.Sent) << c.What;
        } else {
            EXPECT_EQ(after, plain.Sent) << c.What;
        }
        // An answer is awaited for one second at most, and no longer once it has come.
        const int waited = static_cast<int>(call.Ticks) - static_cast<int>(plain.Ticks);
        if (c.Utf8) {
            EXPECT_LE(waited, 3) << c.What;
        }
    }
    // With no answer the display choice comes one second after the probe.
    std::vector<size_t> shown;
    auto look = [&shown] { shown.push_back(FakeLine().Sent.find("Choice: ")); };
    Call("auto", {Caller("", 0.9), RunCheck(look), Caller("", 0.2), RunCheck(look)});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], std::string::npos);
    EXPECT_NE(shown[1], std::string::npos);
}

// A report that comes after the second, or that was never asked for, is not typed: the
// game's number is read without it. Cursor keys and a lone ESC still reach the door.
TEST_F(CharsetCall, ALateAnswerIsNoKeysButTheCallersEscapesAre) {
    SetCharset("auto");
    CallResult call = RunCall({"-S"}, {Caller("c", 1.5), Caller("d"), Caller("\x1b[1;2R"), Caller("3\r"), Snapshot(),
                                       Caller("\r"), Caller("q")});
    ASSERT_TRUE(call.Ended);
    EXPECT_EQ(call.Sent.find("[1;2R"), std::string::npos);
    EXPECT_EQ(call.Sent.find("\xC3\xA9", 6 + Probe.size()), std::string::npos);  // it stayed CP437
    bool board = false;  // game 3's, with its first player's name
    for (int row = 1; row <= 23; ++row) board = board || RowText(call.Snapshots.at(0), row).find(Jose) != std::string::npos;
    EXPECT_TRUE(board);

    StartDoorForTest(true, ColorAnsiDisplay);
    ComSetCallerKeys(false, true);
    struct Case {
        std::string Typed;
        std::string Keys;
    } cases[] = {
        {"\x1b[A", "\x1b[A"},
        {"\x1b[12;40R", ""},
        {"\x1b[12;R", "\x1b[12;R"},
        {"\x1b[12345;2R", "\x1b[12345;2R"},
        {"\x1b[1;2Rx\x1b[D", "x\x1b[D"},
        {"\x1b\x1b[1;2R", "\x1b"},
    };
    for (const Case& c : cases) {
        for (char byte : c.Typed) ComReceive(static_cast<uint8_t>(byte));
        std::string keys;
        while (ComKeyWaiting()) keys += static_cast<char>(ComReadKey());
        EXPECT_EQ(keys, c.Keys) << c.Typed;
    }
    // A lone ESC may begin a report; half a second on it is the caller's key.
    ComReceive(27);
    EXPECT_FALSE(ComKeyWaiting());
    const uint32_t start = ReadClockTicks();
    EXPECT_EQ(DoorWaitKey(), 27);
    EXPECT_NEAR(ReadClockTicks() - start, 9, 1);
}

// A note of CP437 letters and lines from the other player, and the turn after it.
class CharsetNoteCall : public TurnCall {};

TEST_F(CharsetNoteCall, TheNoteAndTheBoardOfATurn) {
    TestGame game = Running(2);
    game.Note = {"Caf\x82 au lait \xAE\x9C 5\xAF \xF8\xFB", "\xC9\xCD\xBB \xB0\xB1\xB2 \xE0\xE1\xE2", "Bonne chance!"};
    const std::vector<std::string> keys = {"t", "1\r", "x", "\r", "m", "a", "g", "l", "q", "y", "\r", "x"};
    Put(game);
    const CallResult cp437 = Call("Bob Stone", {6, 5}, keys);
    const std::string saved = Slot();
    Put(game);
    SetCharset("utf-8");
    const CallResult utf8 = Call("Bob Stone", {6, 5}, keys);
    SetCharset(nullptr);
    ASSERT_NE(cp437.Sent.find("Your Turn Is Saved"), std::string::npos);
    EXPECT_EQ(Slot(), saved);
    EXPECT_NE(utf8.Sent.find("Caf\xC3\xA9 au lait \xC2\xAB\xC2\xA3 5\xC2\xBB \xC2\xB0\xE2\x88\x9A"), std::string::npos);
    EXPECT_NE(utf8.Sent.find("\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 \xE2\x96\x91\xE2\x96\x92\xE2\x96\x93 \xCE\xB1\xC3\x9F\xCE\x93"),
              std::string::npos);
    ExpectTheSameScreens(utf8.Sent, cp437.Sent);
}

// UTF-8 from the caller: a character CP437 has is its byte, one it lacks is nothing, and
// a character cut between two reads is put together. A glyph of a control byte is never
// that control: a pasted smiley is no Ctrl-A.
TEST(CallerUtf8Keys, CharactersBecomeTheirCp437Bytes) {
    StartDoorForTest(true, ColorAnsiDisplay);
    ComSetCallerKeys(true, false);
    struct Case {
        std::vector<std::string> Reads;
        std::string Keys;
    } cases[] = {
        {{"abc\r"}, "abc\r"},
        {{"Jos\xC3\xA9"}, "Jos\x82"},
        {{"\xC3", "\xA9", "\xE2\x95", "\x94"}, "\x82\xC9"},
        {{"\xE2\x88\x9A\xC2\xA0\xCF\x80"}, "\xFB\xFF\xE3"},
        {{"\xE2\x82\xAC", "x\xF0\x9F\x98\x80y"}, "xy"},
        {{"\xE2\x98\xBA\xE2\x99\xAA\xE2\x8C\x82"}, ""},
        {{"\x1b[A\x1b[D"}, "\x1b[A\x1b[D"},
        {{"\xC3" "A", "\xA9" "B"}, "AB"},
        {{"\xC0\xAF\xE0\x80\x80\xED\xA0\x80\xF5\x80\x80\x80\xFF"}, ""},
    };
    for (const Case& c : cases) {
        std::string keys;
        for (const std::string& read : c.Reads) {
            for (char byte : read) ComReceive(static_cast<uint8_t>(byte));
            while (ComKeyWaiting()) keys += static_cast<char>(ComReadKey());
        }
        EXPECT_EQ(keys, c.Keys) << c.Reads.at(0);
    }
    // A flush drops a character half come too.
    ComReceive(0xC3);
    ComFlush();
    ComReceive(0xA9);
    ComReceive('z');
    EXPECT_EQ(DoorWaitKey(), 'z');
}

// What the door sends, byte by byte, shows on a UTF-8 terminal as it shows on the PC's
// console: every glyph, the controls, the sequences however the sends cut them, and the
// clears with the cursor homed.
TEST(CallerUtf8Sending, EveryByteShowsAsOnTheConsole) {
    std::string all;
    for (int row = 0; row < 8; ++row) {
        all += "\x1b[" + std::to_string(row + 2) + ";1H";
        for (int byte = row * 32; byte < row * 32 + 32; ++byte)
            if (byte != 27) all += static_cast<char>(byte == 0 ? 1 : byte);
    }
    all += "\x1b[1;1H\x1b[2J\x1b[5;5Hx\x1bX\x1b[1;3\xB0mY\x1b[?2Jz\x1b[0J\x1b[1J";
    for (size_t cut : {size_t{1}, size_t{3}, size_t{4096}}) {
        Utf8Sending sending;
        std::string wire;
        for (size_t at = 0; at < all.size(); at += cut) TranslateForUtf8(sending, all.substr(at, cut), wire);
        const Utf8Reading reading = ReadAsUtf8Terminal(wire);
        ASSERT_TRUE(reading.Valid) << cut << ": " << reading.Problem;
        EXPECT_EQ(reading.ClearsWithoutHome, 0);
        EXPECT_EQ(Looks(CallerView(reading.Cp437)), Looks(CallerView(all))) << cut;
        // Before the clear, too.
        const std::string upTo = all.substr(0, all.find("\x1b[2J"));
        const Utf8Reading before = ReadAsUtf8Terminal(wire.substr(0, wire.find("\x1b[2J")));
        EXPECT_EQ(Looks(CallerView(before.Cp437)), Looks(CallerView(upTo))) << cut;
    }
    std::string wire;
    Utf8Sending sending;
    TranslateForUtf8(sending, "\xFF\x1b[2J\x1b[J\x1b[3J", wire);
    EXPECT_EQ(wire, "\xC2\xA0\x1b[2J\x1b[H\x1b[J\x1b[3J\x1b[H");
}

}  // namespace

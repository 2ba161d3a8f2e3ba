// The real door with a caller whose terminal speaks UTF-8: told by the variable, or asked
// by the door, on a telnet socket held by a stand-in for the caller's terminal that
// answers the cursor-position request as a UTF-8 terminal, as a CP437 one, or not at all.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "support/call.h"
#include "support/caller_connection.h"
#include "support/process.h"
#include "support/records.h"
#include "support/utf8_terminal.h"

namespace {

using Clock = std::chrono::steady_clock;
const std::string Iac = "\xFF";
const std::string Probe = "\r\xC3\xA9\x1b[6n";
constexpr int Handle = 20;

std::string DemoFile(const std::string& name) {
    std::ifstream file(std::string(TAVORELL_DEMO_DIR) + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

enum class Answer { Utf8, Cp437, None };

// The caller's terminal on his end of the socket. Telnet's doubled 255s are made single
// as they come; the first request for the cursor's position is answered as asked.
struct Terminal {
    CallerConnection Line;  // its Received: the bytes as they came
    Answer Answers = Answer::None;
    bool Utf8 = false;      // what it shows the bytes as
    bool Asked = false;
    std::string Wire;       // the bytes as they came, 255s single
    bool PendingIac = false;

    std::string Shown() const {
        if (!Utf8) return Wire;
        return ReadAsUtf8Terminal(Wire).Cp437;
    }
    bool Shows(const std::string& text) const { return ScreenShows(CallerView(Shown()), text); }
    void Take(const char* bytes, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            if (bytes[i] == '\xFF' && !PendingIac) {
                PendingIac = true;
                continue;
            }
            PendingIac = false;
            Wire += bytes[i];
        }
        if (!Asked && Wire.find("\x1b[6n") != std::string::npos) {
            Asked = true;
            if (Answers != Answer::None) Type(Answers == Answer::Utf8 ? "\x1b[1;2R" : "\x1b[1;3R");
        }
    }
    bool ReadSome(int timeoutMs) {
        const size_t before = Line.Received.size();
        if (!Line.ReadSome(timeoutMs)) return false;
        Take(Line.Received.data() + before, Line.Received.size() - before);
        return true;
    }
    // Reads until the screen shows text, then until the door has been quiet a moment: the
    // screen it waits on is whole.
    bool ReadUntil(const std::string& text, double seconds = 5) {
        const auto end = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (!Shows(text)) {
            if (Clock::now() > end) return false;
            ReadSome(50);
        }
        while (ReadSome(150)) {
        }
        return true;
    }
    void Type(const std::string& bytes) const { Line.Type(bytes); }
};

struct Call {
    std::vector<LocalScreen> Screens;  // what the caller saw at each wait for his keys
    std::string Wire;
    std::string Raw;
    bool Utf8 = false;
    int Status = -1;
};

// Ann's call: the display choice, game 3's board, the instructions, both tables, and Q;
// names, a picture with 255s in it, and letters CP437 has beyond ASCII.
Call RunTheCall(const char* charset, Answer answer, bool utf8Terminal) {
    ScratchDirectory dir;
    dir.Write("DOOR32.SYS", Door32Sys(2, std::to_string(Handle)));
    dir.Write("MAINT.DAT", MaintainedToday());
    dir.Write("VORNHIST.DAT", PlayerBytes("Jos\x82 Nu\xA4\x65z", 750, 3, 1, 4) + PlayerBytes("Ann Lee", 100, 1, 1, 2) +
                                  PlayerBytes("Bj\x94rn \x8Fsen", 20, 0, 2, 2));
    dir.Write("VORN3.DAT", RunningGame("Jos\x82 Nu\xA4\x65z", "Ann Lee", 2));
    dir.Write("VORNBRD.ANS", DemoFile("VORNBRD.ANS") + "\xFF\xFF\xFE\xFF\r\n");
    dir.Write("VORNINST.ANS", DemoFile("VORNINST.ANS"));
    Terminal terminal;
    terminal.Answers = answer;
    terminal.Utf8 = utf8Terminal;
    DoorStart start{dir.Path(), {"-3"}};
    if (charset) start.Environment.push_back({"TAVORELL_CALLER_CHARSET", charset});
    start.HandleNumber = Handle;
    Connect(terminal.Line, start);
    DoorProcess door;
    StartDoor(door, start);
    close(start.Handle);
    Call call;
    const std::pair<const char*, std::string> steps[] = {
        {"Choice: ", "c"}, {"Quit to BBS", "d"}, {"Display Which Game", std::string("3\r\0", 3)},
        {"to continue", "\r\n"}, {"Quit to BBS", "i"}, {"to continue", "\r\n"}, {"Quit to BBS", "h"},
        {"to continue", "\r\n"}, {"Quit to BBS", "s"}, {"to continue", "\r\n"}, {"Quit to BBS", "q"},
    };
    for (const auto& [wait, keys] : steps) {
        EXPECT_TRUE(terminal.ReadUntil(wait)) << charset << ": " << wait;
        call.Screens.push_back(CallerView(terminal.Shown()));
        terminal.Type(keys);
    }
    call.Status = door.Wait();
    while (terminal.ReadSome(100)) {
    }
    call.Wire = terminal.Wire;
    call.Raw = terminal.Line.Received;
    call.Utf8 = utf8Terminal;
    return call;
}

void ExpectTheSameScreens(const Call& call, const Call& cp437, const std::string& what) {
    ASSERT_EQ(call.Screens.size(), cp437.Screens.size()) << what;
    for (size_t i = 0; i < call.Screens.size(); ++i)
        EXPECT_EQ(Looks(call.Screens[i]), Looks(cp437.Screens[i])) << what << ", screen " << i;
}

TEST(CharsetProcess, Utf8CallersSeeTheCp437CallsScreens) {
    const Call cp437 = RunTheCall(nullptr, Answer::None, false);
    ASSERT_TRUE(ExitedWithZero(cp437.Status));
    EXPECT_EQ(cp437.Wire.find(Probe), std::string::npos);
    EXPECT_NE(cp437.Wire.find("Jos\x82 Nu\xA4\x65z"), std::string::npos);
    EXPECT_NE(cp437.Raw.find("\xFF\xFF\xFF\xFF\xFE\xFF\xFF\r\n"), std::string::npos);

    struct Case {
        const char* Charset;
        Answer Answers;
        bool Utf8;
    } cases[] = {
        {"utf-8", Answer::None, true},
        {"auto", Answer::Utf8, true},
        {"auto", Answer::Cp437, false},
        {"auto", Answer::None, false},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.Charset) + (c.Answers == Answer::Utf8 ? ", column 2" : c.Answers == Answer::Cp437 ? ", column 3" : "");
        const Call call = RunTheCall(c.Charset, c.Answers, c.Utf8);
        EXPECT_TRUE(ExitedWithZero(call.Status)) << what;
        std::string wire = call.Wire;
        const bool asked = std::string(c.Charset) == "auto";
        EXPECT_EQ(wire.find(Probe), asked ? 6u : std::string::npos) << what;
        if (asked) wire.erase(6, Probe.size());
        if (!c.Utf8) {
            EXPECT_EQ(wire, cp437.Wire) << what;  // every byte as without the variable
            continue;
        }
        const Utf8Reading reading = ReadAsUtf8Terminal(wire);
        EXPECT_TRUE(reading.Valid) << what << ": " << reading.Problem;
        EXPECT_EQ(reading.ClearsWithoutHome, 0) << what;
        EXPECT_NE(wire.find("Jos\xC3\xA9 Nu\xC3\xB1\x65z"), std::string::npos) << what;
        // The picture's 255s went as no-break spaces, which hold no 255 to double.
        EXPECT_NE(wire.find("\xC2\xA0\xC2\xA0\xE2\x96\xA0\xC2\xA0\r\n"), std::string::npos) << what;
        EXPECT_EQ(call.Raw.find('\xFF'), std::string::npos) << what;
        ExpectTheSameScreens(call, cp437, what);
    }
}

}  // namespace

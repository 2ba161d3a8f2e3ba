// The operator's shell on F1: which command processor runs, what the caller sees while
// it does, and both screens as they were once it has ended.
#include "door/shell.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "door/comport.h"
#include "door/input.h"
#include "door/output.h"
#include "door/session.h"
#include "door/status.h"
#include "platform/command.h"
#include "platform/line.h"
#include "support/call.h"
#include "support/painted_screen.h"
#include "support/screens.h"

namespace {

const std::string E = "\x1b";
const std::string F1 = "\x1bOP";

std::string BoxBytes() {
    const std::string edge(35, '\xCD');
    return Goto(22, 11) + Yellow + "\xC9" + edge + "\xBB" + Goto(22, 12) + Yellow + "\xBA" +
           White + " SysOp jumped to DOS - Please wait " + Yellow + "\xBA" + Goto(22, 13) +
           Yellow + "\xC8" + edge + "\xBC";
}

std::string PadTo80(std::string text) {
    text.resize(80, ' ');
    return text;
}

// An environment variable set or unset for the length of a test.
class Variable {
public:
    explicit Variable(const char* name) : name_(name) {
        if (const char* value = std::getenv(name)) saved_ = value;
    }
    ~Variable() {
        if (saved_)
            setenv(name_, saved_->c_str(), 1);
        else
            unsetenv(name_);
    }
    void Set(const std::optional<std::string>& value) {
        if (value)
            setenv(name_, value->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

class ShellTest : public ::testing::Test {
protected:
    ScratchDirectory dir;
    Variable comspec{"COMSPEC"}, shell{"SHELL"};
    LocalScreen before;
    int savedInput = -1;

    ShellTest() {
        unsetenv("TAVORELL_DROPDIR");
        // A real command processor reads its commands from the test's input: it gets none.
        savedInput = dup(STDIN_FILENO);
        const int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, STDIN_FILENO);
        close(nothing);
        // Fake command processors: each says that it ran, and with how many arguments.
        for (const char* name : {"fake-comspec", "fake-shell"}) {
            dir.Write(name, "#!/bin/sh\necho \"$(basename \"$0\") $#\" >> ran.txt\n");
            chmod(Path(name).c_str(), 0755);
        }
    }
    ~ShellTest() override {
        dup2(savedInput, STDIN_FILENO);
        close(savedInput);
    }

    std::string Path(const std::string& name) const { return dir.Path() + "/" + name; }

    void Start(bool remote, std::vector<ScriptStep> steps) {
        StartDoorForTest(remote, ColorAnsiDisplay, std::move(steps));
        Door.FunctionKeyHandler[0] = DoorShell;
        Door.SysopKeysEnabled = true;
        Door.SecurityLevel = 100;
        Door.DisplayModeName = "[Color ANSI]";
        Door.StatusLine1 = "Ann Lee of Springfield, IL at 38400 bps";
        Door.StatusLineHandler = UpdateStatusLine;
        UpdateStatusLine();
        PaintScreen();
        before = HostScreen();
        TakeSent();
    }

    void ExpectScreensAsBefore(const char* what) {
        ExpectScreenPutBack(before, what);
        EXPECT_FALSE(dir.Has("SCREEN.IMG")) << what;
        EXPECT_FALSE(dir.Has("WINDOW.IMG")) << what;
        EXPECT_TRUE(Door.SysopKeysEnabled) << what;
    }
};

TEST_F(ShellTest, TheCommandProcessorIsComspecElseShellElseBinSh) {
    struct Case {
        std::optional<std::string> Comspec, Shell;
        std::string Program;
    } cases[] = {
        {"/opt/dos/command", "/bin/bash", "/opt/dos/command"},
        {std::nullopt, "/bin/bash", "/bin/bash"},
        {"", "/bin/bash", "/bin/bash"},
        {std::nullopt, std::nullopt, "/bin/sh"},
        {"", "", "/bin/sh"},
    };
    for (const Case& c : cases) {
        comspec.Set(c.Comspec);
        shell.Set(c.Shell);
        EXPECT_EQ(ShellProgram(), c.Program);
    }
}

TEST_F(ShellTest, TheCallerWaitsInABoxWhileTheCommandProcessorRuns) {
    struct Case {
        const char* What;
        std::optional<std::string> Comspec, Shell;
        std::string Ran;  // what the fake command processors wrote
    } cases[] = {
        {"COMSPEC before SHELL", Path("fake-comspec"), Path("fake-shell"), "fake-comspec 0\n"},
        {"SHELL when COMSPEC is unset", std::nullopt, Path("fake-shell"), "fake-shell 0\n"},
        {"/bin/sh when neither is set", std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        comspec.Set(c.Comspec);
        shell.Set(c.Shell);
        std::remove(Path("ran.txt").c_str());
        LocalScreen during;
        std::string callerDuring;
        // While the command processor runs: the caller types a key that the menu would act on.
        Start(true, {Key(F1), RunCheck([&] {
                         during = HostScreen();
                         callerDuring = FakeLine().Sent;
                         FakeLineReceive("q");
                     }),
                     Key("x")});
        EXPECT_EQ(DoorReadKey(), 'x') << c.What;  // the caller's q was dropped
        EXPECT_EQ(dir.Read("ran.txt"), c.Ran) << c.What;

        // The operator had the screen to himself, the notice at its top.
        EXPECT_EQ(RowText(during, 1), PadTo80("Type EXIT to return to Tavorell - SN 1.70...")) << c.What;
        for (int row = 2; row <= 25; ++row) EXPECT_EQ(RowText(during, row), std::string(80, ' ')) << c.What << row;
        EXPECT_EQ(during.Row, 2) << c.What;
        EXPECT_EQ(during.Column, 0) << c.What;
        const LocalScreen caller = CallerView(callerDuring);
        EXPECT_EQ(Cells(caller, 22, 12, 37), "\xBA SysOp jumped to DOS - Please wait \xBA") << c.What;
        EXPECT_EQ(Cells(caller, 21, 12, 1), std::string(1, 'A' + 12)) << c.What;

        const std::string sent = TakeSent();
        EXPECT_EQ(sent.substr(0, 3 + BoxBytes().size()), E + "[s" + BoxBytes()) << c.What;
        EXPECT_EQ(sent.substr(sent.size() - 3), E + "[u") << c.What;
        ExpectScreensAsBefore(c.What);
    }
}

// A burst longer than the ring: what the ring cannot take waits in the line, and goes
// with the rest. On a telnet line the command the burst ends in is still one: its
// option byte, which comes after the shell, is no key.
TEST_F(ShellTest, ABurstLongerThanTheRingIsDroppedWhole) {
    comspec.Set(Path("fake-comspec"));
    struct Case {
        const char* What;
        bool Telnet;
        std::string Burst, After;
    } cases[] = {
        {"a plain line", false, std::string(5000, 'q'), "x"},
        {"a telnet line, a command cut at the end", true, std::string(5000, 'q') + "\xFF\xFD", "qx"},
    };
    for (const Case& c : cases) {
        Start(true, {Key(F1), RunCheck([&] { FakeLineReceive(c.Burst); }), Caller(c.After)});
        if (c.Telnet) {
            ComClose();
            Door.ComByHandle = true;
            Door.ComHandle = 5;
            Door.ComTelnet = true;
            ComOpen();
        }
        EXPECT_EQ(DoorReadKey(), 'x') << c.What;
        EXPECT_TRUE(FakeLine().Held.empty()) << c.What;
        EXPECT_FALSE(ComDataReady()) << c.What;
    }
}

TEST_F(ShellTest, ReturnsAtOnceWhenNoShellMayRun) {
    struct Case {
        const char* What;
        bool Remote;
        std::string Comspec;
    } cases[] = {
        {"a command processor that is not there", true, Path("missing")},
        // Whoever types on a local call may be the caller himself.
        {"a local call", false, Path("fake-comspec")},
    };
    for (const Case& c : cases) {
        comspec.Set(c.Comspec);
        Start(c.Remote, {Key(F1), Key("x")});
        EXPECT_EQ(DoorReadKey(), 'x') << c.What;
        EXPECT_FALSE(dir.Has("ran.txt")) << c.What;
        ExpectScreensAsBefore(c.What);
    }
}

}  // namespace

// Drop files as the real door reads them at the start of a call: a time limit far past
// what the door's minute count holds is the longest call it can count.
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/call.h"
#include "support/process.h"
#include "support/records.h"

namespace {

// The caller on a pty of his own, so that the door's terminal shows the operator's status
// rows with the caller's time left.
TEST(DropFileLimits, ATimeLimitPast32BitsIsTheLongestCallNotOneThatIsOver) {
    struct Case {
        const char* What;
        const char* Switch;
        const char* File;
        std::string Content;
    } cases[] = {
        {"DOOR.SYS, 4294967295 minutes", "-S", "DOOR.SYS",
         "COM1:\r\n38400\r\n8\r\n1\r\n\r\n\r\n\r\n\r\n\r\nANN LEE\r\nSPRINGFIELD, IL\r\n\r\n\r\n\r\n100\r\n\r\n\r\n\r\n"
         "4294967295\r\n"},
        {"CHAIN.TXT, 999999999999999 seconds", "-W", "CHAIN.TXT",
         "1\nANN LEE\n\n\n\n\n\n\n\n\n100\n\n\n\n1\n999999999999999\n\n\n\n38400\n1\nBBS\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ScratchDirectory dir;
        dir.Write(c.File, c.Content);
        dir.Write("VORNHIST.DAT", PlayerBytes("Ann Lee", 100));
        dir.Write("MAINT.DAT", MaintainedToday());
        int callerEnd = -1, lineEnd = -1;
        ASSERT_EQ(openpty(&callerEnd, &lineEnd, nullptr, nullptr, nullptr), 0);
        fcntl(callerEnd, F_SETFD, FD_CLOEXEC);
        fcntl(lineEnd, F_SETFD, FD_CLOEXEC);
        DoorProcess door;  // its pty is the operator's terminal
        StartDoor(door, {dir.Path(), {c.Switch}, {{"TAVORELL_COM1", ttyname(lineEnd)}}});
        ASSERT_TRUE(door.ReadUntil("Choice: "));
        ASSERT_EQ(write(callerEnd, "c", 1), 1);  // his first key
        ASSERT_TRUE(door.ReadUntil("Quit to BBS"));
        EXPECT_TRUE(door.ReadUntil("Time left: 32767"));
        door.Drain(0.3);
        EXPECT_FALSE(door.Shows("Time is up!"));
        ASSERT_EQ(write(callerEnd, "q", 1), 1);
        EXPECT_TRUE(ExitedWithZero(door.Wait()));
        EXPECT_NE(door.Output.find("I hope you enjoyed your stay"), std::string::npos);
        EXPECT_EQ(door.Output.find("Time is up!"), std::string::npos);
        close(callerEnd);
        close(lineEnd);
    }
}

}  // namespace

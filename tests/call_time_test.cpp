// The caller's time through the real door: clocks that jump, and limits from drop files
// larger than the door's minute count.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include <ctime>
#include <string>

#include "support/call.h"
#include "support/process.h"

namespace {

// The night the clocks go back in New York: 01:58 EDT on 1 November 2026 is 05:58 UTC,
// and two minutes later it is 01:00 EST. The door runs thirty times as fast as real time,
// so the change comes four seconds into the call.
TEST(CallerTime, TheEndOfDaylightSavingTimeDoesNotEndTheCall) {
    const std::string library = FaketimeLibrary();
    if (library.empty()) GTEST_SKIP() << "faketime is not installed";
    tm at{};
    at.tm_year = 2026 - 1900;
    at.tm_mon = 10;
    at.tm_mday = 1;
    at.tm_hour = 5;
    at.tm_min = 58;
    const long long offset = static_cast<long long>(timegm(&at)) - static_cast<long long>(time(nullptr));
    ScratchDirectory dir;
    dir.Write("DOOR.SYS", DoorSys("COM1:", "Ann Lee", 60));
    DoorProcess door;
    StartDoor(door, {dir.Path(),
                     {"-S"},
                     {{"TZ", "EST5EDT,M3.2.0,M11.1.0"},
                      {"LD_PRELOAD", library},
                      {"FAKETIME", std::to_string(offset) + " x30"},
                      {"ASAN_OPTIONS", "verify_asan_link_order=0"}}});
    ASSERT_TRUE(door.ReadUntil("Choice: "));
    door.Type("c");
    ASSERT_TRUE(door.ReadUntil("Quit to BBS"));
    door.Drain(5);  // two and a half minutes of the door's time: past 02:00 EDT, now 01:00 EST
    ASSERT_FALSE(door.Shows("Time is up!"));
    door.Type("i");
    EXPECT_TRUE(door.ReadUntil("VORNINST.ANS MISSING"));
    door.Type("\r");
    door.Type("q");
    EXPECT_TRUE(ExitedWithZero(door.Wait()));
    EXPECT_NE(door.Output.find("I hope you enjoyed your stay"), std::string::npos);
    EXPECT_EQ(door.Output.find("Time is up!"), std::string::npos);
}

// Limits above 32767 minutes are the longest call the door can count, not a negative
// number that ends the call as it starts.
TEST(CallerTime, LimitsLargerThanTheMinuteCountLeaveTheCallerHisTime) {
    struct Case {
        const char* Switch;
        const char* File;
        std::string Content;
    } cases[] = {
        {"-S", "DOOR.SYS", DoorSys("COM1:", "Ann Lee", 32768)},
        {"-S", "DOOR.SYS", DoorSys("COM1:", "Ann Lee", 99999)},
        {"-W", "CHAIN.TXT", "1\nANN LEE\n\n\n\n\n\n\n\n\n10\n\n\n\n1\n1966080\n\n\n\n38400\n1\nBBS\n"},
        {"-W", "CHAIN.TXT", "1\nANN LEE\n\n\n\n\n\n\n\n\n10\n\n\n\n1\n99999999\n\n\n\n38400\n1\nBBS\n"},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        dir.Write(c.File, c.Content);
        DoorProcess door;
        StartDoor(door, {dir.Path(), {c.Switch}});
        ASSERT_TRUE(door.ReadUntil("Choice: ")) << c.File;
        door.Drain(0.5);
        door.Type("c");
        EXPECT_TRUE(door.ReadUntil("Quit to BBS")) << c.Content;
        door.Type("q");
        EXPECT_TRUE(ExitedWithZero(door.Wait()));
        EXPECT_NE(door.Output.find("I hope you enjoyed your stay"), std::string::npos) << c.Content;
        EXPECT_EQ(door.Output.find("Time is up!"), std::string::npos) << c.Content;
    }
}

// A drop file the door may not read is reported, not taken for an empty call. Root
// reads whatever the modes say, so when the tests run as root the door runs as nobody.
TEST(DropFileModes, ADropFileThatCannotBeReadIsReportedByName) {
    ScratchDirectory dir;
    dir.Write("door.sys", DoorSys("COM1:", "ANN LEE", 60));
    const uid_t user = geteuid() == 0 ? 65534 : 0;
    if (user != 0) {
        ASSERT_EQ(chown(dir.Path().c_str(), user, user), 0);
        ASSERT_EQ(chown((dir.Path() + "/door.sys").c_str(), user, user), 0);
    }
    ASSERT_EQ(chmod((dir.Path() + "/door.sys").c_str(), 0), 0);
    DoorProcess door;
    DoorStart start{dir.Path(), {"-S"}};
    start.PtyIsTerminal = false;
    start.RunAs = user;
    StartDoor(door, start);
    EXPECT_TRUE(ExitedWithZero(door.Wait()));
    EXPECT_NE(door.Piped.find("ERROR CODE: 4"), std::string::npos) << door.Piped;
    EXPECT_NE(door.Piped.find("Unable to find DOOR.SYS (in any letter case) in " +
                              std::filesystem::canonical(dir.Path()).string() + ".  Check configuration."),
              std::string::npos)
        << door.Piped;
    EXPECT_EQ(door.Output, "");  // the caller is sent nothing
    chmod((dir.Path() + "/door.sys").c_str(), 0644);
}

}  // namespace

// The door's switches: the port, the flags, a drop file held by another door, and the
// errors that end the door with their report.
#include "door/commandline.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "door/session.h"
#include "support/call.h"
#include "support/commandline.h"
#include "support/text.h"

namespace {

// With no drop file named, nothing is read for the caller, so the empty scratch directory is
// enough and no error may be reported.
TEST(CommandLine, NoArgumentsIsALocalCallAtTheConsole) {
    ScratchDirectory dir;
    ASSERT_FALSE(Read({}).Reported);
    EXPECT_TRUE(Door.LocalMode);
    EXPECT_EQ(Door.BaudRate, 0u);
    // The leading blank is where the caller's name would stand; a drop file's caller gives "Ann at
    // 2400 bps" in the port test below.
    EXPECT_EQ(Door.UserDescription, " at Console");
    EXPECT_EQ(Door.TimeLimit, 0);
}

TEST(CommandLine, ErrorsEndTheDoorWithTheirReport) {
    ScratchDirectory dir;
    dir.Write("DOOR.SYS", DoorSys("COM1:", "Ann", 60));
    // The report names the directory with links resolved, so the expected text must be built from
    // the canonical path.
    const std::string here = std::filesystem::canonical(dir.Path()).string();
    // The order of the checks shows in the codes: 3F8 is too short and fails as format, 17, while
    // 03X8 has its four places and fails as a number, 18. Eight arguments give 1 although -O is
    // repeated, so repeating -O is not a duplicate. -K with -k is one, because letter case does
    // not count.
    struct Case {
        std::vector<std::string> Arguments;
        int Code;
        std::string Message;
    } cases[] = {
        {{"-S", "-I:G:03F8"}, 17, "Invalid format in -I:i:nnnn."},
        {{"-S", "-I:4:3F8"}, 17, "Invalid format in -I:i:nnnn."},
        {{"-S", "-I4"}, 17, "Invalid format in -I:i:nnnn."},
        {{"-S", "-I:4:03X8"}, 18, "03X8 is not a valid Hexadecimal address in -I statement."},
        {{"-S", "-I:4:03F8", "-I:4:03F8"}, 7, "Duplicate Argument."},
        {{"-Q", "-Q"}, 7, "Duplicate Argument."},
        {{"-K", "-k"}, 7, "Duplicate Argument."},
        {{"-L", "-L"}, 7, "Duplicate Argument."},
        {{"-S", "-O", "-O", "-O", "-O", "-O", "-O", "-O"}, 1, "Command Line Arguments Exceeded."},
        {{"S"}, 2, "Unknown Command Line Argument."},
        {{"-"}, 2, "Unknown Command Line Argument."},
        {{"-P"}, 4, "Unable to find PCBOARD.SYS (in any letter case) in " + here + ".  Check configuration."},
        {{"-D3"}, 4, "Unable to find DORINFO3.DEF (in any letter case) in " + here + ".  Check configuration."},
    };
    for (const Case& c : cases) {
        Outcome o = Read(c.Arguments);
        std::string what = c.Arguments.back();
        ASSERT_TRUE(o.Reported) << what;
        // The line end after the code matters: without it an expected 1 would also match 17 or 18.
        EXPECT_NE(o.Report.find("Tavorell - SN Version: 1.70\nABEND\n\nERROR CODE: " + std::to_string(c.Code) + "\n"),
                  std::string::npos)
            << what << "\n" << o.Report;
        EXPECT_NE(o.Report.find(std::string("\n") + c.Message + "\n"), std::string::npos) << what << "\n" << o.Report;
        // The report writes the time unpadded and the year in full, 10:0:0 and 12/16/2026, where
        // the log line has 10:00:00 and 12/16/26. The first three bytes are a black square in
        // UTF-8.
        EXPECT_NE(o.Report.find("\xE2\x96\xA0 ABEND occurred at: 10:0:0  12/16/2026.\nERROR CODE:"), std::string::npos)
            << o.Report;
        EXPECT_NE(o.Report.find("Check documentation for proper installation of this program.\n"
                                "Report error message to SysOp.\n\nError saved in VORNERR.LOG.\nNow returning to \n"),
                  std::string::npos);
        // The operator finds it in the log with the rest; nobody is known yet.
        const std::string log = dir.Read("VORNERR.LOG");
        const std::string body = ": error " + std::to_string(c.Code) + ": " + c.Message + "\n";
        // Searching backwards from position 0 can match only at the start, so this tests how the
        // log begins.
        EXPECT_EQ(log.rfind("12/16/26 10:00:00 node ", 0), 0u) << log;
        // The size is compared first because the subtraction is unsigned and would wrap on a log
        // shorter than the body.
        EXPECT_TRUE(log.size() > body.size() && log.compare(log.size() - body.size(), body.size(), body) == 0) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        // The next case counts the log's lines again and must find only its own.
        std::filesystem::remove("VORNERR.LOG");
    }
}

// A log that cannot take the line: the report says where it went instead.
TEST(CommandLine, AnErrorTheLogCannotTakeGoesToStandardError) {
    ScratchDirectory dir;
    // A directory of that name cannot be opened for writing even by root, which file permissions
    // would not ensure.
    std::filesystem::create_directory("VORNERR.LOG");
    Outcome o = Read({"-Q", "-Q"});
    ASSERT_TRUE(o.Reported);
    EXPECT_NE(o.Report.find("tavorell: VORNERR.LOG cannot be written (a directory, not a file): 12/16/26 10:00:00 node 0: "
                            "error 7: Duplicate Argument.\n"),
              std::string::npos)
        << o.Report;
    EXPECT_NE(o.Report.find("\nError saved in standard error.\n"), std::string::npos) << o.Report;
}

// Two nodes given one drop file would play one caller on both: the second is told. Nodes
// that share a directory, each with a file of its own, are no such thing.
TEST(CommandLine, ADropFileInUseByAnotherDoorIsReported) {
    ScratchDirectory dir;
    dir.Write("DOOR.SYS", DoorSys("COM1:", "Ann", 60));
    const std::string dorinfo = TextOfLines({"B", "S", "O", "COM1", "38400  BAUD,N,8,1", "", "A", "B", "", "", "5",
                                             "40"});
    dir.Write("DORINFO1.DEF", dorinfo);
    dir.Write("DORINFO2.DEF", dorinfo);
    const std::string here = std::filesystem::canonical(dir.Path()).string();
    const int other = open("DOOR.SYS", O_RDONLY);
    ASSERT_GE(other, 0);
    // A flock lock belongs to the open file, not to the process, so this descriptor can play the
    // other door from within the test. LOCK_NB makes a lock held elsewhere fail the test instead
    // of hanging it.
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    Outcome o = Read({"-S"});
    ASSERT_TRUE(o.Reported);
    EXPECT_NE(o.Report.find("ERROR CODE: 19\n"), std::string::npos) << o.Report;
    const std::string message = "Drop file DOOR.SYS in " + here + " is in use by another door.  Check configuration.";
    EXPECT_NE(o.Report.find("\n" + message + "\n"), std::string::npos) << o.Report;
    // Ann's name stands in the log line, so the drop file's contents are known by the time the
    // lock is refused.
    EXPECT_NE(dir.Read("VORNERR.LOG").find("node 1 Ann: error 19: " + message + "\n"), std::string::npos);
    // Once the other door has gone the file is free again.
    close(other);
    std::filesystem::remove("VORNERR.LOG");
    EXPECT_FALSE(Read({"-S"}).Reported);

    // Node 1 plays DORINFO1.DEF; node 2 in the same directory has its own.
    const int node1 = open("DORINFO1.DEF", O_RDONLY);
    ASSERT_GE(node1, 0);
    ASSERT_EQ(flock(node1, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(Read({"-D2"}).Reported);
    // Both files hold the same text, so the refusal here comes from the lock and shows that it was
    // in force when -D2 passed.
    EXPECT_TRUE(Read({"-D1"}).Reported);
    close(node1);
}

// COM2 alone gives index 1, IRQ 3 and base 0x2F8. A later -I replaces the IRQ and base but leaves
// the index. Its IRQ is one hexadecimal digit, so B is 11, and the colon before it may be left
// out.
TEST(CommandLine, PortSettings) {
    ScratchDirectory dir;
    dir.Write("DOOR.SYS", TextOfLines({"COM2:", "2400", "", "", "", "", "", "", "", "Ann"}));
    struct Case {
        std::vector<std::string> Arguments;
        bool Local;
        int Index, Irq, Base;
    } cases[] = {
        {{"-S"}, false, 1, 3, 0x2F8},
        {{"-S", "-I:5:02E8"}, false, 1, 5, 0x2E8},
        {{"-S", "-I5:02e8"}, false, 1, 5, 0x2E8},
        {{"-S", "-I:B:03E8"}, false, 1, 11, 0x3E8},
        {{"-I:5:02E8", "-S"}, false, 1, 3, 0x2F8},  // -I before the drop file is ignored
        {{"-I:5:02E8"}, true, 0, 4, 0x3F8},
    };
    for (const Case& c : cases) {
        // The last case expects index 0, IRQ 4 and 0x3F8 right after one that left 1, 3 and 0x2F8,
        // so each Read has to begin from the defaults.
        ASSERT_FALSE(Read(c.Arguments).Reported);
        EXPECT_EQ(Door.LocalMode, c.Local);
        EXPECT_EQ(Door.ComIndex, c.Index);
        EXPECT_EQ(Door.ComIrq, c.Irq);
        EXPECT_EQ(Door.ComBase, c.Base);
        if (!c.Local) {
            EXPECT_EQ(Door.UserDescription, "Ann at 2400 bps");
        }
    }
}

TEST(CommandLine, SwitchFlags) {
    ScratchDirectory dir;
    // Text after -O and the switch -X pass without a report, unlike the bare "S" and "-" among the
    // errors above.
    ASSERT_FALSE(Read({"-q", "-L", "-K", "-Ofoo", "-X"}).Reported);
    EXPECT_TRUE(Door.StripBell);
    EXPECT_TRUE(Door.CtsHandshake);
    EXPECT_FALSE(Door.WatchCarrier);
    EXPECT_TRUE(Door.LocalMode);
}

}  // namespace

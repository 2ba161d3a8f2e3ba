// The drop files a BBS leaves for the door (DOOR.SYS, DORINFOn.DEF, PCBOARD.SYS and
// CHAIN.TXT): their fields, the port digit, numbers held to their field, control bytes in
// names, where the file is found, and real files as BBSes and editors write them.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "door/session.h"
#include "support/call.h"
#include "support/commandline.h"
#include "support/text.h"

namespace {

// DOOR.SYS is read by line number: 1 port, 2 speed, 4 node, 10 name, 11 place, 15 security level,
// 19 minutes. Lines the file does not have leave their field empty or 0, as the third case shows.
// Its lines end in a bare carriage return and the second's in a bare line feed, and both must
// split the same way.
TEST(DropFiles, DoorSys) {
    ScratchDirectory dir;
    struct Case {
        std::string Content;
        const char* Name;
        // The description is put together from name, place and speed. An empty place leaves out
        // its "of" part, and a speed of 0 reads "at Console". In the place just the first word
        // gets its capitals changed: "NEW YORK, NY" becomes "New YORK, NY".
        const char* Description;
        // Follows from the port digit and not from the speed: COM0 is local. In the last case the
        // port cannot be read and the call stays local even at 115200 bps.
        bool Local;
        int TimeLimit, Security, Node;
    } cases[] = {
        {TextOfLines({"COM1:", "38400", "8", "3", "", "", "", "", "", "JOHN SMITH", "SPRINGFIELD, IL", "", "", "",
                      "100", "", "", "", "45"}),
         "John Smith", "John Smith of Springfield, IL at 38400 bps", false, 45, 100, 3},
        {TextOfLines({"COM0:", "0", "", "", "", "", "", "", "", "mAry o'neil", "NEW YORK, NY", "", "", "", "20", "", "",
                      "", "10"},
                     "\n"),
         "Mary O'neil", "Mary O'neil of New YORK, NY at Console", true, 10, 20, 0},
        {TextOfLines({"COM3:", "2400", "", "", "", "", "", "", "", "Bo"}, "\r"), "Bo", "Bo at 2400 bps", false, 0,
         0, 0},
        {TextOfLines({"COMX:", "115200", "", "1", "", "", "", "", "", "Al", "", "", "", "", "70000", "", "", "", "x"}),
         "Al", "Al at 115200 bps", true, 0, 65535, 1},  // a bad port letter changes nothing
    };
    for (const Case& c : cases) {
        // The same file is written over for each case, under a name in mixed case that the door
        // has to find all the same.
        dir.Write("Door.Sys", c.Content);
        // Read fills the global Door that the checks below look at, so there is no point in going
        // on after a failed read.
        ASSERT_FALSE(Read({"-S"}).Reported) << c.Name;
        EXPECT_EQ(Door.UserName, c.Name);
        EXPECT_EQ(Door.UserDescription, c.Description);
        EXPECT_EQ(Door.LocalMode, c.Local) << c.Name;
        EXPECT_EQ(Door.TimeLimit, c.TimeLimit) << c.Name;
        EXPECT_EQ(Door.SecurityLevel, c.Security) << c.Name;
        EXPECT_EQ(Door.NodeNumber, c.Node) << c.Name;
    }
}

TEST(DropFiles, Dorinfo) {
    ScratchDirectory dir;
    // The lines are 1 BBS name, 2 and 3 sysop's names, 4 port, 5 speed, 7 and 8 caller's names, 9
    // place, 11 security level and 12 minutes.
    dir.Write("dorinfo1.def", TextOfLines({"Sillwick BBS", "Sam", "Sysop", "COM2", "0 BAUD,N,8,1", "", "JANE", "DOE",
                                           "DALLAS, TX", "", "50", "30", "ignored"}));
    ASSERT_FALSE(Read({"-D12"}).Reported);  // only the third character counts
    EXPECT_EQ(Door.BbsName, "Sillwick BBS");
    EXPECT_EQ(Door.SysopName, "Sam Sysop");
    // COM2 makes the call remote although its speed is 0. The speed alone makes the description
    // say "at Console", so the two can differ.
    EXPECT_FALSE(Door.LocalMode);
    EXPECT_EQ(Door.ComIndex, 1);
    EXPECT_EQ(Door.UserName, "Jane Doe");
    EXPECT_EQ(Door.UserDescription, "Jane Doe of Dallas, TX at Console");
    EXPECT_EQ(Door.SecurityLevel, 50);
    EXPECT_EQ(Door.TimeLimit, 30);
    // The node is the digit of the switch, not a field of the file.
    EXPECT_EQ(Door.NodeNumber, 1);

    // X is no digit, so DOORINFO.DEF is read and the node is 0. The first file is still in the
    // directory, and 19200 shows that it was not the one read.
    dir.Write("DOORINFO.DEF", TextOfLines({"B", "S", "O", "COM0", "19200", "", "A", "B"}, "\n"));
    ASSERT_FALSE(Read({"-DX"}).Reported);
    EXPECT_EQ(Door.BaudRate, 19200u);  // a speed without a blank is read whole
    EXPECT_TRUE(Door.LocalMode);
    EXPECT_EQ(Door.NodeNumber, 0);
    EXPECT_EQ(Door.TimeLimit, 0);  // the file ended before line 12
}

// PCBOARD.SYS is a binary record with fields at fixed offsets from 0: speed in 18 to 22, name in
// 84 to 108, minutes in 109 and 110, node in 111 and port in 125.
TEST(DropFiles, PcboardSys) {
    ScratchDirectory dir;
    std::string bytes(128, ' ');
    bytes.replace(18, 5, "Local");
    // The length 15 is given because the text begins with zero bytes, at which a plain C string
    // would end. With the 10 blanks it fills the 25 bytes of the field exactly, so the minutes
    // behind it do not move.
    bytes.replace(84, 25, std::string("\0\0JOHN Q PUBLIC", 15) + std::string(10, ' '));
    // 0x012C is 300, low byte first.
    bytes[109] = 0x2C;  // 300 minutes, little-endian
    bytes[110] = 0x01;
    // With a blank here the node is 1.
    bytes[111] = ' ';
    bytes[125] = '1';
    dir.Write("PCBOARD.SYS", bytes);
    ASSERT_FALSE(Read({"-P"}).Reported);
    EXPECT_FALSE(Door.LocalMode);  // remote on COM1 while the speed says Local
    EXPECT_EQ(Door.ComIndex, 0);
    EXPECT_EQ(Door.UserName, "John Q Public");
    EXPECT_EQ(Door.UserDescription, "John Q Public at Console");
    EXPECT_EQ(Door.TimeLimit, 300);
    EXPECT_EQ(Door.NodeNumber, 1);

    // The speed is now set to the right of its field, and the blank in front must not keep it from
    // being read.
    bytes[18] = ' ';
    bytes.replace(19, 4, "9600");
    bytes[111] = '4';
    bytes[125] = '7';  // not a port: nothing changes
    // 120 bytes still hold the minutes and the node but not the port at offset 125, so the call
    // stays local.
    dir.Write("PCBOARD.SYS", bytes.substr(0, 120));  // and the file ends before it
    ASSERT_FALSE(Read({"-P"}).Reported);
    EXPECT_EQ(Door.BaudRate, 9600u);
    EXPECT_EQ(Door.NodeNumber, 4);
    EXPECT_TRUE(Door.LocalMode);
    // The name would need bytes up to 108. A field that is cut short counts as missing, so the
    // name is empty and not the first 16 bytes of it.
    dir.Write("PCBOARD.SYS", bytes.substr(0, 100));
    ASSERT_FALSE(Read({"-P"}).Reported);
    EXPECT_EQ(Door.UserName, "");  // its field runs past the end of the file
    EXPECT_EQ(Door.TimeLimit, 0);
}

// The lines used are 2 name, 11 security level, 15 remote or local, 16 seconds left, 20 speed, 21
// port, 22 BBS name and 23 sysop.
TEST(DropFiles, ChainTxt) {
    ScratchDirectory dir;
    struct Case {
        // Seconds become whole minutes, rounded down: 2259.58 / 60 is 37.66 and gives 37, and 59
        // gives 0. Text that is not wholly a number, such as "12a", gives 0 and not its leading
        // digits.
        const char* Seconds;
        int Minutes;
    } cases[] = {{"3600.5", 60}, {"    2259.58", 37}, {"59", 0}, {"7200", 120}, {"12a", 0}, {"", 0}};
    for (const Case& c : cases) {
        dir.Write("CHAIN.TXT", TextOfLines({"1", "ADA LOVELACE", "", "", "", "", "", "", "", "", "80", "", "", "", "1",
                                            c.Seconds, "", "", "", "14400", "4", "Engine BBS", "Charles"},
                                           "\n"));
        ASSERT_FALSE(Read({"-W"}).Reported);
        EXPECT_EQ(Door.TimeLimit, c.Minutes) << c.Seconds;
    }
    // These fields are the same in all the cases, so one look after the last read is enough.
    EXPECT_EQ(Door.UserName, "Ada Lovelace");
    EXPECT_EQ(Door.SecurityLevel, 80);
    EXPECT_FALSE(Door.LocalMode);
    // Port 4 is index 3, and it brings the usual interrupt and address of COM4 with it.
    EXPECT_EQ(Door.ComIndex, 3);
    EXPECT_EQ(Door.ComIrq, 3);
    EXPECT_EQ(Door.ComBase, 0x2E8);
    EXPECT_EQ(Door.BbsName, "Engine BBS");
    EXPECT_EQ(Door.SysopName, "Charles");
    EXPECT_EQ(Door.NodeNumber, 1);
    EXPECT_EQ(Door.UserDescription, "Ada Lovelace at 14400 bps");

    dir.Write("CHAIN.TXT", TextOfLines({"1", "X", "", "", "", "", "", "", "", "", "", "", "", "", "0", "60", "", "", "",
                                        "0", "0"}));
    ASSERT_FALSE(Read({"-W"}).Reported);
    EXPECT_TRUE(Door.LocalMode);
    EXPECT_EQ(Door.ComIndex, 0);  // "0" names no port
}

// Names and places typed at a BBS's prompts reach other callers' screens and the data
// files: a terminal command in one (ESC[2J, a bell, a tab) is dropped as it is read.
TEST(DropFiles, ControlBytesLeaveNamesAndPlaces) {
    ScratchDirectory dir;
    std::string pcboard(128, ' ');
    // 16 bytes with the leading zero counted, plus 9 blanks, fill the 25 bytes of the name.
    pcboard.replace(84, 25, std::string("\0JOHN\x1b[2J\aSMITH\x7f", 16) + std::string(9, ' '));
    // Just the control byte goes; the printable rest of a sequence stays as text, so ESC[2J leaves
    // "[2J". Nothing is put in its place, which is why a bell or tab between two words joins them:
    // "John[2jsmith". Caller names are given new capitals after that, while BBS and sysop names
    // keep theirs.
    struct Case {
        const char* What;
        const char* Switch;
        const char* File;
        std::string Bytes;
        const char* Name;
        const char* Location;
        const char* Bbs;
        const char* Sysop;
    } cases[] = {
        {"DOOR.SYS", "-S", "DOOR.SYS",
         DoorSys("COM1:", "\aJOHN\x1b[2J SMITH\x1b[5m", 60, 100, "SPRING\x1b[31mFIELD,\tIL\x7f"), "John[2j Smith[5m",
         "Spring[31mfield,IL", "", ""},
        {"DORINFO1.DEF", "-D1", "DORINFO1.DEF",
         TextOfLines({"THE\x1b[2J BBS", "SYS\a", "\x1bOP", "COM1", "2400 BAUD,N,8,1", "0", "JOHN\x1b[K", "\tSMITH\a",
                      "DALLAS\x1b[H, TX", "0", "100", "60"}),
         "John[k Smith", "Dallas[h, TX", "THE[2J BBS", "SYS OP"},
        {"PCBOARD.SYS", "-P", "PCBOARD.SYS", pcboard, "John[2jsmith", "", "", ""},
        {"CHAIN.TXT", "-W", "CHAIN.TXT",
         TextOfLines({"1", "ADA\x1b[2J LOVELACE\a", "", "", "", "", "", "", "", "", "80", "", "", "", "1", "60", "", "",
                      "", "14400", "4", "Engine\x1b[1m BBS", "Charles\x07"}),
         "Ada[2j Lovelace", "", "Engine[1m BBS", "Charles"},
    };
    for (const Case& c : cases) {
        dir.Write(c.File, c.Bytes);
        ASSERT_FALSE(Read({c.Switch}).Reported) << c.What;
        EXPECT_EQ(Door.UserName, c.Name) << c.What;
        EXPECT_EQ(Door.UserLocation, c.Location) << c.What;
        EXPECT_EQ(Door.BbsName, c.Bbs) << c.What;
        EXPECT_EQ(Door.SysopName, c.Sysop) << c.What;
        // The cast is needed where char is signed: a byte from 128 up would be negative there and
        // would count as less than 32.
        for (char b : Door.UserDescription) EXPECT_FALSE(static_cast<uint8_t>(b) < 32 || b == 127) << c.What;
    }
}

TEST(DropFiles, FoundInTheBbsNodeDirectoryWhateverTheCase) {
    ScratchDirectory dir;
    std::filesystem::create_directory("node3");
    // The file is in the subdirectory and not in the current one, so it can be found through the
    // variable alone.
    std::ofstream("node3/door.SYS") << DoorSys("COM0:", "NODE CALLER", 20);
    setenv("TAVORELL_DROPDIR", (dir.Path() + "/node3").c_str(), 1);
    Outcome o = Read({"-S"});
    // Taken away before the first check that can leave the test, so a failure here does not send
    // later tests to this directory.
    unsetenv("TAVORELL_DROPDIR");
    ASSERT_FALSE(o.Reported) << o.Report;
    EXPECT_EQ(Door.UserName, "Node Caller");
}

// The lines of a text file, whatever its line ends.
std::vector<std::string> SplitLines(const std::string& bytes) {
    // CR, LF and CR LF each end one line. LF CR counts as two ends, with an empty line between.
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            lines.push_back(line);
            line.clear();
            // Skips the second half of a CR LF. Without this, an empty line would follow each real
            // one and move all later fields off their line numbers.
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            line += bytes[i];
        }
    }
    // Keeps a last line that has no line end; a file that does end in one gets no extra empty
    // line.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// A drop file as other BBSes, editors and hands leave the same content.
struct Reshape {
    const char* What;
    const char* Before;   // put before every field
    const char* After;    // and after it
    const char* LineEnd;  // nullptr: the file's own line ends
    // Puts the three bytes EF BB BF in front of the first field, before any blanks of Before.
    bool ByteOrderMark;
};

std::string Reshaped(const std::string& bytes, const Reshape& how) {
    // With nothing to change, the bytes come back exactly as read, mixed or missing line ends
    // included. Any other shape is split and joined again, with CR LF when LineEnd is null.
    if (!how.LineEnd && !*how.Before && !*how.After && !how.ByteOrderMark) return bytes;
    std::string text = how.ByteOrderMark ? "\xEF\xBB\xBF" : "";
    for (const std::string& line : SplitLines(bytes))
        text += how.Before + line + how.After + (how.LineEnd ? how.LineEnd : "\r\n");
    return text;
}

// Drop files written by real BBSes, read from the shared collection where it exists:
// as written, and with the blanks, tabs, byte-order marks and line ends that other
// writers add.
TEST(DropFiles, RealFilesFromBbses) {
    const std::string shared = TAVORELL_DROPFILES;
    // The collection is not on every machine, so without it the test is skipped and does not fail.
    if (!std::filesystem::exists(shared)) GTEST_SKIP() << "no shared drop files at " << shared;
    // The expected values belong to the file and hold for all the shapes below, so blanks, marks
    // and line ends must not change what is read.
    struct Case {
        const char* File;
        const char* Switch;
        const char* Name;
        const char* Description;
        bool Local;
        int Index, TimeLimit, Security;
    } cases[] = {
        {"door.sys-mystic-1", "-S", "Dexter Cellfish", "Dexter Cellfish of Hokksund at 38400 bps", false, 0, 999, 255},
        {"door.sys-cycon1994-1", "-S", "Corporal Clegg", "Corporal Clegg of Media, PA at Console", true, 0, 32756, 255},
        {"door.sys-edandd-1", "-S", "John Stephenson", "John Stephenson of Kingston, ONT at Console", true, 0, 1440,
         100},
        {"door.sys-mgadvent-1", "-S", "Robbie Whiting", "Robbie Whiting of Berkeley, CA at 38400 bps", true, 0, 33, 10},
        {"door.sys-roo1995-1", "-S", "Frank Boyd", "Frank Boyd of Lsiefj at 19200 bps", false, 3, 998, 9},
        {"door.sys-spaceace-1", "-S", "Bean Zilla", "Bean Zilla of Bbs ARCHIVES at 38400 bps", true, 0, 452, 99},
        {"dorinfo1.def-jezebel-1", "-D1", "Jason Kessler", "Jason Kessler of Port ORCHARD, WA at 38400 bps", false, 1,
         60, 10},
        // An empty last name leaves no blank behind the first.
        {"dorinfo1.def-sonicbbs-1", "-D1", "Anubis", "Anubis at 2400 bps", false, 1, 19, 0},
        {"chain.txt-wwiv4-1", "-W", "Antonin Artaud", "Antonin Artaud at 2400 bps", false, 0, 37, 90},
        {"door32.sys-talisman-1", "-3", "Mason Green", "Mason Green at 38400 bps", false, 0, 90, 100},
        {"door32.sys-talisman-2", "-3", "Robbie Whiting", "Robbie Whiting at 67600 bps", true, 0, 90, 100},
    };
    // LF CR has to be taken as a single line end here: read as two, it would double the line count
    // and put each field on the wrong line. In the last shape the mark comes before a tab, so the
    // mark has to go first for the tab to be seen as leading space.
    const Reshape shapes[] = {
        {"as written", "", "", nullptr, false},
        {"blanks after every field", "", "   ", nullptr, false},
        {"blanks and tabs around every field", " \t", "\t ", nullptr, false},
        {"a byte-order mark", "", "", nullptr, true},
        {"LF CR line ends", "", "", "\n\r", false},
        {"everything at once", "\t", " \t ", "\n\r", true},
    };
    for (const Reshape& shape : shapes) {
        for (const Case& c : cases) {
            // A new directory for each pass, so the drop file of the pass before cannot be read by
            // mistake.
            ScratchDirectory dir;
            // The collection's names are not ones the door looks for, so the letter of the switch
            // picks the name the copy gets.
            std::string name = c.Switch[1] == 'S'   ? "DOOR.SYS"
                               : c.Switch[1] == 'D' ? "DORINFO1.DEF"
                               : c.Switch[1] == '3' ? "DOOR32.SYS"
                                                    : "CHAIN.TXT";
            // Binary, so the line ends arrive as they are in the file.
            std::ifstream in(shared + "/" + c.File, std::ios::binary);
            // The extra parentheses keep the line from being taken as the declaration of a
            // function.
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            dir.Write(name, Reshaped(bytes, shape));
            Outcome o = Read({c.Switch});
            const std::string what = std::string(c.File) + ", " + shape.What;
            ASSERT_FALSE(o.Reported) << what;
            EXPECT_EQ(Door.UserName, c.Name) << what;
            EXPECT_EQ(Door.UserDescription, c.Description) << what;
            EXPECT_EQ(Door.LocalMode, c.Local) << what;
            EXPECT_EQ(Door.ComIndex, c.Index) << what;
            EXPECT_EQ(Door.TimeLimit, c.TimeLimit) << what;
            EXPECT_EQ(Door.SecurityLevel, c.Security) << what;
        }
    }
}

// The limit is a signed 16-bit count of minutes, so 32767 is the most it holds. 32768 kept as its
// low 16 bits would be -32768, a call long over. A negative limit that fits is kept, and blanks or
// tabs around a number do not matter.
TEST(DropFiles, TimeLimitsBeyondTheMinuteCountAreHeldToIt) {
    ScratchDirectory dir;
    struct Case {
        const char* Minutes;
        int TimeLimit;
    } doorSys[] = {{"32767", 32767}, {"32768", 32767}, {"99999", 32767}, {"-5", -5}, {"60 ", 60}, {"\t60", 60}};
    for (const Case& c : doorSys) {
        dir.Write("DOOR.SYS", TextOfLines({"COM1:", "38400 ", "", "2 ", "", "", "", "", "", "JOHN SMITH   ", "", "", "",
                                           "", "100 ", "", "", "", c.Minutes}));
        ASSERT_FALSE(Read({"-S"}).Reported) << c.Minutes;
        EXPECT_EQ(Door.TimeLimit, c.TimeLimit) << c.Minutes;
        EXPECT_EQ(Door.SecurityLevel, 100);
        EXPECT_EQ(Door.NodeNumber, 2);
        EXPECT_EQ(Door.UserName, "John Smith");
        EXPECT_EQ(Door.UserDescription, "John Smith at 38400 bps");
    }
    // The seconds are divided first and held to the range after that: 1966020 / 60 is exactly
    // 32767, one second less gives 32766, and 1966080 would be 32768.
    struct Seconds {
        const char* Seconds;
        int TimeLimit;
    } chainTxt[] = {{"1966020", 32767}, {"1966080", 32767}, {"99999999", 32767}, {"1966019", 32766}};
    for (const Seconds& c : chainTxt) {
        dir.Write("CHAIN.TXT", TextOfLines({"1", "ADA", "", "", "", "", "", "", "", "", "80", "", "", "", "1",
                                            c.Seconds}));
        ASSERT_FALSE(Read({"-W"}).Reported) << c.Seconds;
        EXPECT_EQ(Door.TimeLimit, c.TimeLimit) << c.Seconds;
    }
    // The speed is the number in front of the blanks, and it must not matter how many blanks there
    // are before BAUD.
    dir.Write("DORINFO1.DEF", TextOfLines({"B", "S", "O", "COM1", "38400  BAUD,N,8,1", "", "A", "B", "", "", "5",
                                           "40000"}));
    ASSERT_FALSE(Read({"-D1"}).Reported);
    EXPECT_EQ(Door.BaudRate, 38400u);  // two blanks before BAUD
    EXPECT_EQ(Door.TimeLimit, 32767);
}

// Every number a drop file gives is held to its field: a speed, node, security level or
// time limit past the field's range is the field's largest (or smallest) value, never 0
// and never its low bits.
TEST(DropFiles, NumbersPastTheirFieldHoldItsNearestValue) {
    // The largest value of the 32-bit speed field.
    constexpr uint32_t Fastest = 4294967295u;
    std::string pcboard(128, ' ');
    pcboard.replace(18, 5, "-9999");
    // 0x9C40 is 40000. Read as a signed number it would be -25536 and the call would be over
    // before it began; as an unsigned one it is past 32767 and is held there.
    pcboard[109] = '\x40';  // 40000 minutes, a field without a sign
    pcboard[110] = '\x9C';
    pcboard[125] = '1';
    // Copied after the port is set, so both records are remote calls on COM1. 99999 is the largest
    // speed five digits can give and fits its field, so it is kept as it is.
    std::string pcboardLongest = pcboard;
    pcboardLongest.replace(18, 5, "99999");
    pcboardLongest[109] = pcboardLongest[110] = '\xFF';
    // Values such as 65536 and 4294967296 are chosen because their low 16 or 32 bits are 0, so a
    // number that was cut and not held would show as 0. A $ starts a hexadecimal number: $10000 is
    // 65536 and is held at 65535, and $8000 minutes is 32768 and is held at 32767. Speed, node and
    // security level have no sign, so negative numbers become 0, while the minutes go down to
    // -32768.
    struct Case {
        const char* What;
        const char* Switch;
        const char* File;
        std::string Bytes;
        uint32_t Speed;
        int Node, Security, TimeLimit;
    } cases[] = {
        {"DOOR.SYS, past the top", "-S", "DOOR.SYS",
         TextOfLines({"COM1:", "99999999999", "", "70000", "", "", "", "", "", "ANN", "", "", "", "", "4294967296", "",
                      "", "", "4294967295"}),
         Fastest, 65535, 65535, 32767},
        {"DOOR.SYS, below the bottom", "-S", "DOOR.SYS",
         TextOfLines({"COM1:", "-1", "", "-3", "", "", "", "", "", "ANN", "", "", "", "", "-99999999999", "", "", "",
                      "-99999999999"}),
         0, 0, 0, -32768},
        {"DOOR.SYS, hexadecimal past the top", "-S", "DOOR.SYS",
         TextOfLines({"COM1:", "$123456789", "", "$10000", "", "", "", "", "", "ANN", "", "", "", "", "$FFFFFFFFFF", "",
                      "", "", "$8000"}),
         Fastest, 65535, 65535, 32767},
        {"DORINFO1.DEF, past the top", "-D1", "DORINFO1.DEF",
         TextOfLines({"B", "S", "O", "COM1", "5000000000 BAUD,N,8,1", "", "A", "B", "", "", "65536",
                      "99999999999999999999"}),
         Fastest, 1, 65535, 32767},
        {"DORINFO1.DEF, below the bottom", "-D1", "DORINFO1.DEF",
         TextOfLines({"B", "S", "O", "COM1", "-2400 BAUD,N,8,1", "", "A", "B", "", "", "-1", "-2147483649"}), 0, 1, 0,
         -32768},
        {"PCBOARD.SYS, 40000 minutes and a negative speed", "-P", "PCBOARD.SYS", pcboard, 0, 1, 0, 32767},
        {"PCBOARD.SYS, the largest minutes its field holds", "-P", "PCBOARD.SYS", pcboardLongest, 99999, 1, 0, 32767},
        {"CHAIN.TXT, past the top", "-W", "CHAIN.TXT",
         TextOfLines({"1", "ADA", "", "", "", "", "", "", "", "", "100000", "", "", "", "1", "999999999999999", "", "",
                      "", "4294967296", "1"}),
         Fastest, 1, 65535, 32767},
        {"CHAIN.TXT, below the bottom", "-W", "CHAIN.TXT",
         TextOfLines({"1", "ADA", "", "", "", "", "", "", "", "", "-100000", "", "", "", "1", "-999999999999999.5", "",
                      "", "", "-14400", "1"}),
         0, 1, 0, -32768},
        {"DOOR32.SYS, past the top", "-3", "DOOR32.SYS",
         TextOfLines({"2", "5", "99999999999999999999", "X", "1", "ANN", "a", "65536", "2147483648", "1",
                      "4294967296"}),
         Fastest, 65535, 65535, 32767},
        {"DOOR32.SYS, below the bottom", "-3", "DOOR32.SYS",
         TextOfLines({"2", "5", "-38400", "X", "1", "ANN", "a", "-100", "-4294967296", "1", "-2"}), 0, 0, 0, -32768},
    };
    for (const Case& c : cases) {
        // Several cases share a file name, and a new directory keeps one from reading another's
        // file.
        ScratchDirectory dir;
        dir.Write(c.File, c.Bytes);
        ASSERT_FALSE(Read({c.Switch}).Reported) << c.What;
        EXPECT_EQ(Door.BaudRate, c.Speed) << c.What;
        // In the DORINFO1.DEF cases the node comes from the switch -D1, so it is 1 however large
        // the numbers in the file are.
        EXPECT_EQ(Door.NodeNumber, c.Node) << c.What;
        EXPECT_EQ(Door.SecurityLevel, c.Security) << c.What;
        EXPECT_EQ(Door.TimeLimit, c.TimeLimit) << c.What;
    }
}

TEST(DropFiles, ADropFileThatCannotBeReadIsReported) {
    ScratchDirectory dir;
    // The permissions allow reading, so it is the kind of file that has to be noticed. An ordinary
    // open for reading would wait for a writer that does not come, and the test would hang there.
    ASSERT_EQ(mkfifo("DOOR.SYS", 0644), 0);  // there, but not a file that can be read
    Outcome o = Read({"-S"});
    EXPECT_TRUE(o.Reported);
    EXPECT_NE(o.Report.find("ERROR CODE: 4"), std::string::npos) << o.Report;
    // The report gives the directory with symbolic links resolved, so the expected path is
    // resolved as well; a temporary directory may be reached through a link.
    EXPECT_NE(o.Report.find("Unable to find DOOR.SYS (in any letter case) in " +
                            std::filesystem::canonical(dir.Path()).string() + ".  Check configuration."),
              std::string::npos)
        << o.Report;
}

}  // namespace

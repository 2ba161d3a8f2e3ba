// DOOR32.SYS and the caller on a descriptor the BBS hands over: the drop file's fields,
// the telnet framing of a socket both ways, and a whole call on such a line.
#include <gtest/gtest.h>

#include <filesystem>

#include <cstdlib>

#include "door/comport.h"
#include "door/session.h"
#include "door/text.h"
#include "platform/line.h"
#include "platform/telnet.h"
#include "support/call.h"
#include "support/commandline.h"
#include "support/records.h"
#include "support/screens.h"
#include "support/text.h"

namespace {

TEST(Door32Sys, Fields) {
    struct Case {
        const char* What;
        std::vector<std::string> Arguments;
        const char* File;
        std::string Bytes;
        bool Local, ByHandle;
        int Handle;
        bool Telnet;
        const char* Name;
        int Security, TimeLimit, Node;
        const char* Description;
    } cases[] = {
        {"telnet, CR LF", {"-3"}, "door32.sys",
         TextOfLines(
             {"2", "8", "38400", "Talisman v0.37-dev", "1", "MASON\x1b[2J GREEN\a", "Zzzzrrr", "100", "90", "1", "4"}),
         false, true, 8, true, "Mason[2j Green", 100, 90, 4, "Mason[2j Green at 38400 bps"},
        {"serial, LF", {"-3"}, "Door32.Sys",
         TextOfLines({"1", "20", "19200", "Mystic BBS", "5", "ann lee", "al", "20", "45", "1", "2"}, "\n"), false,
         true, 20, false, "Ann Lee", 20, 45, 2, "Ann Lee at 19200 bps"},
        {"local, CR", {"-3"}, "DOOR32.SYS",
         TextOfLines({"0", "0", "0", "Synchronet", "1", "JO KO", "jk", "255", "58", "0", "1"}, "\r"), true, false, 0,
         false, "Jo Ko", 255, 58, 1, "Jo Ko at Console"},
        // The lines that are not there keep what DOOR.SYS gave; its city is no part of a
        // DOOR32.SYS call.
        {"short, after DOOR.SYS", {"-S", "-3"}, "DOOR32.SYS", TextOfLines({"2", "9", "57600", "X", "1", "BO"}), false,
         true, 9, true, "Bo", 77, 45, 1, "Bo at 57600 bps"},
        {"an unknown comm type changes nothing", {"-3"}, "DOOR32.SYS",
         TextOfLines({"3", "8", "2400", "X", "1", "Cy", "c", "10", "5", "1", "6"}), true, false, 8, false, "Cy", 10,
         5, 6, "Cy at 2400 bps"},
        // Past 32 bits a number is no 0, and no local call.
        {"a comm type past the range changes nothing", {"-S", "-3"}, "DOOR32.SYS",
         TextOfLines({"4294967296", "8", "2400", "X", "1", "Cy", "c", "10", "5", "1", "6"}), false, false, 8, false,
         "Cy", 10, 5, 6, "Cy at 2400 bps"},
        // A line 2 that is no descriptor's number names none, never standard input.
        {"a handle that is no number", {"-3"}, "DOOR32.SYS",
         TextOfLines({"2", "20x", "2400", "X", "1", "Cy", "c", "10", "5", "1", "6"}), false, true, -1, true, "Cy", 10,
         5, 6, "Cy at 2400 bps"},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        dir.Write("DOOR.SYS", DoorSys("COM1:", "X", 45, 77));
        dir.Write(c.File, c.Bytes);
        ASSERT_FALSE(Read(c.Arguments).Reported) << c.What;
        EXPECT_EQ(Door.LocalMode, c.Local) << c.What;
        EXPECT_EQ(Door.ComByHandle, c.ByHandle) << c.What;
        EXPECT_EQ(Door.ComHandle, c.Handle) << c.What;
        EXPECT_EQ(Door.ComTelnet, c.Telnet) << c.What;
        EXPECT_EQ(Door.UserName, c.Name) << c.What;
        EXPECT_EQ(Door.SecurityLevel, c.Security) << c.What;
        EXPECT_EQ(Door.TimeLimit, c.TimeLimit) << c.What;
        EXPECT_EQ(Door.NodeNumber, c.Node) << c.What;
        EXPECT_EQ(Door.UserDescription, c.Description) << c.What;
        EXPECT_EQ(Door.UserLocation, "") << c.What;
        EXPECT_EQ(Door.BbsName, "") << c.What;  // line 4 is the BBS's software
    }
}

TEST(Door32Sys, MissingFileIsReported) {
    ScratchDirectory dir;
    dir.Write("DOOR.SYS", DoorSys("COM1:", "X", 45));
    const Outcome outcome = Read({"-3"});
    ASSERT_TRUE(outcome.Reported);
    const std::string& report = outcome.Report;
    EXPECT_NE(report.find("ERROR CODE: 4\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\nUnable to find DOOR32.SYS (in any letter case) in " +
                          std::filesystem::canonical(dir.Path()).string() + ".  Check configuration.\n"),
              std::string::npos)
        << report;
}

std::string Decoded(TelnetDecoder& decoder, const std::string& bytes) {
    std::string out(bytes.size(), '\0');
    const size_t n = TelnetDecode(decoder, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                  reinterpret_cast<uint8_t*>(out.data()));
    out.resize(n);
    return out;
}

// Every case is read whole, cut in two at every place, and a byte at a time: a read may
// end anywhere in a command.
TEST(Telnet, DecodingWhereverTheReadsAreCut) {
    const std::string iac = "\xFF";
    struct Case {
        const char* What;
        std::string Wire;
        std::string Keys;
    } cases[] = {
        {"plain keys", "ab", "ab"},
        {"a doubled 255", "a" + iac + iac + "b", "a\xFF" "b"},
        {"option negotiation", iac + "\xFB\x01" + "x" + iac + "\xFE\x03" + "y", "xy"},
        {"an option byte of 255", iac + "\xFD" + iac + "q", "q"},
        {"subnegotiation", iac + "\xFA\x18" + std::string(1, '\0') + "ANSI" + iac + "\xF0k", "k"},
        {"a 255 inside a subnegotiation", iac + "\xFA\x1F" + iac + iac + "\x05" + iac + "\xF0k", "k"},
        {"a subnegotiation cut off by a command", iac + "\xFA\x1F" + std::string("\x00\x50", 2) + iac + "\xFB\x01k", "k"},
        {"two-byte commands", iac + "\xF1" + "a" + iac + "\xF6" + iac + "\xF0" + "b" + iac + "A" + "c", "abc"},
        {"CR NUL and CR LF are Enter", std::string("1\r\0", 3) + "2\r\n3", "1\r2\r3"},
        {"CR before anything else stays", "\r\r\n\ra", "\r\r\ra"},
        {"CR before a command", "\r" + iac + iac + "\r" + iac + "\xFD\x01" + "\n", "\r\xFF\r\n"},
        {"LF and NUL on their own are keys", std::string("\n\0x", 3), std::string("\n\0x", 3)},
    };
    for (const Case& c : cases) {
        TelnetDecoder whole;
        EXPECT_EQ(Decoded(whole, c.Wire), c.Keys) << c.What;
        EXPECT_EQ(whole.State, TelnetState::Data) << c.What;
        for (size_t cut = 0; cut <= c.Wire.size(); ++cut) {
            TelnetDecoder decoder;
            std::string keys = Decoded(decoder, c.Wire.substr(0, cut));
            keys += Decoded(decoder, c.Wire.substr(cut));
            EXPECT_EQ(keys, c.Keys) << c.What << ", cut at " << cut;
        }
        TelnetDecoder single;
        std::string keys;
        for (char b : c.Wire) keys += Decoded(single, std::string(1, b));
        EXPECT_EQ(keys, c.Keys) << c.What << ", a byte at a time";
    }
}

// The line as -3 with comm type 2 opens it, in memory.
void OpenTelnetLine() {
    ComClose();
    Door.ComByHandle = true;
    Door.ComHandle = 5;
    Door.ComTelnet = true;
    ComOpen();
}

// A line that takes a byte or a few at a time may cut a doubled 255 in two; its second
// half goes next, before anything else, and the door's count of bytes sent stays its own.
TEST(Telnet, DoubledBytesGoOutWholeThroughALineThatTakesAFewAtATime) {
    for (size_t perTick : {1, 2, 3, 5, 1000}) {
        StartDoorForTest(true, ColorAnsiDisplay);
        OpenTelnetLine();
        FakeLine().BytesPerTick = perTick;
        ComSendBlock("a\xFF\xFF" "b\xFF");
        ComSend('c');
        ComSend(0xFF);  // its second half is still owed when the line is given back
        ComClose();
        EXPECT_EQ(FakeLine().Sent, "a\xFF\xFF\xFF\xFF" "b\xFF\xFF" "c\xFF\xFF") << perTick;
    }
}

TEST(Telnet, EveryByteButTheDoubled255sGoesAsItIs) {
    StartDoorForTest(true, ColorAnsiDisplay);
    OpenTelnetLine();
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    ComSendBlock(all + "\r\n");
    EXPECT_EQ(FakeLine().Sent, all + "\xFF\r\n");
}

TEST(Door32Call, TelnetCallerOnTheHandleTheBbsGave) {
    ScratchDirectory dir;
    dir.Write("door32.sys",
              TextOfLines({"2", "5", "38400", "Talisman", "7", "MASON GREEN", "Zz", "100", "90", "1", "3"}));
    dir.Write("VORNHIST.DAT", PlayerBytes("Mason Green", 100));
    dir.Write("MAINT.DAT", MaintainedForCalls());
    setenv("TAVORELL_COM1", "/dev/ttyS9-not-this", 1);  // names no line of this call
    const std::string iac = "\xFF", naws = iac + "\xFA\x1F" + std::string("\x00\x50\x00\x19", 4) + iac + "\xF0";
    CallResult call = RunCall({"-3"}, {Caller(iac + "\xFB\x1F" + naws + "c"), Snapshot(),
                                       Caller(iac + iac + iac + "\xFD\x01" + "s"), Caller(std::string("\r\0", 2)),
                                       Caller(iac + "\xF1q")});
    unsetenv("TAVORELL_COM1");
    ASSERT_TRUE(call.Ended);
    EXPECT_EQ(FakeLine().Name, "handle 5");
    const LocalScreen& menu = call.Snapshots.at(0);
    const std::string row24 = PadRight("Mason Green at 38400 bps", 44) + " \xB3 Tavorell - SN 1.70";
    EXPECT_EQ(RowText(menu, 24).substr(0, row24.size()), row24);
    EXPECT_EQ(RowText(menu, 25).substr(0, 29), "Security: 100   Time left: 90");
    // The 255 and the commands before S took nothing from it, and Return ended the table.
    const size_t table = call.Sent.find("No completed games yet.");
    ASSERT_NE(table, std::string::npos);
    EXPECT_NE(call.Sent.find("Hit ", table), std::string::npos);
    const std::string farewell = FarewellBytes("Mason Green", "");
    ASSERT_GE(call.Sent.size(), farewell.size());
    EXPECT_EQ(call.Sent.substr(call.Sent.size() - farewell.size()), farewell);
    EXPECT_EQ(Door.NodeNumber, 3);
}

}  // namespace

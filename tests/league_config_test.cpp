// LEAGUE.CFG: a board in no league without it, every setting read and checked with it.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "league/league_config.h"
#include "support/call.h"

namespace {

const std::string Complete =
    "; the Tri-County league\r\n"
    "League = Tri-County Backgammon\r\n"
    "Board = 7\r\n"
    "BoardName = Sillwick BBS\r\n"
    "Address = 1:234/56\r\n"
    "Hub = 1:234/1.2\r\n"
    "HubBoard = 1\r\n"
    "HubKey = 00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF\r\n"
    "Outbound = /var/spool/binkd/outbound\r\n"
    "Inbound = inbound\r\n"
    "KeyFile = league.key\r\n";

TEST(LeagueConfig, EverySettingIsRead) {
    // The second argument is the data directory that relative paths are joined to.
    const LeagueConfigRead read = ParseLeagueConfig(Complete, "/bbs/tavorell");
    ASSERT_TRUE(read.Present);
    ASSERT_EQ(read.Problem, "");
    const LeagueSettings& s = read.Settings;
    EXPECT_EQ(s.League, "Tri-County Backgammon");
    EXPECT_EQ(s.Board, 7);
    EXPECT_EQ(s.BoardName, "Sillwick BBS");
    EXPECT_EQ(FtnAddressText(s.Address), "1:234/56");
    EXPECT_EQ(FtnAddressText(s.Hub), "1:234/1.2");
    EXPECT_EQ(s.HubBoard, 1);
    // Two digits make a byte, so the 64 digits fill bytes 0 to 31: "00" is the first, "11" the
    // second and the closing "FF" the last. Small and capital hexadecimal digits both occur in the
    // line.
    EXPECT_EQ(s.HubKey[0], 0x00);
    EXPECT_EQ(s.HubKey[1], 0x11);
    EXPECT_EQ(s.HubKey[31], 0xFF);
    EXPECT_EQ(s.Outbound, "/var/spool/binkd/outbound");  // absolute paths stay as they are
    EXPECT_EQ(s.Inbound, "/bbs/tavorell/inbound");        // relative ones from the data directory
    EXPECT_EQ(s.KeyFile, "/bbs/tavorell/league.key");
}

// Hands write these files: names in any letter case, blanks around "=", LF or CR LF,
// comments, a byte-order mark, a value with "=" in it.
TEST(LeagueConfig, TheWaysAHandWritesItAreRead) {
    const std::string text =
        "\xEF\xBB\xBF# written by hand\n"
        "\n"
        "  league=A=B League  \n"
        "BOARD\t=\t65535\n"
        "boardname = X\n"
        "address = 2:5020/1.0\n"
        "HUB = 2:5020/9\n"
        "hubboard = 3\n"
        "hubkey = " + std::string(64, 'a') + "\n"
        "outbound = out\n"
        "inbound = /in\n"
        "keyfile = /keys/a.key";  // no line end at the end
    const LeagueConfigRead read = ParseLeagueConfig(text, "data");
    ASSERT_EQ(read.Problem, "");
    // The first "=" ends the name, and later ones belong to the value.
    EXPECT_EQ(read.Settings.League, "A=B League");
    // The highest number a board can have, with tabs in place of blanks around the "=".
    EXPECT_EQ(read.Settings.Board, 65535);
    // Point 0 is the node itself, so it is not shown.
    EXPECT_EQ(FtnAddressText(read.Settings.Address), "2:5020/1");
    EXPECT_EQ(read.Settings.Outbound, "data/out");
    EXPECT_EQ(read.Settings.KeyFile, "/keys/a.key");
}

std::string Replaced(const std::string& line, const std::string& by) {
    std::string text = Complete;
    const size_t at = text.find(line);
    EXPECT_NE(at, std::string::npos) << line;
    text.replace(at, text.find('\n', at) + 1 - at, by);
    return text;
}

TEST(LeagueConfig, ASettingThatCannotBeUsedIsNamedWithItsLine) {
    // A wrong value is reported with its line, a missing setting without one, since it has none.
    // The message spells the setting as the program does, so a second "board" is reported as
    // Board.
    struct Case {
        std::string Text;
        std::string Problem;
    } cases[] = {
        {Replaced("Board = 7", "Board = 0\r\n"), "LEAGUE.CFG line 3: Board: a board's number is 1 to 65535"},
        {Replaced("Board = 7", "Board = 65536\r\n"), "LEAGUE.CFG line 3: Board: a board's number is 1 to 65535"},
        {Replaced("Board = 7", "Board = -7\r\n"), "LEAGUE.CFG line 3: Board: a board's number is 1 to 65535"},
        {Replaced("Board = 7", "Board = 7x\r\n"), "LEAGUE.CFG line 3: Board: a board's number is 1 to 65535"},
        {Replaced("League = ", "League =\r\n"),
         "LEAGUE.CFG line 2: League: the league's name is 1 to 31 letters, digits, blanks or signs"},
        {Replaced("League = ", "League = " + std::string(32, 'L') + "\r\n"),
         "LEAGUE.CFG line 2: League: the league's name is 1 to 31 letters, digits, blanks or signs"},
        {Replaced("League = ", "League = Tri\x1b[2J\r\n"),
         "LEAGUE.CFG line 2: League: the league's name is 1 to 31 letters, digits, blanks or signs"},
        {Replaced("BoardName", "BoardName = me@there\r\n"),
         "LEAGUE.CFG line 4: BoardName: the board's name is 1 to 20 letters, digits, blanks or signs, without @"},
        {Replaced("Address", "Address = 1:234\r\n"),
         "LEAGUE.CFG line 5: Address: \"1:234\" is no address of the form zone:net/node or zone:net/node.point"},
        {Replaced("Hub", "Hub = 0:1/2\r\n"),
         "LEAGUE.CFG line 6: Hub: \"0:1/2\" is no address of the form zone:net/node or zone:net/node.point"},
        {Replaced("HubKey", "HubKey = 0011\r\n"),
         "LEAGUE.CFG line 8: HubKey: the hub's public key is 64 hexadecimal digits"},
        {Replaced("HubKey", "HubKey = " + std::string(63, '0') + "g\r\n"),
         "LEAGUE.CFG line 8: HubKey: the hub's public key is 64 hexadecimal digits"},
        {Replaced("HubBoard", "HubBoard = 0\r\n"), "LEAGUE.CFG line 7: HubBoard: a board's number is 1 to 65535"},
        {Replaced("Inbound", "Inbound =\r\n"), "LEAGUE.CFG line 10: Inbound: the path is empty"},
        {Replaced("Inbound", ""), "LEAGUE.CFG has no Inbound setting"},
        {Replaced("Inbound", "Inbox = in\r\n"), "LEAGUE.CFG line 10: unknown setting \"Inbox\""},
        {Replaced("Inbound", "Inbound in\r\n"), "LEAGUE.CFG line 10: no \"=\" between a setting's name and its value"},
        {Complete + "board = 8\r\n", "LEAGUE.CFG line 12: Board is set a second time"},
        {"", "LEAGUE.CFG has no League setting"},
    };
    for (const Case& c : cases) {
        const LeagueConfigRead read = ParseLeagueConfig(c.Text, "/d");
        // Even an empty text counts as present: it is the file being there that puts the board in
        // a league, and its first missing setting is then the problem.
        EXPECT_TRUE(read.Present);
        EXPECT_EQ(read.Problem, c.Problem) << c.Text;
    }
}

TEST(FtnAddress, ParsesTheFormsMailersUse) {
    // Shown is the address written back in its shortest form; it is not looked at when Valid is
    // false.
    struct Case {
        const char* Text;
        bool Valid;
        const char* Shown;
    } cases[] = {
        {"1:234/56", true, "1:234/56"},     {"1:234/56.7", true, "1:234/56.7"}, {"32767:0/0", true, "32767:0/0"},
        {"1:234/56.0", true, "1:234/56"},   {"0:234/56", false, ""},           {"1:234", false, ""},
        {"1:234/", false, ""},              {"1:/56", false, ""},              {"1:234/56.", false, ""},
        {"1:234/56.7.8", false, ""},        {"1:32768/1", false, ""},          {"1:234/56@fidonet", false, ""},
        {" 1:234/56", false, ""},           {"", false, ""},                   {"1:234/000056", false, ""},
    };
    for (const Case& c : cases) {
        FtnAddress address;
        // The whole text must be an address, so a blank in front or a domain after it is refused.
        // 32767 is accepted as a zone, 32768 is refused as a net, and so is zone 0.
        EXPECT_EQ(ParseFtnAddress(c.Text, address), c.Valid) << c.Text;
        if (c.Valid) {
            EXPECT_EQ(FtnAddressText(address), c.Shown) << c.Text;
        }
    }
}

TEST(LeagueConfig, NoFileIsNoLeagueAndTheFileIsFoundInAnyLetterCase) {
    ScratchDirectory dir;
    // Without the file there is no problem to report, just Present being false.
    EXPECT_FALSE(ReadLeagueConfig(dir.Path()).Present);
    dir.Write("league.cfg", Complete);
    const LeagueConfigRead read = ReadLeagueConfig(dir.Path());
    EXPECT_TRUE(read.Present);
    EXPECT_EQ(read.Problem, "");
    // ReadLeagueConfig joins relative paths to the directory it was given, as ParseLeagueConfig
    // does with its second argument.
    EXPECT_EQ(read.Settings.Inbound, dir.Path() + "/inbound");
}

TEST(LeagueConfig, AFileThatCannotBeReadIsAProblemNotNoLeague) {
    ScratchDirectory dir;
    // A directory in the file's place cannot be read as a file by anybody, root included, whereas
    // taking away the permission to read would not stop root.
    ASSERT_EQ(mkdir((dir.Path() + "/LEAGUE.CFG").c_str(), 0755), 0);
    const LeagueConfigRead read = ReadLeagueConfig(dir.Path());
    // Present must be true here: otherwise the board would quietly run as if it were in no league.
    EXPECT_TRUE(read.Present);
    // The problem must name the file and give the reason, but its exact wording is left open.
    EXPECT_NE(read.Problem.find("LEAGUE.CFG"), std::string::npos) << read.Problem;
    EXPECT_NE(read.Problem.find("directory"), std::string::npos) << read.Problem;
}

}  // namespace

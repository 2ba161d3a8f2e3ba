/*
 * Assembles the expected byte streams from the colour constants and small cursor helpers, so that
 * a test can compare a whole screen as one string. Order matters: a colour sequence stands before
 * the text it colours, and a cursor move names the row before the column. WithoutColour turns such
 * a stream into its colourless form.
 */
#include "support/screens.h"

namespace {
const std::string E = "\x1b";
}

std::string Clear() { return Grey + E + "[2J"; }

std::string Goto(int column, int row) { return E + "[" + std::to_string(row) + ";" + std::to_string(column) + "H"; }

// The 50 blanks cover columns 25 to 74; the line end then takes the cursor away, so it is placed a
// second time.
std::string ClearPrompt() { return Goto(25, 22) + Black + std::string(50, ' ') + "\r\n" + Goto(25, 22); }

std::string DisplayChoiceBytes() {
    return E + "[2J" + "Morvath Software Ltd. Sillwick V1.01\r\nChoose a display option:\r\n" +
           std::string(44, '\xCD') +
           "\r\n[A] - ASCII only         - No Color/Graphics\r\n[M] - Mono Graphics      - No Color\r\n"
           "[C] - Color Graphics     - Color & Graphics\r\n\r\nChoice: ";
}

std::string MainMenuBytes() {
    std::string s = Clear();
    s += E + "[2;1H" + Yellow + std::string(18, ' ') + "Tavorell-SN, Version 1.70 15 January 1993\r\n";
    s += E + "[7;5H" + LightRed + std::string(71, '\xCD') + "\r\n";
    s += E + "[9;36H" + WhiteOnBlue + "Main Menu\r\n" + Black + " ";
    struct {
        int Row;
        char Key;
        const char* Text;
    } entries[] = {{11, 'J', " - Join/Create a game"}, {12, 'T', " - Take your Turn"}, {13, 'D', " - Display Game."},
                   {14, 'I', " - Instructions."},      {15, 'H', " - Hall of Fame."},  {16, 'S', " - Statistics."},
                   {17, 'L', " - Leave Game."},        {19, 'Q', " - Quit to BBS"}};
    // Row 11 becomes a yellow [, a white J, a yellow ] and white text; only the letter Q is light
    // red.
    for (const auto& e : entries) {
        s += E + "[" + std::to_string(e.Row) + ";28H" + Yellow + "[" + (e.Key == 'Q' ? LightRed : White) +
             e.Key + Yellow + "]" + White + e.Text + "\r\n";
    }
    return s;
}

std::string FarewellBytes(const std::string& name, const std::string& bbs) {
    return Clear() + E + "[5;10H" + Yellow + " I hope you enjoyed your stay, " + White + name +
           "\r\n" + E + "[7;10H" + LightBlue + " Now returning to -  " + Yellow + bbs + "\r\n" + E +
           "[2J";
}

std::string WithoutColour(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        // A sequence is taken to end at the first m, H or J: ESC[37;40;1m is skipped, while ESC[2J
        // is copied byte by byte.
        size_t end = s.find_first_of("mHJ", i);
        if (s[i] == '\x1b' && end != std::string::npos && s[end] == 'm') {
            i = end + 1;
            continue;
        }
        out += s[i++];
    }
    return out;
}

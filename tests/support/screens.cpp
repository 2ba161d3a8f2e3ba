#include "support/screens.h"

#include "door/text.h"

namespace {
const std::string E = "\x1b";
}

std::string Colour(int background, int foreground, int blink) {
    bool bold = foreground >= 8;
    const int fg[8] = {30, 34, 32, 36, 31, 35, 33, 37};
    const int bg[8] = {40, 44, 42, 46, 41, 45, 43, 47};
    std::string s = E + "[";
    if (!bold) s += "0m" + E + "[";
    if (blink == 0) s += "0m" + E + "[";
    s += std::to_string(fg[foreground & 7]) + ";" + std::to_string(bg[background & 7]);
    if (bold) s += ";1";
    if (blink) s += ";5";
    return s + "m";
}

std::string Clear() { return Colour(0, 7, 0) + E + "[2J"; }

std::string Goto(int column, int row) { return E + "[" + std::to_string(row) + ";" + std::to_string(column) + "H"; }

std::string ClearPrompt() { return Goto(25, 22) + Colour(0, 0, 0) + std::string(50, ' ') + "\r\n" + Goto(25, 22); }

std::string DisplayChoiceBytes() {
    return E + "[2J" + "Morvath Software Ltd. Sillwick V1.01\r\nChoose a display option:\r\n" +
           std::string(44, '\xCD') +
           "\r\n[A] - ASCII only         - No Color/Graphics\r\n[M] - Mono Graphics      - No Color\r\n"
           "[C] - Color Graphics     - Color & Graphics\r\n\r\nChoice: ";
}

std::string MainMenuBytes() {
    std::string s = Clear();
    s += E + "[2;1H" + Colour(0, 14, 0) + CenterText("Tavorell-SN, Version 1.70 15 January 1993", 78) + "\r\n";
    s += E + "[7;5H" + Colour(0, 12, 0) + std::string(71, '\xCD') + "\r\n";
    s += E + "[9;36H" + Colour(1, 15, 0) + "Main Menu\r\n" + Colour(0, 0, 0) + " ";
    struct {
        int Row;
        char Key;
        const char* Text;
    } entries[] = {{11, 'J', " - Join/Create a game"}, {12, 'T', " - Take your Turn"}, {13, 'D', " - Display Game."},
                   {14, 'I', " - Instructions."},      {15, 'H', " - Hall of Fame."},  {16, 'S', " - Statistics."},
                   {17, 'L', " - Leave Game."},        {19, 'Q', " - Quit to BBS"}};
    for (const auto& e : entries) {
        s += E + "[" + std::to_string(e.Row) + ";28H" + Colour(0, 14, 0) + "[" + Colour(0, e.Key == 'Q' ? 12 : 15, 0) +
             e.Key + Colour(0, 14, 0) + "]" + Colour(0, 15, 0) + e.Text + "\r\n";
    }
    return s;
}

std::string FarewellBytes(const std::string& name, const std::string& bbs) {
    return Clear() + E + "[5;10H" + Colour(0, 14, 0) + " I hope you enjoyed your stay, " + Colour(0, 15, 0) + name +
           "\r\n" + E + "[7;10H" + Colour(0, 9, 0) + " Now returning to -  " + Colour(0, 14, 0) + bbs + "\r\n" + E +
           "[2J";
}

std::string WithoutColour(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        size_t end = s.find_first_of("mHJ", i);
        if (s[i] == '\x1b' && end != std::string::npos && s[end] == 'm') {
            i = end + 1;
            continue;
        }
        out += s[i++];
    }
    return out;
}

#include "door/chat.h"

#include <string>

#include "door/clock.h"
#include "door/comport.h"
#include "door/input.h"
#include "door/output.h"
#include "door/screen_image.h"
#include "door/session.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "platform/watch_server.h"

namespace {

constexpr int OperatorColour = 14;  // yellow
constexpr int CallerColour = 7;     // light grey
constexpr char Esc = 27;

struct ChatHalf {
    int FirstRow, StopRow;  // the half's rows are FirstRow .. StopRow - 1
    int Colour;
    int Column, Row;
    std::string Line;  // what was typed on the current row of the half
};

// The next row of the half, wrapping to its top when it is full. There is always a
// blank row ready below the one being typed on.
void NextLine(const ChatWindow& w, ChatHalf& half) {
    half.Column = w.Left + 1;
    ++half.Row;
    if (half.Row >= half.StopRow) {
        half.Row = half.FirstRow;
        DoorBlankRect(w.Left + 1, half.Row, w.Right - 1, half.Row + 1);
    } else if (half.Row == half.StopRow - 1) {
        DoorBlankRect(w.Left + 1, half.Row, w.Right - 1, half.Row);
    } else {
        DoorBlankRect(w.Left + 1, half.Row, w.Right - 1, half.Row + 1);
    }
    DoorGotoXY(half.Column, half.Row);
}

// The row is full: its unfinished word moves to the next row.
void WrapByWord(const ChatWindow& w, ChatHalf& half) {
    const size_t full = static_cast<size_t>(w.LineWidth - 1);
    size_t cut = full;
    for (size_t position = full; position >= 1; --position)
        if (half.Line[position - 1] == ' ') {
            cut = position;
            break;
        }
    const std::string word = half.Line.substr(cut);
    half.Line = word;
    const int length = static_cast<int>(word.size());
    DoorCursorLeft(length);
    DoorBlanks(length);
    NextLine(w, half);
    DoorWriteColor(0, half.Colour, 0, word, false);
}

void HandleKey(const ChatWindow& w, ChatHalf& half, uint8_t key) {
    if (key == 8) {
        if (half.Column > w.Left + 1) {
            DoorBackOver(' ', 1);
            if (!half.Line.empty()) half.Line.pop_back();
            --half.Column;
        }
    } else if (key == 13) {
        NextLine(w, half);
        half.Line.clear();
    } else if (key >= 32 && key <= 126) {
        DoorWriteColor(0, half.Colour, 0, std::string(1, static_cast<char>(key)), false);
        ++half.Column;
        half.Line += static_cast<char>(key);
        if (half.Line.size() >= static_cast<size_t>(w.LineWidth - 1)) WrapByWord(w, half);
    }
}

void TakeCursor(ChatHalf& half) {
    half.Column = DoorWhereX();
    half.Row = DoorWhereY();
}

// Keys from both sides, one of each a pass, until the operator's ESC. Nothing else is
// watched meanwhile: not the time, not the carrier.
void Converse(const ChatWindow& w, ChatHalf& op, ChatHalf& caller) {
    bool operatorLast = true;
    for (;;) {
        bool escape = false;
        bool idle = true;
        if (LocalKeyPressed()) {
            idle = false;
            const uint8_t key = LocalReadKey();
            // A function or cursor key of the operator is no character of the chat.
            const bool extended = Door.ExtendedKey;
            if (!operatorLast) DoorGotoXY(op.Column, op.Row);
            operatorLast = true;
            if (!extended) {
                escape = key == Esc;
                if (!escape) HandleKey(w, op, key);
            }
            TakeCursor(op);
        }
        if (ComKeyWaiting()) {
            idle = false;
            const uint8_t byte = ComReadKey();
            if (operatorLast) DoorGotoXY(caller.Column, caller.Row);
            operatorLast = false;
            HandleKey(w, caller, byte);
            TakeCursor(caller);
        }
        if (escape) return;
        if (idle) {
            // Nobody could ever press ESC: the operator's terminal is gone, and no
            // watcher is there either.
            if (!HostOperatorKeyboard() && !WatchServerAttached()) return;
            HostWaitUntil(ReadClockTicks() + RestTicks);
        }
    }
}

}  // namespace

ChatWindow ChatGeometry(int textRows) {
    ChatWindow w{};
    const int b = (textRows + 2) / 2;
    w.Top = b / 2;
    w.Bottom = b + b / 2;
    if ((w.Bottom - w.Top + 1) % 2 == 0) ++w.Bottom;
    w.Middle = w.Top + (w.Bottom - w.Top) / 2;
    w.Left = 10;
    w.Right = 70;
    w.LineWidth = w.Right - w.Left - 1;
    return w;
}

void DoorChat() {
    DoorSaveCursor();
    const bool sysopKeys = Door.SysopKeysEnabled;
    Door.SysopKeysEnabled = false;
    const ChatWindow w = ChatGeometry(Door.TextRows);
    SaveScreenImage(w.Left, w.Top, w.Right, w.Bottom, "SCREEN.IMG");
    DoorWriteColor(0, 13, 0, "", false);
    DoorDrawBox(w.Left, w.Top, w.Right, w.Bottom, true);
    DoorGotoXY(w.Left, w.Middle);
    DoorWrite("\xC7", false);
    for (int column = w.Left + 1; column <= w.Right - 1; ++column) DoorWrite("\xC4", false);
    DoorWrite("\xB6", false);
    ChatHalf op{w.Top + 1, w.Middle, OperatorColour, w.Left + 1, w.Top + 1, {}};
    ChatHalf caller{w.Middle + 1, w.Bottom, CallerColour, w.Left + 1, w.Middle + 1, {}};
    DoorGotoXY(12, w.Top);
    DoorLocalColor(0, 15, 0, "Press <ESC> to exit", false);
    DoorGotoXY(op.Column, op.Row);
    DoorWriteColor(0, OperatorColour, 0, "", false);
    ComFlush();
    if (Door.LocalMode) {
        DoorWrite("You cannot talk to yourself!", true);
        DoorDelay(2);
        RepaintScreenImage("SCREEN.IMG");
        Door.StatusLineHandler();
    } else {
        Converse(w, op, caller);
        RepaintScreenImage("SCREEN.IMG");
        Door.StatusLineHandler();
        ComFlush();
    }
    Door.SysopKeysEnabled = sysopKeys;
    DoorRestoreCursor();
}

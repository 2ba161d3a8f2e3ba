#include "door/shell.h"

#include <algorithm>
#include <string>

#include "door/comport.h"
#include "door/output.h"
#include "door/screen_image.h"
#include "door/session.h"
#include "platform/command.h"
#include "platform/host.h"
#include "platform/watch_server.h"

namespace {

const std::string BoxEdge(35, '\xCD');

void DrawWaitBox(int row) {
    DoorGotoXY(22, row);
    DoorWriteColor(0, 14, 0, "\xC9" + BoxEdge + "\xBB", false);
    DoorGotoXY(22, row + 1);
    DoorWriteColor(0, 14, 0, "\xBA", false);
    DoorWriteColor(0, 15, 0, " SysOp jumped to DOS - Please wait ", false);
    DoorWriteColor(0, 14, 0, "\xBA", false);
    DoorGotoXY(22, row + 2);
    DoorWriteColor(0, 14, 0, "\xC8" + BoxEdge + "\xBC", false);
}

// The shell runs at the terminal the operator pressed F1 on: a watcher's, as the
// watcher's own process, or the door's own. On a local call whoever types may be the
// caller himself (a BBS that hands its callers over as local calls): he gets no shell.
void RunOperatorShell(const std::string& notice) {
    if (HostLastKeyFromWatcher()) {
        WatchServerRunShell(notice);
        return;
    }
    if (Door.LocalMode || !HostLendConsole(notice)) return;
    RunCommandProcessor(ShellProgram());
    HostTakeConsoleBack();
}

}  // namespace

void DoorShell() {
    DoorSaveCursor();
    const bool sysopKeys = Door.SysopKeysEnabled;
    Door.SysopKeysEnabled = false;
    ComFlush();
    const int row = (Door.TextRows + 2) / 2 - 1;
    SaveScreenImage(22, row, 59, row + 2, "WINDOW.IMG");
    DrawWaitBox(row);
    // The status rows are not there before the display is chosen: the image ends with
    // the screen.
    SaveScreenImage(1, 1, 80, std::min(Door.TextRows + 2, ScreenRows), "SCREEN.IMG");
    DoorLocalClear();
    const std::string notice = "Type EXIT to return to " + Door.ProgramTitle + " " + Door.ProgramVersion + "...";
    DoorLocalWrite(notice, true);
    DoorLocalWrite("", true);
    RunOperatorShell(notice);
    // What the caller typed meanwhile is dropped, all of it: a burst longer than the
    // ring waits in the line as well. What he types from here on is his.
    ComDiscardInput();
    RestoreScreenImage("SCREEN.IMG");
    Door.StatusLineHandler();
    RepaintScreenImage("WINDOW.IMG");
    // After the repaint, which leaves the cursor behind the box on both screens.
    DoorRestoreCursor();
    Door.SysopKeysEnabled = sysopKeys;
}

#include "door/startup.h"

#include "door/caller_charset.h"
#include "door/clock.h"
#include "door/commandline.h"
#include "door/comport.h"
#include "door/input.h"
#include "door/output.h"
#include "door/screen_image.h"
#include "door/session.h"
#include "door/watch.h"
#include "platform/cp437.h"
#include "platform/host.h"
#include "platform/line.h"

namespace {

// Asks the caller's terminal how it draws a character of two UTF-8 bytes. Its answer
// comes through the ring like his keys; none within a second is a CP437 terminal's.
bool TerminalDrawsUtf8() {
    ComSetCallerKeys(false, true);
    // Before the character set is chosen, so the probe's bytes go as they are.
    ComSendBlock(CharsetProbe);
    const uint32_t start = ReadTicks();
    int column = 0;
    for (;;) {
        if (ComCursorReported(column)) return ProbeAnswerIsUtf8(column);
        if (TimeElapsed(start, 1) || !ComCarrier()) return false;
        HostWaitUntil(DueTick(start, 1));
    }
}

}  // namespace

void DoorInit() {
    Door.LocalBlink = true;
    Door.LocalBold = true;  // so that the first local colour write starts with a reset
    Door.StatusLine1.clear();
    Door.StatusLine2.clear();
    Door.DrawnStatusLine1.clear();
    Door.DrawnStatusLine2.clear();
    Door.StatusForeground = 0;
    Door.StatusBackground = 7;
    Door.TimeUpHandler = DoorTimeUp;
    Door.LostCallerHandler = DoorLostCaller;
    Door.StatusLineHandler = DoNothing;
    Door.FunctionKeyHandler.fill(DoNothing);
    HostOnTerminate(DoorTerminate);
}

void DoorStartup() {
    ReadCommandLine(Door.ErrorLogName, Door.ProgramTitle, Door.ProgramVersion);
    if (!Door.LocalMode) ComOpen();
    // A caller on standard input and output leaves the operator no terminal to use.
    bool console = Door.LocalMode || !LineIsStdio();
    HostAttachConsole(console, console);
    Door.FunctionKeyHandler.fill(DoNothing);
    DoorSetWindow(1, 1);
    // What is not needed for the caller's first byte comes after it: the time zone's
    // file is read for the clock of the day, and a watcher may come any time later.
    NoteCallStart();
    // A local call has the one at the keyboard at the door's own terminal already.
    if (!Door.LocalMode && !HostScripted()) DoorOfferWatch();
}

void DoorChooseCallerCharset() {
    if (Door.LocalMode) return;
    const CharsetChoice choice = CallerCharsetChoice();
    Door.CallerUtf8 = choice == CharsetChoice::Utf8 || (choice == CharsetChoice::Ask && TerminalDrawsUtf8());
    // An answer to the probe that comes late is still no key.
    ComSetCallerKeys(Door.CallerUtf8, choice == CharsetChoice::Ask);
    Door.CallerCharsetName = Door.CallerUtf8 ? "UTF-8" : "CP437";
}

void DoorSelectDisplay() {
    // What the probe printed goes with the display choice's clear.
    DoorChooseCallerCharset();
    DoorLocalClear();
    DoorClearScreen();
    ComFlush();
    DoorWrite("Morvath Software Ltd. Sillwick V1.01", true);
    DoorWrite("Choose a display option:", true);
    DoorWrite(std::string(44, '\xCD'), true);
    DoorWrite("[A] - ASCII only         - No Color/Graphics", true);
    DoorWrite("[M] - Mono Graphics      - No Color", true);
    DoorWrite("[C] - Color Graphics     - Color & Graphics", true);
    DoorNewLine();
    DoorWrite("Choice: ", false);
    char letter = 0;
    for (;;) {
        letter = static_cast<char>(DoorReadKey());
        letter = AsciiUpper(letter);
        if (letter == 'A' || letter == 'M' || letter == 'C') break;
    }
    switch (letter) {
        case 'A': Door.DisplayMode = AsciiDisplay; Door.DisplayModeName = "[ASCII]"; break;
        case 'M': Door.DisplayMode = MonoAnsiDisplay; Door.DisplayModeName = "[Mono ANSI]"; break;
        default: Door.DisplayMode = ColorAnsiDisplay; Door.DisplayModeName = "[Color ANSI]"; break;
    }
    Door.TextRows = 23;
    DoorWriteColor(0, 1, 0, std::string(1, letter), true);
}

void DoorShutdown() {
    DiscardScreenImages();
    DoorWrite("\x1b[2J", false);
    ComFlush();
    if (!Door.LocalMode) ComClose();
}

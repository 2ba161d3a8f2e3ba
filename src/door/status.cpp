#include "door/status.h"

#include "door/clock.h"
#include "door/output.h"
#include "door/session.h"
#include "door/text.h"
#include "platform/host.h"

namespace {

const std::string StatusBar = std::string(" \xB3") + " [F1] Shell - [F2] Chat";

void DrawStatusRow(std::string& line, std::string& drawn, int row, bool force) {
    if (line.size() < 79) line.resize(79, ' ');
    if (line == drawn && !force) return;
    DoorPlaceCursor(1, row);
    DoorLocalColor(Door.StatusBackground, Door.StatusForeground, 0, line, false);
    drawn = Cut(line, 80);
}

// The caller's character set, behind the operator's keys.
std::string CharsetShown() {
    return Door.CallerCharsetName.empty() ? std::string() : " \xB3 " + Door.CallerCharsetName;
}

}  // namespace

void DoorPlaceCursor(int column, int row) { ScreenPlaceCursor(HostScreen(), column - 1, row - 1); }

void DrawStatusLines(bool force) {
    if (Door.StatusLine1.empty() && Door.StatusLine2.empty()) return;
    LocalScreen& screen = HostScreen();
    const Rendition caller = ScreenRendition(screen);
    const uint8_t foreground = Door.CurrentForeground, background = Door.CurrentBackground;
    const int column = DoorWhereX();
    const int row = DoorWhereY();
    // Whatever the caller's text left on (bold, blink, a file's own colours), the rows
    // start from a reset: they are always black on light grey.
    Door.LocalBold = Door.LocalBlink = true;
    DrawStatusRow(Door.StatusLine1, Door.DrawnStatusLine1, Door.TextRows + 1, force);
    DrawStatusRow(Door.StatusLine2, Door.DrawnStatusLine2, Door.TextRows + 2, force);
    DoorPlaceCursor(column, row);
    // The caller's text goes on in exactly the colours it had, blink included.
    ScreenSetRendition(screen, caller);
    Door.CurrentForeground = foreground;
    Door.CurrentBackground = background;
}

void UpdateStatusLine() {
    Door.StatusLine2 = Cut(PadRight("Security: " + IntToText(Door.SecurityLevel), 16) +
                               PadRight("Time left: " + IntToText(DoorMinutesLeft()), 16) +
                               PadRight(Door.DisplayModeName, 12) + StatusBar + CharsetShown(),
                           80);
    DrawStatusLines(false);
}

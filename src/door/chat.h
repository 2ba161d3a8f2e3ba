// The operator's chat with the caller (F2): a window over the screen, split in two
// halves, the operator typing in the upper one and the caller in the lower. Each half
// wraps its lines by word and starts again at its top when it is full. The screen under
// the window is put back on both sides afterwards.
#pragma once

struct ChatWindow {
    int Top, Bottom, Middle;
    int Left, Right;
    int LineWidth;  // the columns inside the frame
};

// The window for a screen whose text rows end at textRows.
ChatWindow ChatGeometry(int textRows);

void DoorChat();

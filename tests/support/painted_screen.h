// A screen full of text for the tests of what covers it for a while (the operator's chat
// and shell): painted before, and found again cell for cell once the cover has gone.
#pragma once
#include <string>
#include <vector>

#include "platform/screen.h"

// Text in every colour over the whole text area, drawn for the caller too; the cursor
// is left inside it.
void PaintScreen();
// The rows of screen the door writes on, without the status rows.
std::vector<Cell> TextArea(const LocalScreen& screen);
// The local screen is before again, cursor included; a remote caller's terminal shows the
// same text area.
void ExpectScreenPutBack(const LocalScreen& before, const std::string& what);

// The operator's two status rows at the bottom of the local screen. The caller never
// sees them.
#pragma once

void DrawStatusLines(bool force);
void UpdateStatusLine();
// Places the local cursor at an absolute 1-based position without writing anything.
void DoorPlaceCursor(int column, int row);

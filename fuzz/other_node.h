// Another node of the same data directory, at moments a whole call's script chooses:
// one that holds the lock for a while, and one that changes a game under the caller.
// Inside one process the door's record locks never conflict with each other, so a node
// that holds the lock is an open file description lock of this process (which does
// conflict with them) or a real second process, a forked child.
#pragma once
#include <cstdint>

// Before the call: the lock file made, and kept open by this process until the end of
// the call (closing any descriptor of it drops every record lock of the process).
void BeginOtherNode();
// how: which byte (the lock, its line), shared or exclusive, by this process or a child.
void OtherNodeTakesLock(uint8_t how);
// The lock given back; before it, change picks what the other node did to the games and
// points meanwhile: nothing, a turn saved, an open game left, a game given back to its mover.
void OtherNodeGivesLockBack(uint8_t change);
// The other node takes a turn of the game in slot: its mark in the lock file, held by
// this process's own description, until EndOtherNode.
void OtherNodeMarksTurn(int slot);
// Every lock of the other node given back, its child gone.
void EndOtherNode();
// After the call and its checks: the lock file closed.
void CloseOtherNode();

// The door's own record locks in VORN.LCK, seen from outside: true when it holds or
// waits in any of them; markedSlot gets the game whose turn it marks, 0 for none. The
// lock and its line are looked at only while the other node holds neither.
bool DoorHoldsLocks(int& markedSlot);

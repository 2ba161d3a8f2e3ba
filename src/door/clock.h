// The door's clock: ticks for waits and pauses, minutes left of the caller's time.
#pragma once
#include <cstdint>

uint32_t ReadTicks();
// The call's start, by the clock of the day and the ticks, from which its minutes count.
void NoteCallStart();
// True when more than seconds have passed since start, by the rules' 18.2 ticks a second.
bool TimeElapsed(uint32_t start, double seconds);
// The first tick at which TimeElapsed(start, seconds) holds: when a wait for it is due.
uint32_t DueTick(uint32_t start, double seconds);
// The first tick at which DoorMinutesLeft changes: the status rows and the time limit
// are due then.
uint32_t NextMinuteTick();

// A pause that does nothing else; bytes the caller sends go on arriving meanwhile.
void DoorDelay(double seconds);
int16_t DoorMinutesLeft();

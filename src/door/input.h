// All keys reach the game here, from the caller's line and the operator's keyboard.
// While it waits, the door keeps the status row current and watches the time limit,
// the carrier and the caller's inactivity; the game never sees those ends.
#pragma once
#include <cstdint>
#include <string>

uint8_t DoorReadKey();
// A key read with a to z as capitals: the game's menus and questions take either case.
char DoorReadUpperKey();
uint8_t DoorWaitKey();
bool DoorKeyPressed();
bool LocalKeyPressed();
uint8_t LocalReadKey();
std::string DoorReadLine(char echo, bool upperCase, int maximum, int background, int foreground, int blink);
void DoorWaitReturn();

// Every end of the call that a wait or a send finds (time up, the caller gone) goes
// through here: the handler ends the program, and should one ever return, the program
// ends here all the same, so that no wait or send goes on for a caller who has gone.
using EndOfCall = void (*)();
[[noreturn]] void DoorEndCallBy(EndOfCall handler);

// A change of the data files is never cut in half. While one is under way, an end that a
// send finds is held instead (true: the send gives up and the change goes on to its
// end); TakeHeldEnd, at the change's end and before every key wait, then ends the call.
bool HoldEndDuringChange(EndOfCall handler);
void TakeHeldEnd();

// The door's own ends of a call.
// What every end after the display choice does first: out of the lock's line, then the
// game's last word (the tables for the BBS). Also for an end the game makes itself.
void DoorBeginCallEnd();
void DoorLostCaller();
void DoorTimeUp();
// SIGTERM or SIGINT: the call is ended in order.
void DoorTerminate();

// The host's test seam: a script of keys, caller bytes, signals, checks and snapshots
// that stands in for the operator's terminal and the caller, handed in one step at a
// time as the door waits on the manual clock. Between the host and its script only;
// tests use the declarations of platform/host.h.
#pragma once
#include "platform/screen.h"

// The next step, when the door has read all input so far (inputRead) and the step's
// delay has passed. Throws ScriptExhausted once the door has waited 20 minutes past the
// last step.
void DeliverScriptStep(bool inputRead, const LocalScreen& screen);
void ResetScript();
// The tick a wait said was due, kept for the test (the scripted clock still steps a tick
// a pass, so that every step of the script comes at its time).
void NoteDueTick(uint32_t dueTick);

// From the host, for the script: the host runs without a terminal; a signal arrives.
void HostStartScript();
void HostRaiseSignal(int signal);

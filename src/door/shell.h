// The operator's shell (F1): the caller is told to wait in a box, the operator gets his
// command processor, and when he leaves it both screens are as they were.
#pragma once

void DoorShell();

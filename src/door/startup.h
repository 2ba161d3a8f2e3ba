// Bringing the door up for a call and taking it down again.
#pragma once

void DoorInit();
void DoorStartup();
// The caller's character set, from TAVORELL_CALLER_CHARSET or by asking his terminal;
// the display choice begins with it.
void DoorChooseCallerCharset();
void DoorSelectDisplay();
void DoorShutdown();

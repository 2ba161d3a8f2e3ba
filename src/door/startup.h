// Bringing the door up for a call and taking it down again.
#pragma once

void DoorInit();
void DoorStartup();
void DoorSelectDisplay();
void DoorShutdown();

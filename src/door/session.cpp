/*
 * Defines the shared session state and its helpers.
 */
#include "door/session.h"

DoorSession Door;

void DoNothing() {}

std::string Cut(std::string text, size_t maximum) {
    // Unguarded, resize would pad shorter text.
    if (text.size() > maximum) text.resize(maximum);
    return text;
}

// The door's fixed screens as the caller receives them, byte for byte.
#pragma once
#include <string>

// The colour sequence DoorWriteColor sends in Color ANSI mode.
std::string Colour(int background, int foreground, int blink);
// DoorClearScreen in Color ANSI mode.
std::string Clear();
// The display choice up to "Choice: ", as sent before a mode is chosen.
std::string DisplayChoiceBytes();
// The title screen and main menu in Color ANSI mode.
std::string MainMenuBytes();
// The farewell and the shutdown's clear, in Color ANSI mode.
std::string FarewellBytes(const std::string& name, const std::string& bbs);
// Bytes with every colour sequence taken out, as Mono ANSI sends them.
std::string WithoutColour(const std::string& bytes);

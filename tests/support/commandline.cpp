/*
 * Starts a local door afresh, reads the given arguments and captures standard error, so a test can
 * see whether reading them ended the program and what was reported.
 */
#include "support/commandline.h"

#include <gtest/gtest.h>

#include "door/commandline.h"
#include "door/session.h"
#include "game/program.h"
#include "support/call.h"

Outcome Read(const std::vector<std::string>& arguments) {
    StartDoorForTest(false, AsciiDisplay);
    ResetProgramState();
    Door.ProgramTitle = "Tavorell - SN";
    Door.ProgramVersion = "1.70";
    ProgramArguments = arguments;
    Outcome outcome;
    // Capture starts after the setup, so the report holds only what the reading wrote.
    testing::internal::CaptureStderr();
    outcome.Reported = EndsProgram([] { ReadCommandLine(Door.ErrorLogName, Door.ProgramTitle, Door.ProgramVersion); });
    outcome.Report = testing::internal::GetCapturedStderr();
    return outcome;
}

#include "door/error_log.h"

#include <gtest/gtest.h>

#include "door/session.h"
#include "game/program.h"
#include "platform/clock.h"
#include "support/call.h"

namespace {

// A fault nothing caught ends the program as every end does (code 0), so the operator
// would learn nothing unless it is written where he looks.
TEST(UnexpectedStop, IsLoggedAndOnStandardError) {
    ScratchDirectory dir;
    ResetProgramState();
    UseManualClock({2026, 12, 16, 10, 0, 0, 0});
    Door.NodeNumber = 2;
    Door.UserName = "Ann Lee";
    testing::internal::CaptureStderr();
    ReportUnexpectedStop("std::bad_alloc");
    const std::string shown = testing::internal::GetCapturedStderr();
    UseRealClock();
    EXPECT_EQ(dir.Read("VORNERR.LOG"), "12/16/26 10:00:00 node 2 Ann Lee: the door stopped: std::bad_alloc\n");
    EXPECT_EQ(shown, "tavorell: the door stopped: std::bad_alloc\n");
}

}  // namespace

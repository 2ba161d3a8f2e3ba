#include <exception>

#include "door/commandline.h"
#include "door/error_log.h"
#include "game/program.h"
#include "platform/host.h"
#include "platform/line.h"

int main(int argc, char** argv) {
    // Before the door makes a descriptor of its own, which could take the number of the
    // caller's line that a drop file names.
    LineNoteHandedOver();
    ProgramArguments.assign(argv + 1, argv + argc);
    HostStart();
    try {
        ProgramMain();
    } catch (const ProgramEnd&) {
    } catch (const std::exception& error) {
        HostRestore();
        ReportUnexpectedStop(error.what());
    } catch (...) {
        HostRestore();
        ReportUnexpectedStop("an exception of no known kind");
    }
    return 0;
}

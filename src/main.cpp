#include <exception>

#include "door/commandline.h"
#include "door/error_log.h"
#include "game/program.h"
#include "platform/host.h"
#include "platform/line.h"

int main(int argc, char** argv) {
    // A descriptor a drop file names must be one the BBS started the door with.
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

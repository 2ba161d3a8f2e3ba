#include "door/watch.h"

#include "door/clock.h"
#include "door/session.h"
#include "platform/watch_server.h"

namespace {

WatchInfo DescribeCall() {
    WatchInfo info;
    info.Node = Door.NodeNumber;
    info.Caller = Door.UserName;
    info.Where = Door.CallerWhereabouts ? Door.CallerWhereabouts() : "menu";
    info.MinutesLeft = DoorMinutesLeft();
    return info;
}

}  // namespace

std::string WatchSocketName() { return "NODE" + std::to_string(Door.NodeNumber) + ".SOCK"; }

// A node whose socket cannot be made (a door of the same node still running, a file of
// that name) runs unwatched: the call itself matters more.
void DoorOfferWatch() { WatchServerOpen(WatchSocketName(), DescribeCall); }

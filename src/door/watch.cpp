#include "door/watch.h"

#include "door/clock.h"
#include "door/error_log.h"
#include "door/session.h"
#include "platform/watch_server.h"

namespace {

WatchInfo DescribeCall() {
    WatchInfo info;
    info.Caller = Door.UserName;
    info.Where = Door.CallerWhereabouts ? Door.CallerWhereabouts() : "menu";
    info.MinutesLeft = DoorMinutesLeft();
    return info;
}

}  // namespace

// The node number stays the drop file's, for the log and the status rows; only the
// socket's name and what watchers are told may differ, so that a second door on a node
// (every CHAIN.TXT door is node 1) is watched too. The operator learns of it here.
void DoorOfferWatch() {
    const WatchOffer offer = WatchServerOpen(Door.NodeNumber, DescribeCall);
    if (offer.Node == Door.NodeNumber) return;
    const std::string asked = std::to_string(Door.NodeNumber);
    std::string what = offer.Taken.empty() ? "" : "node " + asked + " is " + offer.Taken + "; ";
    what += offer.Node < 0 ? "this call runs unwatched" : "this call is watched as node " + std::to_string(offer.Node);
    LogDataError(NodeSocketName(Door.NodeNumber), what, offer.Node < 0 ? offer.Error : 0);
}

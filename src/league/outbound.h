// Handing a packet to the mailer: a Binkley-style outbound directory, as binkd and the
// other mailers of FidoNet keep it. The packet's file goes into the outbound, and a
// line naming it goes into the flow file of the board it is for; the mailer sends it at
// its next session with that board and then deletes it.
//
// The mailer's default zone is taken to be this board's own: mail for it lies in the
// outbound itself, mail for another zone in "outbound.zzz" (the zone in three hex
// digits) beside it, a point's in "nnnnNNNN.pnt" inside the one of its boss.
#pragma once
#include <string>
#include <string_view>

#include "league/league_config.h"

// The flow file for mail to address, without its flavour's extension
// ("/out/00ea0038" for 1:234/56 seen from zone 1).
std::string FlowFileBase(std::string_view outbound, uint16_t ownZone, const FtnAddress& to);

enum class Handed : uint8_t {
    Done,   // the file is in the outbound and named in the flow file
    Busy,   // the mailer is in a session with that board: try again later
    Failed  // the outbound cannot be written; Problem says why
};

struct HandOver {
    Handed Result = Handed::Failed;
    std::string Problem;
};

// Writes the packet's bytes as fileName into the directory of to's packets beside its
// flow file ("/out/00ea0038.tvp/", one for each board, since a packet for several
// boards must be a file for each) and names it in the normal flow file (".flo") of to, with "^" so that the mailer deletes it once sent. The flow
// file is changed only under the mailer's busy flag (".bsy") for that board; a flag
// another program holds leaves everything as it was and answers Busy.
HandOver HandToMailer(const LeagueSettings& settings, const FtnAddress& to, std::string_view fileName,
                      std::string_view bytes);

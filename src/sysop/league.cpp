// tavorell-sysop league: this board's part in a league of boards.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "door/error_log.h"
#include "league/join.h"
#include "league/league_game.h"
#include "league/league_games.h"
#include "league/keys.h"
#include "league/league_config.h"
#include "league/members.h"
#include "league/outbound.h"
#include "league/packet.h"
#include "league/toss.h"
#include "platform/files.h"
#include "platform/wholefile.h"
#include "sysop/shown.h"
#include "sysop/tool.h"

namespace {

// The board's key file: the one given, else LEAGUE.CFG's. A hub makes its key before it
// knows its own public key for HubKey, so LEAGUE.CFG need not be complete for this.
int MakeKeys(const ToolArguments& arguments) {
    // Operand 0 is the word keygen itself, so a file name is operand 1. With one given, LEAGUE.CFG
    // is not read at all.
    std::string path;
    if (arguments.Operands.size() > 1) {
        path = arguments.Operands[1];
    } else {
        const LeagueConfigRead read = ReadLeagueConfig("");
        if (!read.Present) return WrongUse("league", "no LEAGUE.CFG here: name the key file (league keygen FILE)");
        if (!read.Problem.empty())
            return WrongUse("league", Shown(read.Problem) + "; or name the key file (league keygen FILE)");
        path = read.Settings.KeyFile;
    }
    // libsodium has to be initialised before its functions are used, so this comes ahead of making
    // the keys.
    if (!SodiumReady()) {
        Warn("the cryptography library cannot start: no key made");
        return ExitProblems;
    }
    const BoardKeys keys = GenerateBoardKeys();
    // The public key is shown only once the secret key is on disk. Shown earlier, it could be
    // passed on to the league while a failed write had lost its other half.
    if (std::string problem = WriteSecretKeyFile(path, keys); !problem.empty()) {
        Warn(Shown(problem));
        return ExitProblems;
    }
    Say("secret key written to " + Shown(path) + " (only its owner may read it)");
    Say("public key: " + PublicKeyText(keys.Public));
    return ExitDone;
}

// Without a default case a compiler can warn when a new phase has no words here. A value outside
// the enum gives an empty text.
const char* PhaseWords(LeaguePhase phase) {
    switch (phase) {
        case LeaguePhase::Announced: return "open, announced";
        case LeaguePhase::Joining: return "joined here, waiting for its board";
        case LeaguePhase::Open: return "open, made here";
        case LeaguePhase::Playing: return "being played";
        case LeaguePhase::Ended: return "ended, not yet seen here";
    }
    return "";
}

// The names of the packets in one of the league's directories.
std::vector<std::string> PacketsIn(const char* directory) {
    std::vector<std::string> names;
    // A directory that cannot be opened leaves the pointer null: the loop then ends at once and
    // closedir is not called, so a missing directory counts as holding no packets.
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(directory), closedir);
    while (const dirent* entry = d ? readdir(d.get()) : nullptr)
        if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    // readdir promises no order; sorting keeps the list the same from one call to the next.
    std::sort(names.begin(), names.end());
    return names;
}

// The league's games this board holds, and its packets that wait or were kept aside.
int ShowLeagueGames() {
    // Games that cannot be used are collected in problems while the others are still listed. They
    // alone make the exit status a failure: packets held, waiting or refused are shown but do not
    // change it.
    std::vector<std::string> problems;
    const std::vector<LeagueGame> games = ListLeagueGames(&problems);
    Say("games:    " + std::to_string(games.size()));
    for (const LeagueGame& game : games) {
        const std::string second =
            game.Game.Player2 == OpenSeat ? std::string("<OPEN>") : LeaguePlayerName(game, Side::Player2);
        // The first 16 characters of the file name stand for the game, to keep the line short. The
        // state of play is added only in the Playing phase.
        Say("  " + LeagueGameFileName(game.Id).substr(0, 16) + "  " + Shown(LeaguePlayerName(game, Side::Player1)) +
            " vs " + Shown(second) + ", wager " + std::to_string(game.Game.Wager) + ": " + PhaseWords(game.Phase) +
            (game.Phase == LeaguePhase::Playing ? ", " + StateWords(game.Game.State) : ""));
    }
    for (const std::string& problem : problems) Warn("league game " + Shown(problem));
    // The temporary string made for the outbox path lives until PacketsIn has returned, so its
    // c_str() is valid for the whole call.
    const std::vector<std::string> held = PacketsIn(GamesQueueDirectory), aside = PacketsIn(KeptAsideDirectory),
                                   waiting = PacketsIn(std::string(LeagueOutboxDirectory).c_str());
    Say("held:     " + std::to_string(held.size()) + " in " + GamesQueueDirectory + " (waiting for packets before them)");
    Say("outbox:   " + std::to_string(waiting.size()) + " in " + std::string(LeagueOutboxDirectory) +
        " (waiting for the mailer)");
    Say("refused:  " + std::to_string(aside.size()) + " in " + KeptAsideDirectory + " (VORNERR.LOG says why)");
    for (const std::string& name : aside) Say("  " + Shown(name));
    return problems.empty() ? ExitDone : ExitProblems;
}

// The settings as this board will use them, and whether its key is there and, on the
// hub, the one LEAGUE.CFG names as the hub's.
int ShowLeagueStatus(const ToolArguments&) {
    // Works from the settings to the key to the games and stops at the first trouble, so the lines
    // already said show how far the setup is right. No LEAGUE.CFG is a plain answer here, where
    // UsableSettings makes it a failure.
    const LeagueConfigRead read = ReadLeagueConfig("");
    if (!read.Present) {
        Say("no LEAGUE.CFG: this board is in no league");
        return ExitDone;
    }
    if (!read.Problem.empty()) {
        Warn(Shown(read.Problem));
        return ExitProblems;
    }
    const LeagueSettings& s = read.Settings;
    const bool hub = s.Board == s.HubBoard;
    Say("league:   " + Shown(s.League));
    Say("board:    " + std::to_string(s.Board) + " " + Shown(s.BoardName) + " at " + FtnAddressText(s.Address) +
        (hub ? ", the hub" : ""));
    Say("hub:      board " + std::to_string(s.HubBoard) + " at " + FtnAddressText(s.Hub) + ", key " +
        PublicKeyText(s.HubKey));
    Say("outbound: " + Shown(s.Outbound));
    Say("inbound:  " + Shown(s.Inbound));
    if (!SodiumReady()) {
        Warn("the cryptography library cannot start");
        return ExitProblems;
    }
    const KeyFileRead key = ReadSecretKeyFile(s.KeyFile);
    if (!key.Problem.empty()) {
        Warn(Shown(key.Problem));
        return ExitProblems;
    }
    Say("key:      " + Shown(s.KeyFile) + ", public key " + PublicKeyText(key.Keys.Public));
    // Only the hub can make this comparison, since HubKey is the one public key the settings name.
    // A member's own key is shown above without being compared.
    if (hub && key.Keys.Public != s.HubKey) {
        Warn("this board is the hub, but its key is not the one HubKey names: the members would refuse its packets");
        return ExitProblems;
    }
    return ShowLeagueGames();
}

// The settings, or why there are none to use (said on standard error).
bool UsableSettings(LeagueSettings& settings) {
    // Settings are filled before the library is started, so after false the caller must not take
    // them as usable just because they hold values.
    const LeagueConfigRead read = ReadLeagueConfig("");
    if (!read.Present) {
        Warn("no LEAGUE.CFG: this board is in no league");
        return false;
    }
    if (!read.Problem.empty()) {
        Warn(Shown(read.Problem));
        return false;
    }
    settings = read.Settings;
    if (!SodiumReady()) {
        Warn("the cryptography library cannot start");
        return false;
    }
    return true;
}

// The name column is 21 wide because a board's name has at most 20 characters, which leaves at
// least one blank before the address.
void ShowMemberList(const MemberList& list) {
    Say("member list " + std::to_string(list.Serial) + ", idle limit " + std::to_string(list.IdleDays) + " days");
    for (const LeagueMember& m : list.Members)
        Say(PadShown(std::to_string(m.Board), 6) + PadShown(m.Name, 21) + PadShown(FtnAddressText(m.Address), 20) +
            PublicKeyText(m.PublicKey));
}

// The sealed list to the mailer for every member (and a removed one, which so learns
// it is out), but the hub itself.
int HandListToMembers(const LeagueSettings& settings, std::string_view sealed, const MemberList& list,
                      const std::vector<LeagueMember>& alsoTo) {
    // One failed hand-over does not stop the rest: the status remembers it and the loop goes on to
    // the next board.
    int status = ExitDone;
    std::vector<LeagueMember> to = list.Members;
    // Removed boards are no longer in list.Members, so without this they would never be sent the
    // list that leaves them out.
    to.insert(to.end(), alsoTo.begin(), alsoTo.end());
    for (const LeagueMember& member : to) {
        if (member.Board == settings.Board) continue;
        const HandOver handed = HandToMailer(settings, member.Address, PacketFileName(sealed), sealed);
        // Busy and failed differ only in what is said. Both count as a problem, and both are
        // mended by sending the held list again.
        if (handed.Result == Handed::Done) continue;
        status = ExitProblems;
        Warn("board " + std::to_string(member.Board) + ": " +
             (handed.Result == Handed::Busy ? "the mailer is busy with it" : Shown(handed.Problem)) +
             "; 'league members send' sends the list again");
    }
    ShowMemberList(list);
    return status;
}

// The hub's change of the list: sealed with the next serial, kept, and handed out.
int PublishMemberList(const LeagueSettings& settings, const MemberList& list, const std::vector<LeagueMember>& alsoTo) {
    // Expects a list whose serial the caller has already raised. The key is checked first, then
    // the list is sealed, kept and handed out, in that order.
    const KeyFileRead key = ReadSecretKeyFile(settings.KeyFile);
    if (!key.Problem.empty()) {
        Warn(Shown(key.Problem));
        return ExitProblems;
    }
    // A list sealed with another key would not match the HubKey the members have in their
    // settings, so it is stopped before anything is written.
    if (key.Keys.Public != settings.HubKey) {
        Warn("this board's key is not the one HubKey names: only the hub signs the member list");
        return ExitProblems;
    }
    const std::string sealed = SealMemberList(settings, key.Keys, list, static_cast<uint64_t>(std::time(nullptr)));
    // Keeping comes before handing out: if it fails, no member has got a list the hub does not
    // hold. If a hand-over fails afterwards, the kept list is there for 'league members send'.
    if (std::string why = KeepMemberList(settings, sealed, list.Serial); !why.empty()) {
        Warn(Shown(why) + ": the list is as it was");
        return ExitProblems;
    }
    return HandListToMembers(settings, sealed, list, alsoTo);
}

// The list as the hub holds it, sealed, for sending it out again.
bool HeldSealedList(std::string& sealed) {
    // Gives back the very bytes that were sealed, so sending again needs neither the secret key
    // nor a new serial. False means the file could not be read.
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(FindFile("", MemberListFileName), bytes)) return false;
    sealed.assign(bytes.begin(), bytes.end());
    return true;
}

// The requests to join the hub holds, by board.
std::vector<JoinRequest> PendingRequests(const LeagueSettings& settings) {
    // Files that cannot be read or do not open as a request for this league are passed over
    // without a word, so one bad file does not hide the other requests.
    std::vector<JoinRequest> requests;
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(std::string(JoinRequestDirectory).c_str()), closedir);
    while (const dirent* entry = d ? readdir(d.get()) : nullptr) {
        std::vector<uint8_t> bytes;
        if (entry->d_name[0] == '.' ||
            !ReadWholeFile(JoinPath(JoinRequestDirectory, entry->d_name), bytes))
            continue;
        JoinRequest request;
        const std::string_view sealed(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // OpenJoinRequest returns the reason for a refusal, so an empty text means the request was
        // opened.
        if (OpenJoinRequest(settings, sealed, request).empty()) requests.push_back(request);
    }
    std::sort(requests.begin(), requests.end(),
              [](const JoinRequest& a, const JoinRequest& b) { return a.Board < b.Board; });
    return requests;
}

// Prints a command ready to be copied, with the values in the order Members reads them after
// admit. The name is quoted because it may hold blanks, and unquoted it would become several
// operands.
void ShowRequests(const LeagueSettings& settings) {
    for (const JoinRequest& r : PendingRequests(settings))
        Say("board " + std::to_string(r.Board) + " asks to join: tavorell-sysop league members admit " +
            std::to_string(r.Board) + " \"" + Shown(r.Name) + "\" " + FtnAddressText(r.Address) + " " +
            PublicKeyText(r.PublicKey));
}

// league join: this board's request to the hub, through the mailer.
int Join(const ToolArguments&) {
    LeagueSettings settings;
    if (!UsableSettings(settings)) return ExitProblems;
    // Stopped before the key is read or a packet sealed, since the hub would be sending the
    // request to itself.
    if (settings.Board == settings.HubBoard) return WrongUse("league", "the hub is in its league already");
    const KeyFileRead key = ReadSecretKeyFile(settings.KeyFile);
    if (!key.Problem.empty()) {
        Warn(Shown(key.Problem) + " (league keygen makes it)");
        return ExitProblems;
    }
    const std::string sealed = SealJoinRequest(settings, key.Keys, static_cast<uint64_t>(std::time(nullptr)));
    // The request goes to the hub's address alone. Success is reported only for Handed::Done, so a
    // busy mailer leaves the sysop knowing he has to run the command again.
    const HandOver handed = HandToMailer(settings, settings.Hub, PacketFileName(sealed), sealed);
    if (handed.Result != Handed::Done) {
        Warn(handed.Result == Handed::Busy ? "the mailer is busy with the hub: try again in a while"
                                           : Shown(handed.Problem));
        return ExitProblems;
    }
    Say("request to join " + Shown(settings.League) + " as board " + std::to_string(settings.Board) +
        " handed to the mailer for the hub at " + FtnAddressText(settings.Hub));
    Say("read the hub's sysop this board's public key, so that he knows the request is yours:");
    Say(PublicKeyText(key.Keys.Public));
    return ExitDone;
}

// league members [admit BOARD NAME ADDRESS KEY | remove BOARD | idle DAYS | send]
int Members(const ToolArguments& arguments) {
    // With no further operand it lists the members, on any board. Changes are for the hub: each
    // edits a copy of the held list, raises the serial once and publishes the result.
    LeagueSettings settings;
    if (!UsableSettings(settings)) return ExitProblems;
    const HeldMemberList held = ReadHeldMemberList(settings);
    if (!held.Problem.empty()) {
        Warn(Shown(held.Problem));
        return ExitProblems;
    }
    const std::vector<std::string>& o = arguments.Operands;
    if (o.size() == 1) {
        if (held.Present)
            ShowMemberList(held.List);
        else
            Say("no member list yet");
        // Requests are shown on the hub alone, the one board that can answer them.
        if (settings.Board == settings.HubBoard) ShowRequests(settings);
        return ExitDone;
    }
    if (settings.Board != settings.HubBoard) return WrongUse("league", "only the hub changes the member list");
    MemberList list = held.List;
    std::vector<LeagueMember> removed;
    uint16_t admitted = 0;
    const std::string& what = o[1];
    unsigned number = 0;
    // Reads operand i as a number from 1 to most. "12x" stops at the x and is refused, and a
    // number too large for strtoul comes back as its maximum, which is above most. The branches
    // check the operand count before they call it, as it does not test i; number changes only on
    // success.
    const auto numberAt = [&](size_t i, unsigned most) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(o[i].c_str(), &end, 10);
        if (o[i].empty() || *end != '\0' || value == 0 || value > most) return false;
        number = static_cast<unsigned>(value);
        return true;
    };
    // Six operands are members, admit, BOARD, NAME, ADDRESS and KEY. Each is checked before the
    // list is touched, so a wrong one leaves nothing half changed.
    if (what == "admit" && o.size() == 6) {
        LeagueMember member;
        if (!numberAt(2, 65535)) return WrongUse("league", "a board's number is 1 to 65535");
        member.Board = static_cast<uint16_t>(number);
        member.Name = o[3];
        if (!IsBoardName(member.Name))
            return WrongUse("league", "a board's name is 1 to 20 letters, digits, blanks or signs, without @");
        if (!ParseFtnAddress(o[4], member.Address)) return WrongUse("league", "no address: " + Shown(o[4]));
        if (!ParsePublicKeyText(o[5], member.PublicKey))
            return WrongUse("league", "a public key is 64 hexadecimal digits");
        admitted = member.Board;
        // Admitting a number that is in the list replaces its entry, which is how a board gets a
        // new name, address or key. With boards 1, 2 and 5, admitting 2 leaves 1 and 5, appends 2,
        // and sorts back to 1, 2, 5.
        std::erase_if(list.Members, [&](const LeagueMember& m) { return m.Board == member.Board; });
        list.Members.push_back(member);
        std::sort(list.Members.begin(), list.Members.end(),
                  [](const LeagueMember& a, const LeagueMember& b) { return a.Board < b.Board; });
    } else if (what == "remove" && o.size() == 3) {
        if (!numberAt(2, 65535)) return WrongUse("league", "a board's number is 1 to 65535");
        const LeagueMember* member = FindMember(list, static_cast<uint16_t>(number));
        if (!member) {
            Warn("board " + std::to_string(number) + " is no member");
            return ExitProblems;
        }
        // The member is copied before the erase, which moves the list's elements and may leave the
        // pointer on another board or past the end.
        removed.push_back(*member);
        std::erase_if(list.Members, [&](const LeagueMember& m) { return m.Board == number; });
    } else if (what == "idle" && o.size() == 3) {
        if (!numberAt(2, MostIdleDays)) return WrongUse("league", "the idle limit is 1 to 365 days");
        list.IdleDays = static_cast<uint16_t>(number);
    } else if (what == "send" && o.size() == 2) {
        // Sending again returns from this branch, so it never reaches the serial below: the
        // members get the same list under the same number.
        std::string sealed;
        if (!held.Present || !HeldSealedList(sealed)) {
            Warn("no member list to send");
            return ExitProblems;
        }
        return HandListToMembers(settings, sealed, list, {});
    } else {
        return WrongUse("league", "league members [admit BOARD NAME ADDRESS KEY | remove BOARD | idle DAYS | send]");
    }
    // Reached only after admit, remove or idle has changed the copy. A held serial of 7 becomes 8,
    // and the removed board, if there is one, goes along as an extra receiver.
    ++list.Serial;
    // The status can be a failure although the list was kept, when one board's packet could not be
    // handed over. That is why the request's removal goes by the held list and not by this status.
    const int status = PublishMemberList(settings, list, removed);
    // A request is answered once the list the hub holds has the board in.
    if (admitted != 0 && FindMember(ReadHeldMemberList(settings).List, admitted))
        std::remove(JoinPath(JoinRequestDirectory, JoinRequestFileName(admitted)).c_str());
    return status;
}

// league toss: the league's packets the mailer brought, each taken or kept aside, and
// then the packets of this board's games taken into them.
int Toss(const ToolArguments&) {
    LeagueSettings settings;
    if (!UsableSettings(settings)) return ExitProblems;
    TossReport report;
    report.Said = [](const std::string& line) { Say(Shown(line)); };
    report.Warned = [](const std::string& line) { Warn(Shown(line)); };
    // Runs before the games are imported, so that game packets which have just arrived can be
    // taken in the same toss.
    const TossCounts inbound = TossInbound(settings, report);
    Say(std::to_string(inbound.Taken) + " taken, " + std::to_string(inbound.Aside) + " kept aside, " +
        std::to_string(inbound.Left) + " left in the inbound");
    // A key that cannot be read stops the games but not the inbound, whose counts have been said
    // by then.
    const KeyFileRead key = ReadSecretKeyFile(settings.KeyFile);
    if (!key.Problem.empty()) {
        Warn(Shown(key.Problem) + ": the league's games are left as they are");
        return ExitProblems;
    }
    const TossCounts games = ImportGamePackets(settings, key.Keys, static_cast<uint64_t>(std::time(nullptr)), report);
    // Says nothing about games when no packet was touched, while the inbound line above appears
    // even with zeros.
    if (games.Taken + games.Held + games.Aside + games.Left > 0)
        Say("games: " + std::to_string(games.Taken) + " taken, " + std::to_string(games.Held) +
            " held for packets before them, " + std::to_string(games.Aside) + " kept aside, " +
            std::to_string(games.Left) + " left for the next toss");
    // A packet kept aside makes the toss end as a failure, because the sysop should look at it.
    // Packets held or left do not: a later toss can still take them.
    return inbound.Aside + games.Aside > 0 ? ExitProblems : ExitDone;
}

}  // namespace

// The order of the tests matters. keygen and members take operands of their own, so they come
// before the general count check; join with an extra word falls through to that check. Operand 0
// must be there, as it is read without a test.
int LeagueCommand(const ToolArguments& arguments) {
    const std::string& what = arguments.Operands[0];
    if (what == "keygen") return MakeKeys(arguments);
    if (what == "members") return Members(arguments);
    if (what == "join" && arguments.Operands.size() == 1) return Join(arguments);
    if (arguments.Operands.size() > 1) return WrongUse("league", "too many arguments");
    if (what == "toss") return Toss(arguments);
    if (what == "status") return ShowLeagueStatus(arguments);
    return WrongUse("league", "no league command " + Shown(what));
}

/*
 * Turns the league's member list into signed bytes and back, and settles which list a board holds.
 * On the hub, SealMemberList writes the body and has it signed. On a receiving board,
 * CheckMemberListPacket opens the packet, reads its body and compares serials, and KeepMemberList
 * then stores the same sealed bytes under the data lock. ReadHeldMemberList sends the stored file
 * through that check again at each read. Refusals come back as words for the log, with empty text
 * for success.
 */
#include "league/members.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "league/packet.h"
#include "platform/files.h"
#include "platform/wholefile.h"
#include "records/data_change.h"

namespace {

// The view points into the vector and copies nothing, so it holds only while the vector lives
// unchanged.
std::string_view AsText(const std::vector<uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

// Fields go out in the order ReadMemberListBody takes them, so a change here needs the same change
// there. The serial is left out of the body: it travels as the packet's number.
std::string MemberListBody(const MemberList& list) {
    BodyWriter body;
    body.U16(list.IdleDays);
    body.U16(static_cast<uint16_t>(list.Members.size()));
    for (const LeagueMember& member : list.Members) {
        body.U16(member.Board);
        body.Text(member.Name);
        body.Text(FtnAddressText(member.Address));
        body.Fixed(member.PublicKey);
    }
    return body.Bytes;
}

// The list is built in a local and moved out at the end, so a refused body leaves the caller's
// list as it was. Serial stays 0 until the caller sets it from the packet.
std::string ReadMemberListBody(std::string_view bytes, MemberList& list) {
    BodyReader body{bytes};
    MemberList read;
    read.IdleDays = body.U16();
    const uint16_t count = body.U16();
    // The count is only a claim: a body that says 500 members but holds 3 fails while reading the
    // fourth, and the loop ends there.
    for (uint16_t i = 0; i < count && !body.Failed; ++i) {
        LeagueMember member;
        member.Board = body.U16();
        member.Name = body.Text(BoardNameMost);
        const std::string address = body.Text(40);
        body.Fixed(member.PublicKey);
        // Tested before the fields are judged, since failed reads give zeros and empty text: a
        // body cut at a board number would otherwise be reported as board 0.
        if (body.Failed) break;
        if (member.Board == 0) return "a member with board number 0";
        if (!IsBoardName(member.Name)) return "member " + std::to_string(member.Board) + " has no usable name";
        if (!ParseFtnAddress(address, member.Address))
            return "member " + std::to_string(member.Board) + " has no usable address";
        if (FindMember(read, member.Board)) return "board " + std::to_string(member.Board) + " is listed twice";
        read.Members.push_back(std::move(member));
    }
    // Catches both a read that ran short and bytes left over. It comes before the idle limit,
    // which also reads as 0 when the body is cut inside its first two bytes.
    if (!body.AtEnd()) return "the list's bytes are not those of a member list";
    if (read.IdleDays == 0 || read.IdleDays > MostIdleDays) return "an idle limit of " + std::to_string(read.IdleDays) + " days";
    std::sort(read.Members.begin(), read.Members.end(),
              [](const LeagueMember& a, const LeagueMember& b) { return a.Board < b.Board; });
    list = std::move(read);
    return {};
}

// The pointer leads into list.Members and is good only until that vector changes; null means no
// such board. The search needs no order, so it also serves the unsorted list still being read.
const LeagueMember* FindMember(const MemberList& list, uint16_t board) {
    for (const LeagueMember& member : list.Members)
        if (member.Board == board) return &member;
    return nullptr;
}

std::string CheckMemberListPacket(const LeagueSettings& settings, std::string_view sealed, const MemberList& held,
                                  MemberList& list) {
    // The lookup offers one key, the hub's, so a packet naming another sender is refused as
    // unknown even when that board is a member.
    const PacketOpened opened = OpenPacket(sealed, [&settings](uint16_t board) {
        return board == settings.HubBoard ? &settings.HubKey : nullptr;
    });
    if (opened.Problem != PacketProblem::None) return PacketProblemText(opened.Problem);
    const Packet& packet = opened.Packet;
    if (packet.Kind != PacketKind::MemberList) return "not a member list";
    if (packet.League != settings.League) return "a member list of another league (" + packet.League + ")";
    if (packet.GameId != 0 || packet.Number == 0) return "a member list without its serial number";
    // An equal serial is refused as well: with 7 held, 7 is turned away and 8 goes on.
    if (packet.Number <= held.Serial)
        return "an older member list (serial " + std::to_string(packet.Number) + ", this board holds " +
               std::to_string(held.Serial) + ")";
    MemberList read;
    if (std::string why = ReadMemberListBody(packet.Body, read); !why.empty()) return why;
    read.Serial = packet.Number;
    list = std::move(read);
    return {};
}

// A missing file gives Present false and no Problem; an unusable one gives Present true, a Problem
// and an empty List. The check is made against an empty list, whose serial 0 lets a stored serial
// of 1 or more pass.
HeldMemberList ReadHeldMemberList(const LeagueSettings& settings) {
    HeldMemberList held;
    const DataFileLookup file = LookUpDataFile("", MemberListFileName);
    if (file.State == DataFileState::Missing) return held;
    held.Present = true;
    if (file.State == DataFileState::Damaged) {
        held.Problem = std::string(MemberListFileName) + ": " + file.Problem;
        return held;
    }
    std::vector<uint8_t> bytes;
    if (const FileResult read = ReadWholeFile(file.Path, bytes); !read) {
        held.Problem = std::string(MemberListFileName) + ": cannot be read: " + std::strerror(read.Error);
        return held;
    }
    // The file is checked as a packet from the mail would be: a list the hub did not
    // sign is nobody's word, wherever it came from.
    if (std::string why = CheckMemberListPacket(settings, AsText(bytes), MemberList{}, held.List); !why.empty())
        held.Problem = std::string(MemberListFileName) + ": " + why;
    return held;
}

// The sealed bytes are not opened here, so the caller must have had them accepted by
// CheckMemberListPacket and must pass that packet's own number as serial.
std::string KeepMemberList(const LeagueSettings& settings, std::string_view sealed, uint32_t serial) {
    DataChange change(ChangeReport::Quiet);
    // Checked again inside the lock: a toss on another node may have kept a newer list
    // since this one was read.
    if (ChangeGoesOn(change)) {
        const HeldMemberList held = ReadHeldMemberList(settings);
        // A stored file that cannot be used also ends the change, and is left in place with its
        // problem returned.
        if (!held.Problem.empty() || (held.Present && held.List.Serial >= serial)) {
            FinishDataChange(change);
            return held.Problem.empty() ? "an older member list (serial " + std::to_string(serial) +
                                              ", this board holds " + std::to_string(held.List.Serial) + ")"
                                        : held.Problem;
        }
    }
    if (ChangeGoesOn(change)) {
        const std::string path = PathForWriting("", MemberListFileName);
        std::vector<uint8_t> before;
        // The old bytes must be read before ReplaceFile overwrites them, as the undo puts them
        // back; where no file existed, undoing means removing the new one.
        const bool existed = static_cast<bool>(ReadWholeFile(path, before));
        const auto* data = reinterpret_cast<const uint8_t*>(sealed.data());
        if (const FileResult written = ReplaceFile(path, std::span(data, sealed.size()), ReplaceMode::Any); !written)
            FailDataChange(change, ChangeFailure::CannotWrite, MemberListFileName, "could not be written",
                           written.Error);
        else {
            UndoStep undo;
            undo.Do = existed ? UndoStep::Action::PutBack : UndoStep::Action::Remove;
            undo.File = MemberListFileName;
            undo.Path = path;
            undo.Bytes = std::move(before);
            AddUndo(change, std::move(undo));
        }
    }
    if (FinishDataChange(change)) return {};
    return change.Failure == ChangeFailure::Busy ? "the data files are busy"
                                                 : std::string(MemberListFileName) + " could not be written";
}

// The serial is taken as it stands, so the caller must have raised it first: boards refuse a
// number of 0 or one no higher than they hold.
std::string SealMemberList(const LeagueSettings& settings, const BoardKeys& hubKeys, const MemberList& list,
                           uint64_t now) {
    Packet packet;
    packet.Kind = PacketKind::MemberList;
    packet.Sender = settings.HubBoard;
    packet.Recipient = 0;
    packet.League = settings.League;
    packet.Number = list.Serial;
    packet.Created = now;
    packet.Body = MemberListBody(list);
    return SealPacket(packet, hubKeys);
}

#include "league/join.h"

#include "league/packet.h"

namespace {

std::string JoinRequestBody(const LeagueSettings& settings, const BoardKeys& keys) {
    BodyWriter body;
    body.Text(settings.BoardName);
    body.Text(FtnAddressText(settings.Address));
    body.Fixed(keys.Public);
    return body.Bytes;
}

// The body's fields; false when the bytes are no request.
bool ReadJoinRequestBody(std::string_view bytes, JoinRequest& request) {
    BodyReader body{bytes};
    request.Name = body.Text(BoardNameMost);
    const std::string address = body.Text(40);
    body.Fixed(request.PublicKey);
    return body.AtEnd() && IsBoardName(request.Name) && ParseFtnAddress(address, request.Address);
}

}  // namespace

std::string SealJoinRequest(const LeagueSettings& settings, const BoardKeys& keys, uint64_t now) {
    Packet packet;
    packet.Kind = PacketKind::JoinRequest;
    packet.Sender = settings.Board;
    packet.Recipient = settings.HubBoard;
    packet.League = settings.League;
    packet.Number = 1;
    packet.Created = now;
    packet.Body = JoinRequestBody(settings, keys);
    return SealPacket(packet, keys);
}

std::string OpenJoinRequest(const LeagueSettings& settings, std::string_view sealed, JoinRequest& request) {
    // The key is read from the body before anything is believed; the signature then
    // says whether the packet was made with it, and the body is read again from the
    // checked packet.
    JoinRequest claimed;
    if (!ReadJoinRequestBody(UncheckedBody(sealed), claimed)) return "no request to join the league";
    const PacketOpened opened =
        OpenPacket(sealed, [&claimed](uint16_t) -> const std::array<uint8_t, 32>* { return &claimed.PublicKey; });
    if (opened.Problem != PacketProblem::None) return PacketProblemText(opened.Problem);
    const Packet& packet = opened.Packet;
    if (packet.Kind != PacketKind::JoinRequest) return "no request to join the league";
    if (packet.League != settings.League) return "a request to join another league (" + packet.League + ")";
    JoinRequest read;
    if (!ReadJoinRequestBody(packet.Body, read)) return "no request to join the league";
    read.Board = packet.Sender;
    request = std::move(read);
    return {};
}

std::string JoinRequestFileName(uint16_t board) { return "BOARD" + std::to_string(board) + ".TVL"; }

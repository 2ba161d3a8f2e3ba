// A league packet: one file carrying one message from one board to another (or to every
// member), signed by the board that sent it. The header says who sent it, to whom, in
// which league and about which game; the body's fields depend on the kind. Nothing in a
// packet is believed until its signature holds against the sender's public key.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "league/keys.h"

enum class PacketKind : uint8_t {
    JoinRequest = 1,
    MemberList,
    OpenGames,
    HallOfFame,
    Create,
    Join,
    Refuse,
    Turn,
    Double,
    DoubleAnswer,
    Forfeit,
    ForfeitAnswer,
    Note,
    Result,
    Resend,
    Start,     // the creator's board took a join: to every member
    Withdraw,  // the creator took his open game back: to every member
    Claim,     // the game won because the other board stayed silent past the idle limit
};
constexpr PacketKind FirstPacketKind = PacketKind::JoinRequest;
constexpr PacketKind LastPacketKind = PacketKind::Claim;

constexpr size_t PacketHeaderBytes = 66;
constexpr size_t PacketSignatureBytes = 64;
constexpr size_t PacketLeagueNameField = 32;  // the name and at least one NUL after it
constexpr size_t PacketMostLeagueName = PacketLeagueNameField - 1;
constexpr size_t PacketMostBodyBytes = 65536;
constexpr uint8_t PacketFormatVersion = 1;

struct Packet {
    PacketKind Kind = PacketKind::JoinRequest;
    uint16_t Sender = 0;     // the sending board's number in the league, 1..65535
    uint16_t Recipient = 0;  // 0: every member
    std::string League;      // 1..31 printable ASCII characters
    uint64_t GameId = 0;     // 0: about no game
    uint32_t Number = 0;     // its place in the game's packets, or the sender's serial for the kind
    uint64_t Created = 0;    // seconds since 1970, UTC
    std::string Body;
};

// A league name a packet can carry.
bool IsPacketLeagueName(std::string_view name);

// The whole file, signed with the sender's keys. A league name that cannot be carried or
// a body over the limit is the caller's mistake.
std::string SealPacket(const Packet& packet, const BoardKeys& keys);

// What is wrong with a packet, in the order OpenPacket looks for it.
enum class PacketProblem : uint8_t {
    None,
    Short,           // fewer bytes than a header and a signature
    NotAPacket,      // the magic is not there
    UnknownVersion,
    UnknownKind,
    BadLeagueName,
    TooLong,         // the body's length is over the limit
    Truncated,       // fewer bytes than the body's length says
    TrailingBytes,   // more bytes than the body's length says
    UnknownSender,   // no public key for the sending board
    BadSignature,
};

const char* PacketProblemText(PacketProblem problem);

struct PacketOpened {
    ::Packet Packet;  // only filled when Problem is None
    PacketProblem Problem = PacketProblem::None;
};

// The public key of a member board, or nullptr for a board the league does not know.
using PublicKeyLookup = std::function<const std::array<uint8_t, 32>*(uint16_t board)>;

PacketOpened OpenPacket(std::string_view bytes, const PublicKeyLookup& publicKeyOf);

// The body where the header's length puts it, believed in nothing: for the one packet
// that carries the key it is signed with (a board asking to join), whose key must be
// read before the signature can be checked. Empty when the lengths do not fit.
std::string_view UncheckedBody(std::string_view bytes);

// The file name a sealed packet travels under: "TV", eight uppercase hex digits from a
// hash of its signature, ".TVL". The same packet always gets the same name.
std::string PacketFileName(std::string_view sealed);

// The fields of a body, little-endian, in the order the kind defines them.
struct BodyWriter {
    std::string Bytes;
    void U8(uint8_t value);
    void U16(uint16_t value);
    void U32(uint32_t value);
    void U64(uint64_t value);
    void Fixed(std::span<const uint8_t> bytes);
    void Text(std::string_view text);  // a 16-bit length, then the bytes (at most 65535)
};

// Reads what a BodyWriter wrote. A read past the end, or a text longer than asked for,
// sets Failed; from then on every read gives zeros or nothing, so that a reader can take
// all its fields and look at Failed once.
struct BodyReader {
    std::string_view Bytes;
    size_t At = 0;
    bool Failed = false;
    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    uint64_t U64();
    std::string Text(size_t most);
    bool Fixed(std::span<uint8_t> out);  // false (and out zeroed) when the bytes are not there
    // Every byte read and no read failed: the body was exactly what its kind says.
    bool AtEnd() const;
};

/*
 * Packs a league packet into bytes and reads it back: a fixed header, the body, then a signature
 * over both. SealPacket lays out and signs; OpenPacket checks shape, sender and signature in that
 * order and hands out fields only when all of them pass. BodyWriter and BodyReader do the same
 * work for the fields inside a body, with numbers low byte first as in the header. The reader
 * remembers a failure, so a caller may take several fields and test once.
 */
#include "league/packet.h"

#include <sodium.h>

#include <algorithm>
#include <cassert>
#include <cstdio>

// crypto_sign_detached writes crypto_sign_BYTES into a buffer of PacketSignatureBytes, so the two
// sizes must agree.
static_assert(PacketSignatureBytes == crypto_sign_BYTES);

namespace {

// Where each header field lies.
constexpr size_t MagicAt = 0;
constexpr size_t VersionAt = 4;
constexpr size_t KindAt = 5;
constexpr size_t SenderAt = 6;
constexpr size_t RecipientAt = 8;
constexpr size_t LeagueAt = 10;
// From here each offset is built on the one before, so a wider name field moves all that follow;
// the assert below stops the build if the header size was not changed to match.
constexpr size_t GameIdAt = LeagueAt + PacketLeagueNameField;
constexpr size_t NumberAt = GameIdAt + 8;
constexpr size_t CreatedAt = NumberAt + 4;
constexpr size_t BodyLengthAt = CreatedAt + 8;
static_assert(BodyLengthAt + 4 == PacketHeaderBytes);

constexpr std::string_view Magic = "TVLP";

using Header = std::array<uint8_t, PacketHeaderBytes>;

// Shifting gives the same bytes on any processor: 0x1234 in two bytes is stored as 34 12. Bits
// above the given width are dropped.
void PutLittle(Header& header, size_t at, uint64_t value, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) header[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The caller must have checked that the bytes are there. The inner cast matters where char is
// signed: 0x80 would otherwise widen with its upper bits set and spoil the bytes above it.
uint64_t GetLittle(std::string_view bytes, size_t at, size_t count) {
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i) value |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    return value;
}

// A range test, so it holds only while the kinds between the first and the last are numbered
// without gaps.
bool KnownKind(uint8_t kind) {
    return kind >= static_cast<uint8_t>(FirstPacketKind) && kind <= static_cast<uint8_t>(LastPacketKind);
}

// The name up to its first NUL, when the field holds a name the packet may carry: the
// padding after it all NULs, so that nothing rides unseen in the signed bytes.
bool ReadLeagueName(std::string_view field, std::string& name) {
    const size_t end = field.find('\0');
    // A field filled to its last byte has no NUL and is refused. "ABC" followed by NULs passes;
    // "ABC", a NUL and then "X" does not.
    if (end == std::string_view::npos) return false;
    if (field.find_first_not_of('\0', end) != std::string_view::npos) return false;
    if (!IsPacketLeagueName(field.substr(0, end))) return false;
    name = field.substr(0, end);
    return true;
}

const uint8_t* Unsigned(std::string_view bytes) { return reinterpret_cast<const uint8_t*>(bytes.data()); }

}  // namespace

// Printable ASCII only. Bytes from 0x80 up fail whether char is signed (below 0x20) or unsigned
// (above 0x7E).
bool IsPacketLeagueName(std::string_view name) {
    if (name.empty() || name.size() > PacketMostLeagueName) return false;
    for (char c : name)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

// The asserts are the caller's duties: a usable league name, a body within the limit and a sender
// other than 0. OpenPacket refuses a packet that breaks one of them.
std::string SealPacket(const Packet& packet, const BoardKeys& keys) {
    assert(IsPacketLeagueName(packet.League));
    assert(packet.Body.size() <= PacketMostBodyBytes);
    assert(packet.Sender != 0);
    [[maybe_unused]] const bool ready = SodiumReady();
    assert(ready);

    // Starts as all zeros, which gives the league name the NUL padding that ReadLeagueName insists
    // on.
    Header header{};
    std::copy(Magic.begin(), Magic.end(), header.begin() + MagicAt);
    header[VersionAt] = PacketFormatVersion;
    header[KindAt] = static_cast<uint8_t>(packet.Kind);
    PutLittle(header, SenderAt, packet.Sender, 2);
    PutLittle(header, RecipientAt, packet.Recipient, 2);
    // Cut to the field, never past it, even where the caller's mistake got by the assert.
    const size_t nameLength = std::min(packet.League.size(), PacketMostLeagueName);
    std::copy_n(packet.League.begin(), nameLength, header.begin() + LeagueAt);
    PutLittle(header, GameIdAt, packet.GameId, 8);
    PutLittle(header, NumberAt, packet.Number, 4);
    PutLittle(header, CreatedAt, packet.Created, 8);
    PutLittle(header, BodyLengthAt, packet.Body.size(), 4);

    std::string sealed(reinterpret_cast<const char*>(header.data()), header.size());
    sealed += packet.Body;
    std::array<uint8_t, PacketSignatureBytes> signature{};
    // Signed before the signature is appended, so it covers exactly header and body, the same
    // stretch OpenPacket verifies.
    crypto_sign_detached(signature.data(), nullptr, Unsigned(sealed), sealed.size(), keys.Secret.data());
    sealed.append(reinterpret_cast<const char*>(signature.data()), signature.size());
    return sealed;
}

const char* PacketProblemText(PacketProblem problem) {
    switch (problem) {
        case PacketProblem::None: return "it is a good packet";
        case PacketProblem::Short: return "it is too short to be a league packet";
        case PacketProblem::NotAPacket: return "it is not a league packet";
        case PacketProblem::UnknownVersion: return "it was written by a newer version of the door";
        case PacketProblem::UnknownKind: return "it is a kind of packet this door does not know";
        case PacketProblem::BadLeagueName: return "the league's name in it is damaged";
        case PacketProblem::TooLong: return "it says it is longer than a packet may be";
        case PacketProblem::Truncated: return "its end is missing";
        case PacketProblem::TrailingBytes: return "there are bytes after its end";
        case PacketProblem::UnknownSender: return "it comes from a board the league does not know";
        case PacketProblem::BadSignature: return "a bit of it was changed or it was signed by another key";
    }
    return "it is damaged";
}

// The order of the checks matters: the length test makes the header offsets readable, and the
// version is settled before fields whose meaning depends on it. A refused packet carries only its
// problem, with none of the fields read from the bytes.
PacketOpened OpenPacket(std::string_view bytes, const PublicKeyLookup& publicKeyOf) {
    PacketOpened opened;
    auto refuse = [&opened](PacketProblem problem) {
        opened.Problem = problem;
        return opened;
    };
    if (bytes.size() < PacketHeaderBytes + PacketSignatureBytes) return refuse(PacketProblem::Short);
    if (bytes.substr(MagicAt, Magic.size()) != Magic) return refuse(PacketProblem::NotAPacket);
    if (static_cast<uint8_t>(bytes[VersionAt]) != PacketFormatVersion) return refuse(PacketProblem::UnknownVersion);
    const auto kind = static_cast<uint8_t>(bytes[KindAt]);
    if (!KnownKind(kind)) return refuse(PacketProblem::UnknownKind);
    std::string league;
    if (!ReadLeagueName(bytes.substr(LeagueAt, PacketLeagueNameField), league))
        return refuse(PacketProblem::BadLeagueName);
    const uint64_t bodyLength = GetLittle(bytes, BodyLengthAt, 4);
    // The stated length is capped before it is used in sums. The size must then match exactly: a
    // body of 10 needs the header, 10 bytes and the signature, no more and no less.
    if (bodyLength > PacketMostBodyBytes) return refuse(PacketProblem::TooLong);
    const size_t signedLength = PacketHeaderBytes + static_cast<size_t>(bodyLength);
    if (bytes.size() < signedLength + PacketSignatureBytes) return refuse(PacketProblem::Truncated);
    if (bytes.size() > signedLength + PacketSignatureBytes) return refuse(PacketProblem::TrailingBytes);
    const auto sender = static_cast<uint16_t>(GetLittle(bytes, SenderAt, 2));
    // Sender 0 is never looked up. The key returned must stay valid until the signature has been
    // verified below.
    const std::array<uint8_t, 32>* key = sender == 0 ? nullptr : publicKeyOf(sender);
    if (key == nullptr) return refuse(PacketProblem::UnknownSender);
    // When libsodium cannot be started nothing can be verified, so the packet is refused as badly
    // signed.
    if (!SodiumReady() ||
        crypto_sign_verify_detached(Unsigned(bytes.substr(signedLength)), Unsigned(bytes), signedLength,
                                    key->data()) != 0)
        return refuse(PacketProblem::BadSignature);

    Packet& packet = opened.Packet;
    packet.Kind = static_cast<PacketKind>(kind);
    packet.Sender = sender;
    packet.Recipient = static_cast<uint16_t>(GetLittle(bytes, RecipientAt, 2));
    packet.League = std::move(league);
    packet.GameId = GetLittle(bytes, GameIdAt, 8);
    packet.Number = static_cast<uint32_t>(GetLittle(bytes, NumberAt, 4));
    packet.Created = GetLittle(bytes, CreatedAt, 8);
    packet.Body = bytes.substr(PacketHeaderBytes, static_cast<size_t>(bodyLength));
    return opened;
}

// Looks only at the lengths, not at the magic, kind or signature, so the result proves nothing
// about who wrote it. It is a view into bytes, and empty both for a misshapen packet and for one
// with an empty body.
std::string_view UncheckedBody(std::string_view bytes) {
    if (bytes.size() < PacketHeaderBytes + PacketSignatureBytes) return {};
    const uint64_t length = GetLittle(bytes, BodyLengthAt, 4);
    // The size test above keeps this subtraction from wrapping below zero.
    if (length != bytes.size() - PacketHeaderBytes - PacketSignatureBytes) return {};
    return bytes.substr(PacketHeaderBytes, static_cast<size_t>(length));
}

// The name comes from the signature alone, so the same sealed bytes get the same name each time. A
// hash starting 0A 1B 2C 3D gives TV0A1B2C3D.TVL.
std::string PacketFileName(std::string_view sealed) {
    [[maybe_unused]] const bool ready = SodiumReady();
    assert(ready);
    assert(sealed.size() >= PacketHeaderBytes + PacketSignatureBytes);
    const std::string_view signature = sealed.substr(sealed.size() - std::min(sealed.size(), PacketSignatureBytes));
    std::array<uint8_t, crypto_generichash_BYTES> hash{};
    crypto_generichash(hash.data(), hash.size(), Unsigned(signature), signature.size(), nullptr, 0);
    char name[sizeof "TV00000000.TVL"];
    std::snprintf(name, sizeof name, "TV%02X%02X%02X%02X.TVL", hash[0], hash[1], hash[2], hash[3]);
    return name;
}

void BodyWriter::U8(uint8_t value) { Bytes += static_cast<char>(value); }

// Low byte first, through U8: 300 is written as 2C 01.
void BodyWriter::U16(uint16_t value) {
    for (int i = 0; i < 2; ++i) U8(static_cast<uint8_t>(value >> (8 * i)));
}

void BodyWriter::U32(uint32_t value) {
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(value >> (8 * i)));
}

void BodyWriter::U64(uint64_t value) {
    for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(value >> (8 * i)));
}

// No length is written, so the reader must ask for the same number of bytes.
void BodyWriter::Fixed(std::span<const uint8_t> bytes) { Bytes.append(reinterpret_cast<const char*>(bytes.data()), bytes.size()); }

// A two-byte length, then the text without a closing NUL: "Hub" becomes 03 00 48 75 62, and empty
// text is 00 00.
void BodyWriter::Text(std::string_view text) {
    assert(text.size() <= UINT16_MAX);
    const size_t length = std::min<size_t>(text.size(), UINT16_MAX);
    U16(static_cast<uint16_t>(length));
    Bytes.append(text.substr(0, length));
}

namespace {

// The next count bytes, or nothing (and Failed) when they are not all there.
std::string_view Take(BodyReader& reader, size_t count) {
    // Once Failed is set, later takes fail too and At stays put. Comparing count with what
    // remains, rather than adding it to At, cannot overflow.
    if (reader.Failed || reader.At > reader.Bytes.size() || reader.Bytes.size() - reader.At < count) {
        reader.Failed = true;
        return {};
    }
    const std::string_view taken = reader.Bytes.substr(reader.At, count);
    reader.At += count;
    return taken;
}

uint64_t TakeLittle(BodyReader& reader, size_t count) {
    const std::string_view bytes = Take(reader, count);
    // A failed take reads as 0, just like a stored 0; only Failed tells them apart.
    return bytes.empty() ? 0 : GetLittle(bytes, 0, count);
}

}  // namespace

uint8_t BodyReader::U8() { return static_cast<uint8_t>(TakeLittle(*this, 1)); }
uint16_t BodyReader::U16() { return static_cast<uint16_t>(TakeLittle(*this, 2)); }
uint32_t BodyReader::U32() { return static_cast<uint32_t>(TakeLittle(*this, 4)); }
uint64_t BodyReader::U64() { return TakeLittle(*this, 8); }

std::string BodyReader::Text(size_t most) {
    const uint16_t length = U16();
    // Failed is set before Take, which then returns nothing: with most 40, a stated length of 41
    // gives empty text and no part of the string.
    if (length > most) Failed = true;
    return std::string(Take(*this, length));
}

bool BodyReader::Fixed(std::span<uint8_t> out) {
    const std::string_view bytes = Take(*this, out.size());
    // Tests Failed rather than an empty view, since a span of no bytes is a valid read. On failure
    // the output is zeroed, leaving no old contents behind.
    if (Failed) {
        std::fill(out.begin(), out.end(), uint8_t{0});
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return true;
}

// True only when no read failed and no byte is left, so one call after the last field judges the
// whole body.
bool BodyReader::AtEnd() const { return !Failed && At == Bytes.size(); }

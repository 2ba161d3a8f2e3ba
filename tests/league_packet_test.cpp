/*
 * Checks the league's signed packets from single body fields up to whole sealed bytes, and the
 * Ed25519 keys that sign them, as text and as files. A sample packet is sealed with a known key,
 * spoiled in one way at a time and opened against a small member table that gives the public key
 * for a sender's number. A refusal must name its own reason and hand back nothing from the refused
 * bytes. The key file tests work in a temporary directory made for each test, where file modes,
 * links and leftovers can be examined.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "league/keys.h"
#include "league/packet.h"

namespace {

using Key = std::array<uint8_t, 32>;

// Reads two digits at a time and drops an odd last one. std::stoi throws on a pair that does not
// start with a hex digit, so this is for the tests' own constants only.
std::string FromHex(std::string_view hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return bytes;
}

std::string ToHex(std::string_view bytes) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string hex;
    for (char c : bytes) {
        // The cast comes first because char may be signed: 0xFE as a negative number would shift
        // to a negative index. As uint8_t it gives digits 15 and 14, "fe".
        hex += Digits[static_cast<uint8_t>(c) >> 4];
        hex += Digits[static_cast<uint8_t>(c) & 0x0F];
    }
    return hex;
}

// There is no length check before the copy, so the text must hold at most 64 digits; fewer leave
// zeros at the end of the key.
Key KeyFromHex(std::string_view hex) {
    Key key{};
    const std::string bytes = FromHex(hex);
    std::copy(bytes.begin(), bytes.end(), key.begin());
    return key;
}

// A published Ed25519 seed and the public key it is known to give, so that the keys the
// tests sign with are not only whatever the code under test makes of the seed.
constexpr std::string_view KnownSeedHex = "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60";
constexpr std::string_view KnownPublicHex = "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";

BoardKeys KnownKeys() { return BoardKeysFromSeed(KeyFromHex(KnownSeedHex)); }

// A second valid key pair, for packets that are well formed but signed by the wrong board.
BoardKeys OtherKeys() {
    Key seed;
    seed.fill(0x42);
    return BoardKeysFromSeed(seed);
}

// 258 is 0x0102, so its two bytes differ and a swapped byte order would show in the golden packet,
// where it stands as 02 01.
constexpr uint16_t KnownBoard = 258;
constexpr uint16_t OtherBoard = 9;

Packet SamplePacket() {
    Packet p;
    p.Kind = PacketKind::Turn;
    p.Sender = KnownBoard;
    p.Recipient = 772;
    p.League = "Orion";
    p.GameId = 0x1122334455667788;
    p.Number = 7;
    p.Created = 1700000000;
    p.Body = "abc";
    return p;
}

// The league's members as a board knows them.
struct Members {
    std::map<uint16_t, Key> Keys{{KnownBoard, KnownKeys().Public}, {OtherBoard, OtherKeys().Public}};
    // The function returned refers to this Members and gives pointers into its map, so Members
    // must outlive it and Keys must not lose entries meanwhile. An unknown board gives nullptr.
    PublicKeyLookup Lookup() const {
        return [this](uint16_t board) -> const Key* {
            const auto found = Keys.find(board);
            return found == Keys.end() ? nullptr : &found->second;
        };
    }
};

void ExpectSamePacket(const Packet& want, const Packet& got) {
    EXPECT_EQ(want.Kind, got.Kind);
    EXPECT_EQ(want.Sender, got.Sender);
    EXPECT_EQ(want.Recipient, got.Recipient);
    EXPECT_EQ(want.League, got.League);
    EXPECT_EQ(want.GameId, got.GameId);
    EXPECT_EQ(want.Number, got.Number);
    EXPECT_EQ(want.Created, got.Created);
    EXPECT_EQ(want.Body, got.Body);
}

// A refused packet must come back as a default one, so that a caller who overlooks the problem
// still has no field taken from refused bytes.
void ExpectNothingBelieved(const Packet& got) {
    ExpectSamePacket(Packet{}, got);
}

// Pins the layout that boards must share: a 66-byte header, the body, then 64 bytes of signature,
// 133 bytes in all here. Ed25519 signatures are deterministic, so even the signature can be
// compared byte for byte.
TEST(LeaguePacket, GoldenPacketHasExactlyTheseBytes) {
    const BoardKeys keys = KnownKeys();
    // Checked first, so that a wrong key is not mistaken for a wrong layout when the signature
    // below differs.
    EXPECT_EQ(KnownPublicHex, PublicKeyText(keys.Public));
    const std::string header =
        "54564c50"                                                        // magic
        "01" "08"                                                         // version, kind (a turn)
        "0201" "0403"                                                     // sender 258, recipient 772
        "4f72696f6e000000000000000000000000000000000000000000000000000000"  // "Orion", NUL-padded
        "8877665544332211"                                                // game id
        "07000000"                                                        // number
        "00f1536500000000"                                                // created 1700000000
        "03000000";                                                       // body length
    const std::string body = "616263";
    const std::string signature =
        "8ea3e908f5896cc8ab8c0f818619c9e57ffbf362fcd463bd7102fd21734a3169"
        "a8fb7eed92d36d338a257623357c50e5a3f4f115b1a96c39923f50f69870510f";
    const std::string sealed = SealPacket(SamplePacket(), keys);
    EXPECT_EQ(header + body + signature, ToHex(sealed));
    EXPECT_EQ("TVDA43F6C9.TVL", PacketFileName(sealed));
}

TEST(LeaguePacket, EveryKindRoundTrips) {
    const Members members;
    std::string everyByte;
    for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
    // Kinds run from 1 to 18. The fields vary with k so that the loop also meets their limits:
    // recipient 0 and 65535, the shortest and longest league names, the largest number.
    for (int k = static_cast<int>(FirstPacketKind); k <= static_cast<int>(LastPacketKind); ++k) {
        SCOPED_TRACE(k);
        Packet p;
        p.Kind = static_cast<PacketKind>(k);
        p.Sender = k % 2 ? KnownBoard : OtherBoard;
        p.Recipient = k % 3 == 0 ? 0 : 65535;
        p.League = k % 2 ? "A" : std::string(PacketMostLeagueName, '~');
        p.GameId = k % 4 == 0 ? 0 : UINT64_MAX - static_cast<uint64_t>(k);
        p.Number = k % 5 == 0 ? UINT32_MAX : static_cast<uint32_t>(k);
        p.Created = 1700000000u + static_cast<uint64_t>(k);
        // Kind 1 has an empty body, kind 2 the largest allowed, and the others 17 * k bytes: 51
        // for kind 3. From kind 16 on, 17 * k exceeds 256 and substr stops at the end, so those
        // bodies hold every byte value once.
        p.Body = k == 1 ? std::string() : k == 2 ? std::string(PacketMostBodyBytes, 'x') : everyByte.substr(0, 17 * k);
        // The key must belong to the sender chosen above, or OpenPacket would report a bad
        // signature.
        const std::string sealed = SealPacket(p, p.Sender == KnownBoard ? KnownKeys() : OtherKeys());
        ASSERT_EQ(PacketHeaderBytes + p.Body.size() + PacketSignatureBytes, sealed.size());
        const PacketOpened opened = OpenPacket(sealed, members.Lookup());
        ASSERT_EQ(PacketProblem::None, opened.Problem) << PacketProblemText(opened.Problem);
        ExpectSamePacket(p, opened.Packet);
    }
}

// The sample packet with a six-byte body: header at 0..65, body at 66..71, signature after.
std::string SealedSample() {
    Packet p = SamplePacket();
    p.Body = "abcdef";
    return SealPacket(p, KnownKeys());
}

// Writes the low byte first, as the header has it: 7 at offset 62 becomes 07 00 00 00.
void PutU32(std::string& bytes, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// Bit 0x10 turns the league name's first letter 'O' (0x4F) into '_' (0x5F), still printable, so
// the name passes its own check and only the signature can give the change away.
void FlipBit(std::string& bytes, size_t at) { bytes[at] = static_cast<char>(bytes[at] ^ 0x10); }

// Shows the order of the checks as well as the reasons. The spoiled bytes are not signed again, so
// a reason other than BadSignature means that check came before the signature's.
TEST(LeaguePacket, BadBytesAreRefusedForTheirReason) {
    struct Case {
        const char* Name;
        std::function<void(std::string&)> Spoil;
        PacketProblem Want;
    };
    const size_t signatureAt = PacketHeaderBytes + 6;
    // Sizes follow from a sample of 66 + 6 + 64 = 136 bytes. 129 is one below the 130 of an empty
    // body. A stated length of 7 needs 137 and is Truncated; a length of 5 with one byte removed
    // adds up to 135, so only the signature, now read from offset 71, fails.
    const std::vector<Case> cases = {
        {"nothing", [](std::string& b) { b.clear(); }, PacketProblem::Short},
        {"a byte less than a header and a signature", [](std::string& b) { b.resize(129); }, PacketProblem::Short},
        {"magic", [](std::string& b) { b[3] = 'Q'; }, PacketProblem::NotAPacket},
        {"version 2", [](std::string& b) { b[4] = 2; }, PacketProblem::UnknownVersion},
        {"version and kind both wrong: the version is named",
         [](std::string& b) { b[4] = 0; b[5] = 0; }, PacketProblem::UnknownVersion},
        {"kind 0", [](std::string& b) { b[5] = 0; }, PacketProblem::UnknownKind},
        {"kind 19, one past the last", [](std::string& b) { b[5] = 19; }, PacketProblem::UnknownKind},
        {"kind 99", [](std::string& b) { b[5] = 99; }, PacketProblem::UnknownKind},
        {"league name without a NUL", [](std::string& b) { std::fill_n(b.begin() + 10, 32, 'A'); },
         PacketProblem::BadLeagueName},
        {"empty league name", [](std::string& b) { std::fill_n(b.begin() + 10, 32, '\0'); },
         PacketProblem::BadLeagueName},
        {"control byte in the league name", [](std::string& b) { b[12] = '\x07'; }, PacketProblem::BadLeagueName},
        {"byte beyond ASCII in the league name", [](std::string& b) { b[12] = '\xC3'; },
         PacketProblem::BadLeagueName},
        {"byte in the padding after the league name", [](std::string& b) { b[41] = 'x'; },
         PacketProblem::BadLeagueName},
        {"body length one over the limit", [](std::string& b) { PutU32(b, 62, PacketMostBodyBytes + 1); },
         PacketProblem::TooLong},
        {"body length all ones", [](std::string& b) { PutU32(b, 62, UINT32_MAX); }, PacketProblem::TooLong},
        {"body length one more than there is", [](std::string& b) { PutU32(b, 62, 7); }, PacketProblem::Truncated},
        // The length is checked before the signature, so a cut end is named as such.
        {"one byte cut off the end", [](std::string& b) { b.pop_back(); }, PacketProblem::Truncated},
        {"one byte added", [](std::string& b) { b += '\0'; }, PacketProblem::TrailingBytes},
        {"unknown sender", [](std::string& b) { b[6] = 77; b[7] = 0; }, PacketProblem::UnknownSender},
        {"sender 0", [](std::string& b) { b[6] = 0; b[7] = 0; }, PacketProblem::UnknownSender},
        {"another member named as the sender", [](std::string& b) { b[6] = OtherBoard; b[7] = 0; },
         PacketProblem::BadSignature},
        {"bit flipped in the recipient", [](std::string& b) { FlipBit(b, 8); }, PacketProblem::BadSignature},
        {"bit flipped in the league name", [](std::string& b) { FlipBit(b, 10); }, PacketProblem::BadSignature},
        {"bit flipped in the game id", [](std::string& b) { FlipBit(b, 49); }, PacketProblem::BadSignature},
        {"bit flipped in the number", [](std::string& b) { FlipBit(b, 50); }, PacketProblem::BadSignature},
        {"bit flipped in the created time", [](std::string& b) { FlipBit(b, 54); }, PacketProblem::BadSignature},
        {"body length one less and the last byte gone: the signature starts a byte early",
         [](std::string& b) { PutU32(b, 62, 5); b.pop_back(); }, PacketProblem::BadSignature},
        {"bit flipped in the body", [](std::string& b) { FlipBit(b, PacketHeaderBytes + 3); },
         PacketProblem::BadSignature},
        {"bit flipped in the signature", [=](std::string& b) { FlipBit(b, signatureAt + 40); },
         PacketProblem::BadSignature},
        {"signed by another board's key",
         [](std::string& b) {
             // Sealed afresh with the other board's key while still naming KnownBoard as sender,
             // so everything except the signer is in order.
             Packet p = SamplePacket();
             p.Body = "abcdef";
             b = SealPacket(p, OtherKeys());
         },
         PacketProblem::BadSignature},
    };
    const Members members;
    // The sample must open when untouched; otherwise the refusals below would prove nothing about
    // the spoiling.
    ASSERT_EQ(PacketProblem::None, OpenPacket(SealedSample(), members.Lookup()).Problem);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string bytes = SealedSample();
        c.Spoil(bytes);
        const PacketOpened opened = OpenPacket(bytes, members.Lookup());
        EXPECT_EQ(c.Want, opened.Problem) << PacketProblemText(opened.Problem);
        ExpectNothingBelieved(opened.Packet);
    }
}

// Flips one bit at a time through all 136 bytes, 1088 openings, signature included. Which reason
// is given does not matter here, only that no single flip gets through.
TEST(LeaguePacket, EveryFlippedBitIsRefused) {
    const Members members;
    const std::string sealed = SealedSample();
    for (size_t at = 0; at < sealed.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string bytes = sealed;
            bytes[at] = static_cast<char>(bytes[at] ^ (1 << bit));
            const PacketOpened opened = OpenPacket(bytes, members.Lookup());
            ASSERT_NE(PacketProblem::None, opened.Problem) << "byte " << at << " bit " << bit;
            ExpectNothingBelieved(opened.Packet);
        }
    }
}

TEST(LeaguePacket, ProblemsHaveTheirOwnWords) {
    std::map<std::string, int> seen;
    // emplace returns false when the text is already in the map, so two problems sharing their
    // words fail here. A problem added after BadSignature would fall outside the loop.
    for (int p = static_cast<int>(PacketProblem::None); p <= static_cast<int>(PacketProblem::BadSignature); ++p)
        EXPECT_TRUE(seen.emplace(PacketProblemText(static_cast<PacketProblem>(p)), p).second) << p;
    EXPECT_STREQ("a bit of it was changed or it was signed by another key",
                 PacketProblemText(PacketProblem::BadSignature));
}

TEST(LeaguePacket, FileNameIsTheSameForTheSamePacketOnly) {
    const std::string sealed = SealPacket(SamplePacket(), KnownKeys());
    const std::string name = PacketFileName(sealed);
    ASSERT_EQ(14u, name.size());
    EXPECT_EQ("TV", name.substr(0, 2));
    EXPECT_EQ(".TVL", name.substr(10));
    EXPECT_EQ(std::string::npos, name.substr(2, 8).find_first_not_of("0123456789ABCDEF")) << name;
    // Sealing the same packet again gives the same bytes and so the same name, which lets a
    // repeated hand-over be recognised as the same file.
    EXPECT_EQ(name, PacketFileName(SealPacket(SamplePacket(), KnownKeys())));
    Packet next = SamplePacket();
    next.Number += 1;
    EXPECT_NE(name, PacketFileName(SealPacket(next, KnownKeys())));
    // Only the signature differs between these two, so the name has to depend on it and not just
    // on the header and body.
    EXPECT_NE(name, PacketFileName(SealPacket(SamplePacket(), OtherKeys())));
}

TEST(LeagueBody, FieldsAreWrittenLittleEndianAndReadBack) {
    BodyWriter w;
    w.U8(0xFE);
    w.U16(0xBEEF);
    w.U32(0xDEADBEEF);
    w.U64(0x0102030405060708);
    const std::array<uint8_t, 3> fixed{0, 0x7F, 0xFF};
    w.Fixed(fixed);
    w.Text("hi");
    w.Text("");
    // Text is a two-byte length followed by its bytes, so "hi" is 02 00 68 69 and an empty text is
    // 00 00. Fixed writes no length, so the reader must know the size beforehand.
    EXPECT_EQ("fe" "efbe" "efbeadde" "0807060504030201" "007fff" "02006869" "0000", ToHex(w.Bytes));

    BodyReader r{w.Bytes};
    EXPECT_EQ(0xFE, r.U8());
    EXPECT_EQ(0xBEEF, r.U16());
    EXPECT_EQ(0xDEADBEEFu, r.U32());
    EXPECT_EQ(0x0102030405060708u, r.U64());
    std::array<uint8_t, 3> got{};
    EXPECT_TRUE(r.Fixed(got));
    EXPECT_EQ(fixed, got);
    EXPECT_FALSE(r.AtEnd());
    // The argument is the longest text accepted, not the number of bytes to read: 2 just admits
    // "hi", and 0 still admits an empty text.
    EXPECT_EQ("hi", r.Text(2));
    EXPECT_EQ("", r.Text(0));
    EXPECT_FALSE(r.Failed);
    EXPECT_TRUE(r.AtEnd());
}

// A failure sticks: once one read has failed, later ones give zero or empty even if their bytes
// are there. A decoder can therefore read all its fields and check once at the end.
TEST(LeagueBody, ReadingPastTheEndFailsAndGivesNothing) {
    struct Case {
        const char* Name;
        std::string Bytes;
        std::function<bool(BodyReader&)> ReadGivesNothing;
    };
    // The literals are split after \x00 because a hex escape takes in every hex digit that
    // follows, and a, b, c and d are such digits. The explicit lengths are needed as a plain
    // literal would end at the NUL.
    const std::vector<Case> cases = {
        {"u8 of nothing", "", [](BodyReader& r) { return r.U8() == 0; }},
        {"u16 of one byte", "\xff", [](BodyReader& r) { return r.U16() == 0; }},
        {"u32 of three bytes", "\xff\xff\xff", [](BodyReader& r) { return r.U32() == 0; }},
        {"u64 of seven bytes", std::string(7, '\xff'), [](BodyReader& r) { return r.U64() == 0; }},
        {"fixed of fewer bytes", "\xff\xff\xff",
         [](BodyReader& r) {
             // Filled with nines beforehand, so the comparison with zeros shows that a failed
             // Fixed clears the target and leaves no old values in it.
             std::array<uint8_t, 4> out{9, 9, 9, 9};
             return !r.Fixed(out) && out == std::array<uint8_t, 4>{};
         }},
        {"text with half a length", "\x02", [](BodyReader& r) { return r.Text(10).empty(); }},
        {"text shorter than its length", std::string("\x05\x00" "abcd", 6), [](BodyReader& r) { return r.Text(10).empty(); }},
        {"text longer than asked for", std::string("\x05\x00" "abcde", 7), [](BodyReader& r) { return r.Text(4).empty(); }},
        {"u32 after a failed read, though its bytes are there", std::string("\x09\x00" "abcd", 6),
         [](BodyReader& r) { return r.Text(1).empty() && r.U32() == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        BodyReader r{c.Bytes};
        EXPECT_TRUE(c.ReadGivesNothing(r));
        EXPECT_TRUE(r.Failed);
        // Even in the first case, where no bytes remain, a failed reader is not at its end, so
        // testing AtEnd alone also catches a failed read.
        EXPECT_FALSE(r.AtEnd());
        EXPECT_EQ(0, r.U8());
    }
}

TEST(LeagueKeys, PublicKeyTextIsExactly64HexDigits) {
    const Key known = KeyFromHex(KnownPublicHex);
    EXPECT_EQ(KnownPublicHex, PublicKeyText(known));
    std::string upper(KnownPublicHex);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The space and the "g" stand in texts of exactly 64 characters, so they pass a check of the
    // length and must be caught as characters.
    const std::vector<std::pair<std::string, bool>> cases = {
        {std::string(KnownPublicHex), true},
        {upper, true},
        {std::string(KnownPublicHex.substr(1)), false},
        {std::string(KnownPublicHex) + "0", false},
        {std::string(KnownPublicHex.substr(0, 63)) + "g", false},
        {" " + std::string(KnownPublicHex.substr(1)), false},
        {"", false},
    };
    for (const auto& [text, good] : cases) {
        SCOPED_TRACE(text);
        Key key;
        // A pattern no good case produces, so that a refusal which wrote even part of the key
        // would be seen.
        key.fill(0xAA);
        EXPECT_EQ(good, ParsePublicKeyText(text, key));
        if (good) EXPECT_EQ(known, key);
        else EXPECT_EQ(std::string(32, '\xAA'), std::string(key.begin(), key.end())) << "changed on a refusal";
    }
}

class LeagueKeyFile : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so it needs a string it may change, and Dir
        // is taken from it only afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "league-keys-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        Dir = pattern;
        Path = Dir + "/board.key";
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }

    // The mode is set after writing because the umask narrows what a new file gets; chmod gives
    // exactly the bits asked for. The temporary stream is closed at the end of its statement, so
    // the text is written by then.
    void Put(const std::string& path, const std::string& text, mode_t mode) {
        std::ofstream(path, std::ios::binary) << text;
        ASSERT_EQ(0, chmod(path.c_str(), mode));
    }
    std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Dir)) names.push_back(entry.path().filename());
        return names;
    }

    std::string Dir;
    // Where a test's key file belongs. SetUp does not create it, so a test starts with nothing at
    // this path.
    std::string Path;
};

TEST_F(LeagueKeyFile, WrittenKeysReadBackAndSign) {
    const BoardKeys keys = GenerateBoardKeys();
    // The file is the owner's alone however wide the umask leaves new files.
    const mode_t umaskWas = umask(0);
    const std::string problem = WriteSecretKeyFile(Path, keys);
    // Put back before the first ASSERT can leave the test, since the umask belongs to the whole
    // process and would carry over into later tests.
    umask(umaskWas);
    ASSERT_EQ("", problem);
    struct stat st{};
    // lstat and not stat, so that a link at this path would not pass for the regular file it
    // points to.
    ASSERT_EQ(0, lstat(Path.c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(0600u, st.st_mode & 07777);
    // Only the first 32 bytes of Secret, the seed, are in the file; the reader makes the key pair
    // from them again.
    EXPECT_EQ(std::string(SecretKeyFileTitle) + "\n" +
                  ToHex(std::string_view(reinterpret_cast<const char*>(keys.Secret.data()), 32)) + "\n",
              Contents(Path));
    EXPECT_EQ(std::vector<std::string>{"board.key"}, Names()) << "a temporary file was left";

    // Through a link too, as a sysop may keep the key elsewhere.
    ASSERT_EQ(0, symlink(Path.c_str(), (Dir + "/link.key").c_str()));
    for (const std::string& path : {Path, Dir + "/link.key"}) {
        SCOPED_TRACE(path);
        const KeyFileRead read = ReadSecretKeyFile(path);
        ASSERT_EQ("", read.Problem);
        EXPECT_EQ(keys.Public, read.Keys.Public);
        EXPECT_EQ(keys.Secret, read.Keys.Secret);
    }

    Packet p = SamplePacket();
    const KeyFileRead read = ReadSecretKeyFile(Path);
    const std::string sealed = SealPacket(p, read.Keys);
    // Signed with the keys read back but checked against the public key generated at the start, so
    // the file has kept the pair together.
    const PacketOpened opened = OpenPacket(sealed, [&keys](uint16_t board) -> const Key* {
        return board == KnownBoard ? &keys.Public : nullptr;
    });
    EXPECT_EQ(PacketProblem::None, opened.Problem) << PacketProblemText(opened.Problem);
}

TEST_F(LeagueKeyFile, HandWrittenFilesGiveTheSeedsKeys) {
    std::string upper(KnownSeedHex);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string title(SecretKeyFileTitle);
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"line feeds", title + "\n" + std::string(KnownSeedHex) + "\n"},
        {"carriage returns and line feeds", title + "\r\n" + std::string(KnownSeedHex) + "\r\n"},
        {"no line end after the key", title + "\n" + std::string(KnownSeedHex)},
        {"upper case digits", title + "\n" + upper + "\n"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        std::filesystem::remove(Path);
        Put(Path, text, 0600);
        const KeyFileRead read = ReadSecretKeyFile(Path);
        ASSERT_EQ("", read.Problem);
        // The file holds no public key, so this one can only have been derived from the seed.
        EXPECT_EQ(KnownPublicHex, PublicKeyText(read.Keys.Public));
        EXPECT_EQ(KnownKeys().Secret, read.Keys.Secret);
    }
}

TEST_F(LeagueKeyFile, RefusedFilesSayWhy) {
    const std::string good = std::string(SecretKeyFileTitle) + "\n" + std::string(KnownSeedHex) + "\n";
    const std::string title = std::string(SecretKeyFileTitle) + "\n";
    // Make puts something at the path, or nothing for the missing file, and Because is the part of
    // the message that must name the cause.
    struct Case {
        const char* Name;
        std::function<void(const std::string& path)> Make;
        const char* Because;
    };
    // The modes other than 0600 come with a good key, so the permissions alone refuse the file.
    // The FIFO has no writer, so a plain blocking open for reading would hang the test. "x" with
    // 63 digits makes 64 characters, which passes the count and reaches the check of the digits.
    const std::vector<Case> cases = {
        {"missing", [](const std::string&) {}, "There is no secret key file"},
        {"readable by all", [&](const std::string& p) { Put(p, good, 0644); }, "is readable by other users: chmod 600 it"},
        {"readable by the group", [&](const std::string& p) { Put(p, good, 0640); }, "is readable by other users"},
        {"writable by others", [&](const std::string& p) { Put(p, good, 0602); }, "is writable by other users: chmod 600 it"},
        {"a directory", [](const std::string& p) { mkdir(p.c_str(), 0700); }, "is a directory"},
        {"a FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0600); }, "is not a regular file"},
        {"empty", [&](const std::string& p) { Put(p, "", 0600); }, "its first line should be"},
        {"wrong first line", [&](const std::string& p) { Put(p, "Tavorell league public key\n" + std::string(KnownSeedHex) + "\n", 0600); },
         "its first line should be"},
        {"no key line", [&](const std::string& p) { Put(p, title, 0600); }, "64 hex digits on its second line, not 0"},
        {"63 digits", [&](const std::string& p) { Put(p, title + std::string(KnownSeedHex.substr(1)) + "\n", 0600); },
         "not 63 characters"},
        {"65 digits", [&](const std::string& p) { Put(p, title + std::string(KnownSeedHex) + "0\n", 0600); },
         "not 65 characters"},
        {"not a hex digit", [&](const std::string& p) { Put(p, title + "x" + std::string(KnownSeedHex.substr(1)) + "\n", 0600); },
         "not a hex digit"},
        {"a third line", [&](const std::string& p) { Put(p, good + "\n", 0600); }, "more than two lines"},
        {"far too long", [&](const std::string& p) { Put(p, good + std::string(5000, '#'), 0600); }, "too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // remove_all, since an earlier case may have left a directory or a FIFO here.
        std::filesystem::remove_all(Path);
        c.Make(Path);
        const KeyFileRead read = ReadSecretKeyFile(Path);
        EXPECT_NE(std::string::npos, read.Problem.find(c.Because)) << read.Problem;
        EXPECT_NE(std::string::npos, read.Problem.find(Path)) << read.Problem;
        // The keys stay at their defaults even where the file held a good key, as in the 0644
        // case, so no key can be used despite the refusal.
        EXPECT_EQ(BoardKeys{}.Secret, read.Keys.Secret);
    }
}

TEST_F(LeagueKeyFile, AFileAlreadyThereIsNeverWrittenOver) {
    // The old content is not a valid key, so the refusal rests on the file being there and not on
    // what it holds.
    Put(Path, "the old key\n", 0600);
    const std::string problem = WriteSecretKeyFile(Path, GenerateBoardKeys());
    EXPECT_NE(std::string::npos, problem.find(Path + " already exists")) << problem;
    EXPECT_EQ("the old key\n", Contents(Path));
    EXPECT_EQ(std::vector<std::string>{"board.key"}, Names()) << "a temporary file was left";
    // Nor one a link stands for, even a dangling one.
    std::filesystem::remove(Path);
    // The link points to nothing, so a check that follows links would find the path free, and an
    // ordinary create would make the key at the link's target. The last line shows that no file
    // appeared there.
    ASSERT_EQ(0, symlink((Dir + "/elsewhere").c_str(), Path.c_str()));
    EXPECT_NE("", WriteSecretKeyFile(Path, GenerateBoardKeys()));
    EXPECT_FALSE(std::filesystem::exists(Dir + "/elsewhere"));
}

}  // namespace

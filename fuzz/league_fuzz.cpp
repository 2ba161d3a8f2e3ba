// What reaches a board from the league: packets through the mailer's inbound, and the
// LEAGUE.CFG a hand wrote. The first byte chooses: a packet as it came, a packet sealed
// from fuzzed fields and then damaged, or the settings' text.
#include <array>
#include <string>

#include "fuzz_support.h"
#include "league/keys.h"
#include "league/league_config.h"
#include "league/packet.h"

namespace {

const BoardKeys& Member() {
    static const BoardKeys keys = BoardKeysFromSeed(std::array<uint8_t, 32>{7});
    return keys;
}

const std::array<uint8_t, 32>* KeyOf(uint16_t board) { return board == 7 ? &Member().Public : nullptr; }

// A packet that opens is one a member sealed: everything in it is within its bounds.
void CheckOpened(const PacketOpened& opened) {
    if (opened.Problem != PacketProblem::None) return;
    FUZZ_CHECK(opened.Packet.Sender == 7);
    FUZZ_CHECK(IsPacketLeagueName(opened.Packet.League));
    FUZZ_CHECK(opened.Packet.Body.size() <= PacketMostBodyBytes);
    BodyReader body{opened.Packet.Body};
    while (!body.Failed && !body.AtEnd()) body.Text(200);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || !SodiumReady()) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
        case 0:
            CheckOpened(OpenPacket(rest, KeyOf));
            break;
        case 1: {
            // Fields from the input; the packet must open as it was sealed, and a damaged
            // byte (chosen by the input) must be refused.
            BodyReader fields{rest};
            Packet packet;
            packet.Kind = static_cast<PacketKind>(fields.U8() % static_cast<uint8_t>(LastPacketKind) + 1);
            packet.Sender = 7;
            packet.Recipient = fields.U16();
            packet.GameId = fields.U64();
            packet.Number = fields.U32();
            packet.Created = fields.U64();
            const uint16_t damaged = fields.U16();
            packet.League = "Fuzz League";
            packet.Body = std::string(rest.substr(std::min(rest.size(), size_t{25})));
            const std::string sealed = SealPacket(packet, Member());
            const PacketOpened opened = OpenPacket(sealed, KeyOf);
            FUZZ_CHECK(opened.Problem == PacketProblem::None);
            FUZZ_CHECK(opened.Packet.Body == packet.Body && opened.Packet.Number == packet.Number &&
                       opened.Packet.GameId == packet.GameId && opened.Packet.Kind == packet.Kind);
            std::string broken = sealed;
            broken[damaged % broken.size()] ^= static_cast<char>(1 + damaged / broken.size() % 255);
            FUZZ_CHECK(OpenPacket(broken, KeyOf).Problem != PacketProblem::None);
            break;
        }
        default: {
            const LeagueConfigRead read = ParseLeagueConfig(rest, "/data");
            if (read.Problem.empty()) {
                FUZZ_CHECK(read.Settings.Board >= 1 && read.Settings.HubBoard >= 1);
                FUZZ_CHECK(!read.Settings.League.empty() && read.Settings.League.size() <= LeagueNameMost);
                FUZZ_CHECK(read.Settings.Inbound.rfind("/", 0) == 0);
            }
            break;
        }
    }
    return 0;
}

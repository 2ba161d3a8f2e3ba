// What reaches a board from the league: packets through the mailer's inbound, and the
// LEAGUE.CFG a hand wrote. The first byte chooses: a packet as it came, a packet sealed
// from fuzzed fields and then damaged, the settings' text, a game packet taken into a
// game being played, or a league game's file and the bodies the hub and the boards read.
#include <array>
#include <string>

#include "fuzz_support.h"
#include "league/game_flow.h"
#include "league/hall_of_fame.h"
#include "league/keys.h"
#include "league/league_game.h"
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

LeagueSettings BoardSettings(uint16_t board) {
    LeagueSettings settings;
    settings.League = "Fuzz League";
    settings.Board = board;
    settings.BoardName = board == 1 ? "First" : "Second";
    settings.HubBoard = 1;
    return settings;
}

// A game of boards 1 and 2 as both have it once started, made once.
struct Started {
    LeagueGame Creator, Joiner;
};

const Started& StartedGame() {
    static const Started started = [] {
        Started s;
        s.Creator = NewLeagueGame(BoardSettings(1), "Ann Lee", 10, uint64_t{1} << 48 | 5);
        const Packet announce = AnnouncePacket(s.Creator, BoardSettings(1), 1);
        std::optional<LeagueGame> joiner, creator = s.Creator;
        LeagueEffects effects;
        TakeGamePacket(joiner, announce, BoardSettings(2), 1, effects);
        const Packet join = JoinPacket(*joiner, BoardSettings(2), "Bob Ray", 2);
        TakeGamePacket(creator, join, BoardSettings(1), 2, effects);
        TakeGamePacket(joiner, effects.Send.at(0), BoardSettings(2), 3, effects);
        s.Creator = *creator;
        s.Joiner = *joiner;
        return s;
    }();
    return started;
}

constexpr PacketKind GameKinds[] = {PacketKind::Create,   PacketKind::Join,         PacketKind::Refuse,
                                    PacketKind::Start,    PacketKind::Withdraw,     PacketKind::Turn,
                                    PacketKind::Claim,    PacketKind::DoubleAnswer, PacketKind::ForfeitAnswer,
                                    PacketKind::Resend,   PacketKind::Result};

// A packet of the game from the input taken by either board: refused, held or passed
// over, it changes nothing; taken, the game is one a board can keep and play on.
void TakeFuzzedPacket(std::string_view rest) {
    BodyReader fields{rest};
    const uint8_t choice = fields.U8();
    const bool toJoiner = (choice & 1) != 0;
    const Started& started = StartedGame();
    std::optional<LeagueGame> game = toJoiner ? started.Joiner : started.Creator;
    if ((choice & 2) != 0) game.reset();
    Packet packet;
    packet.Kind = GameKinds[fields.U8() % std::size(GameKinds)];
    packet.Sender = static_cast<uint16_t>(fields.U8() % 4);
    packet.Recipient = toJoiner ? 2 : 1;
    packet.League = "Fuzz League";
    packet.GameId = (choice & 4) != 0 ? fields.U64() : started.Creator.Id;
    packet.Number = fields.U8();
    packet.Body = std::string(rest.substr(std::min(rest.size(), fields.At)));
    const std::optional<LeagueGame> before = game;
    LeagueEffects effects;
    const LeagueTake take = TakeGamePacket(game, packet, BoardSettings(toJoiner ? 2 : 1), 9, effects);
    if (take.Outcome != TakeOutcome::Applied) {
        FUZZ_CHECK(game.has_value() == before.has_value());
        if (game) FUZZ_CHECK(PackLeagueGame(*game) == PackLeagueGame(*before));
        FUZZ_CHECK(take.Outcome != TakeOutcome::Refused || !take.Problem.empty());
        return;
    }
    if (!game || effects.Forget) return;
    FUZZ_CHECK(GameIsSound(game->Game));
    LeagueGame read;
    const LeagueGameBytes bytes = PackLeagueGame(*game);
    FUZZ_CHECK(UnpackLeagueGame(bytes, read).empty());
    FUZZ_CHECK(PackLeagueGame(read) == bytes);
}

void ReadFuzzedFiles(std::string_view rest) {
    LeagueGame game;
    const auto* bytes = reinterpret_cast<const uint8_t*>(rest.data());
    if (UnpackLeagueGame(std::span(bytes, rest.size()), game).empty()) {
        // What was read packs to bytes that read back to the same game.
        const LeagueGameBytes packed = PackLeagueGame(game);
        LeagueGame again;
        FUZZ_CHECK(UnpackLeagueGame(packed, again).empty());
        FUZZ_CHECK(PackLeagueGame(again) == packed);
    }
    LeagueTable table;
    if (ReadLeagueTableBody(rest, table).empty()) FUZZ_CHECK(table.Rows.size() <= LeagueTableRows);
    Packet report;
    report.Kind = PacketKind::Result;
    report.Sender = 1;
    report.GameId = uint64_t{1} << 48 | 1;
    report.Body = std::string(rest);
    ReportedResult result;
    if (ReadResultReport(report, result).empty()) FUZZ_CHECK(result.Winner == 1 && result.Stake >= 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || !SodiumReady()) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 5) {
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
        case 3: TakeFuzzedPacket(rest); break;
        case 4: ReadFuzzedFiles(rest); break;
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

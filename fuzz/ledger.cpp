#include "ledger.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "fuzz_support.h"
#include "platform/cp437.h"
#include "records/game_record.h"
#include "records/player_record.h"

namespace {

bool IsGameFileName(const std::string& name) {
    if (name.size() < 9 || name.compare(0, 4, "VORN") != 0 || name.compare(name.size() - 4, 4, ".DAT") != 0)
        return false;
    for (size_t i = 4; i < name.size() - 4; ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

// Files that come and go within one screen, the ones written for others to read, the
// lock file, which the first change makes and nobody writes, temporary files, and the
// files the tables' links lead to.
bool IsPassingFile(const std::string& name) {
    static const char* const passing[] = {"VORNERR.LOG",  "STATS.ANS",  "STATS.ASC",  "RANKINGS.ANS",
                                          "RANKINGS.ASC", "SCREEN.ANS", "SCREEN.IMG", "WINDOW.IMG",
                                          "VORN.LCK"};
    // Where the operator linked the tables to.
    if (name.compare(0, 4, "BBS-") == 0) return true;
    // A temporary file: the end of the call must leave none.
    if (name.size() > 4 && name[0] == '.' && name.compare(name.size() - 4, 4, ".tmp") == 0) return true;
    std::string upper = name;
    for (char& c : upper) c = AsciiUpper(c);
    return std::any_of(std::begin(passing), std::end(passing), [&](const char* p) { return upper == p; });
}

std::optional<GameRecord> SoundGame(const std::string& bytes) {
    if (bytes.size() != GameRecordSize) return std::nullopt;
    GameRecordBytes record{};
    std::copy(bytes.begin(), bytes.end(), record.begin());
    GameRecord game = UnpackGame(record);
    if (!GameIsSound(game)) return std::nullopt;
    return game;
}


// Names that are one player: the stored form, each word begun with a capital.
std::string PlayerKey(std::string_view name) {
    std::string key(name.substr(0, NameLength));
    bool inWord = false;
    for (char& c : key) {
        if (c == ' ') {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        }
    }
    return key;
}

using Payments = std::map<std::string, int64_t>;  // by player key

void Pay(Payments& payments, const std::string& name, int64_t amount) { payments[PlayerKey(name)] += amount; }

Payments Paid(const std::string& name, int64_t amount) {
    Payments p;
    Pay(p, name, amount);
    return p;
}

Payments Settled(const std::string& winner, const std::string& loser, int64_t base, int64_t counted) {
    Payments p;
    Pay(p, winner, base + counted);
    Pay(p, loser, -counted);
    return p;
}

bool Live(uint8_t state) { return state <= Player2ToMove || state >= Player1Forfeited; }

// Every way the points may have moved for one slot that went from before to after.
std::vector<Payments> WaysOfSlot(const std::optional<GameRecord>& before, const std::optional<GameRecord>& after,
                                 bool maintenance) {
    std::vector<Payments> ways;
    if (!before && after) {
        if (after->State == Open) ways.push_back(Paid(after->Player1, -int64_t{after->Wager}));  // the stake paid
        return ways;
    }
    if (before && !after) {
        const GameRecord& b = *before;
        // Expired: an open game's stake does not go back, nor those of a game in use.
        if (maintenance && b.State != Player1ToMove && b.State != Player2ToMove) ways.push_back({});
        // Left: the stake back. Leaving asks for the empty seat, whatever the state says.
        if (b.Player2 == OpenSeat) ways.push_back(Paid(b.Player1, b.Wager));
        if (b.State == Player1Won || b.State == Player2Won) ways.push_back({});
        if (b.State == Player1Forfeited) ways.push_back(Settled(b.Player2, b.Player1, b.Wager, b.Wager));
        if (b.State == Player2Forfeited) ways.push_back(Settled(b.Player1, b.Player2, b.Wager, b.Wager));
        if (b.DoublePending == 1 && Live(b.State)) {  // a double refused: lost at the stake before it
            ways.push_back(Settled(b.Player1, b.Player2, b.Wager / 2, b.Wager / 2));
            ways.push_back(Settled(b.Player2, b.Player1, b.Wager / 2, b.Wager / 2));
        }
        if (maintenance && b.State == Player1ToMove) ways.push_back(Settled(b.Player2, b.Player1, b.Wager, b.Wager));
        if (maintenance && b.State == Player2ToMove) ways.push_back(Settled(b.Player1, b.Player2, b.Wager, b.Wager));
        return ways;
    }
    const GameRecord& b = *before;
    const GameRecord& a = *after;
    // A game is a day older at most, once a day, or young again after a turn.
    if (a.IdleDays != b.IdleDays && a.IdleDays != 0 && a.IdleDays != static_cast<uint8_t>(b.IdleDays + 1)) return ways;
    if (b.State == Open && a.State != Open) {
        if ((a.State == Player1ToMove || a.State == Player2ToMove) && a.Player1 == b.Player1 && b.Player2 == OpenSeat &&
            a.Wager == b.Wager)
            ways.push_back(Paid(a.Player2, -int64_t{b.Wager}));  // joined: the second stake paid
        return ways;
    }
    if ((a.State == Player1Won || a.State == Player2Won) && Live(b.State)) {
        const std::string& winner = a.State == Player1Won ? a.Player1 : a.Player2;
        const std::string& loser = a.State == Player1Won ? a.Player2 : a.Player1;
        // A double offered in the winning turn is void: the win counts the stake the game
        // had when the turn marked it once, twice or three times, and the file keeps what
        // was won.
        const int64_t base = b.Wager;
        for (int64_t times : {1, 2, 3})
            if (a.Wager == std::min<int64_t>(base * times, MaxWagerFor(a)))
                ways.push_back(Settled(winner, loser, base, base * times));
        return ways;
    }
    ways.push_back({});  // a turn, a double, an offer, a note, a day older: no points move
    return ways;
}

struct Balance {
    int64_t Points = 0;
    int Records = 0;
    bool NearLimit = false;  // saturation may have taken part
};

std::map<std::string, Balance> Balances(const std::vector<PlayerRecord>& players) {
    std::map<std::string, Balance> balances;
    for (const PlayerRecord& player : players) {
        Balance& b = balances[PlayerKey(player.PlayerName)];
        b.Points += player.Points;
        ++b.Records;
        if (player.Points > (1 << 30) || player.Points < -(1 << 30)) b.NearLimit = true;
    }
    return balances;
}

bool PaymentsMatch(const Payments& expected, const std::map<std::string, Balance>& before,
                   const std::map<std::string, Balance>& after, const std::string& caller, int32_t startingPoints) {
    std::map<std::string, bool> keys;
    for (const auto& [key, b] : before) keys[key] = true;
    for (const auto& [key, b] : after) keys[key] = true;
    for (const auto& [key, amount] : expected) keys[key] = true;
    for (const auto& [key, unused] : keys) {
        const Balance was = before.count(key) ? before.at(key) : Balance{};
        const Balance is = after.count(key) ? after.at(key) : Balance{};
        if (was.NearLimit || is.NearLimit) continue;
        int64_t want = expected.count(key) ? expected.at(key) : 0;
        if (want > (1 << 30) || want < -(1 << 30)) continue;
        if (is.Records == was.Records + 1 && key == PlayerKey(caller)) want += startingPoints;  // the caller's new record
        else if (is.Records != was.Records) return false;
        if (is.Records == 0) want = 0;  // nobody to pay: passed over
        if (is.Points - was.Points != want) return false;
    }
    return true;
}

// The caller who leaves with no points is taken out of the history file, the records
// after his closing up. Returns the history without him when that is what happened.
std::optional<std::vector<PlayerRecord>> WithoutRetired(const std::vector<PlayerRecord>& before,
                                                        const std::vector<PlayerRecord>& after,
                                                        const std::string& caller) {
    if (after.size() + 1 != before.size()) return std::nullopt;
    for (size_t gone = 0; gone < before.size(); ++gone) {
        std::vector<PlayerRecord> rest = before;
        rest.erase(rest.begin() + static_cast<long>(gone));
        bool same = true;
        for (size_t i = 0; i < rest.size() && same; ++i) same = PackPlayer(rest[i]) == PackPlayer(after[i]);
        if (same && before[gone].Points <= 0 && PlayerKey(before[gone].PlayerName) == PlayerKey(caller)) return rest;
    }
    return std::nullopt;
}

}  // namespace

std::vector<PlayerRecord> PlayersIn(const std::string& history) {
    std::vector<PlayerRecord> players;
    for (size_t at = 0; at + PlayerRecordSize <= history.size(); at += PlayerRecordSize) {
        PlayerRecordBytes record{};
        std::copy_n(history.begin() + static_cast<long>(at), PlayerRecordSize, record.begin());
        players.push_back(UnpackPlayer(record));
    }
    return players;
}

DataFiles ReadDataFiles() {
    DataFiles files;
    for (auto& [name, bytes] : ScratchFiles()) {
        if (IsGameFileName(name)) {
            struct stat info{};
            files.GameInodes[name] = stat(name.c_str(), &info) == 0 ? info.st_ino : 0;
            files.Games[name] = std::move(bytes);
        }
        else if (name == "VORNHIST.DAT")
            files.HasHistory = true, files.History = std::move(bytes);
        else if (name == "MAINT.DAT")
            files.HasMaintDat = true, files.MaintDat = std::move(bytes);
        else if (!IsPassingFile(name))
            files.Others[name] = std::move(bytes);
    }
    return files;
}

void StartLedger(Ledger& ledger) {
    ledger.Last = ReadDataFiles();
    ledger.MaintenanceMayRun = true;
}

void CheckLedger(Ledger& ledger, const std::string& callerName, int32_t startingPoints) {
    const DataFiles now = ReadDataFiles();
    const DataFiles& was = ledger.Last;

    // The door writes no file it only reads, and makes no file of its own but these.
    FUZZ_CHECK(now.Others == was.Others);
    // Whole records in every file it wrote; a damaged file is left as it was. A piece of
    // a record at the end of the history file is no player: it stays as it was, or the
    // next new player is written over it.
    if (now.History != was.History) {
        const size_t piece = was.History.size() % PlayerRecordSize;
        const size_t left = now.History.size() % PlayerRecordSize;
        FUZZ_CHECK(left == 0 || (left == piece && now.History.substr(now.History.size() - left) ==
                                                      was.History.substr(was.History.size() - piece)));
    }
    if (now.HasMaintDat && now.MaintDat != was.MaintDat) FUZZ_CHECK(now.MaintDat.size() == 7);

    std::vector<std::vector<Payments>> slotWays;
    for (const auto& [name, bytes] : now.Games) FUZZ_CHECK(IsGameFileName(name));
    std::map<std::string, bool> names;
    for (const auto& [name, bytes] : was.Games) names[name] = true;
    for (const auto& [name, bytes] : now.Games) names[name] = true;
    for (const auto& [name, unused] : names) {
        const bool wasThere = was.Games.count(name), isThere = now.Games.count(name);
        if (wasThere && isThere && was.Games.at(name) == now.Games.at(name)) continue;
        if (ledger.Removal && name == ledger.Removal->File && wasThere && !isThere) {
            Payments refunds;
            for (const auto& [seated, amount] : ledger.Removal->Refunds) Pay(refunds, seated, amount);
            slotWays.push_back(std::vector<Payments>{refunds});
            continue;
        }
        std::optional<GameRecord> before, after;
        if (wasThere) {
            before = SoundGame(was.Games.at(name));
            FUZZ_CHECK(before.has_value());  // a damaged game file is never written
        }
        if (isThere) {
            after = SoundGame(now.Games.at(name));
            FUZZ_CHECK(after.has_value());
        }
        // Never written in place: a new file renamed over the old, whole.
        if (wasThere && isThere) FUZZ_CHECK(now.GameInodes.at(name) != was.GameInodes.at(name));
        slotWays.push_back(WaysOfSlot(before, after, ledger.MaintenanceMayRun));
        FUZZ_CHECK(!slotWays.back().empty());  // a change no action of the game makes
    }

    {
        std::vector<PlayerRecord> before = PlayersIn(was.History);
        const std::vector<PlayerRecord> after = PlayersIn(now.History);
        if (auto rest = WithoutRetired(before, after, callerName)) before = *rest;
        const auto balancesBefore = Balances(before), balancesAfter = Balances(after);
        // Some one way of each changed slot together accounts for every balance.
        std::vector<size_t> pick(slotWays.size(), 0);
        bool found = false;
        for (int tries = 0; tries < 4096 && !found; ++tries) {
            Payments expected;
            for (size_t i = 0; i < slotWays.size(); ++i)
                for (const auto& [key, amount] : slotWays[i][pick[i]]) expected[key] += amount;
            found = PaymentsMatch(expected, balancesBefore, balancesAfter, callerName, startingPoints);
            size_t i = 0;
            while (i < pick.size() && ++pick[i] == slotWays[i].size()) pick[i++] = 0;
            if (i == pick.size()) break;
        }
        FUZZ_CHECK(found);
    }
    ledger.Last = now;
}

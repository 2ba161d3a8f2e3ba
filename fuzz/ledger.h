// What a whole call may do to the data files, checked between any two moments of it:
// a file the door writes is always a whole number of records, a damaged file is left
// as it was, and every player's points move only as the games that changed between
// the two moments pay, in the rules of the game.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "records/player_record.h"

struct DataFiles {
    std::map<std::string, std::string> Games;  // by slot file name, VORN<n>.DAT
    std::map<std::string, uint64_t> GameInodes;  // a file written whole is a new one
    bool HasHistory = false;
    std::string History;
    bool HasMaintDat = false;
    std::string MaintDat;
    std::map<std::string, std::string> Others;  // files the door only reads
};

DataFiles ReadDataFiles();

// The whole records of a history file's bytes, in order; a piece at the end is none.
std::vector<PlayerRecord> PlayersIn(const std::string& history);

// A game file the sysop's tool removed, whole or damaged, and the points it gave back
// for it, by the names its seats hold.
struct LedgerRemoval {
    std::string File;
    std::map<std::string, int64_t> Refunds;
};

struct Ledger {
    DataFiles Last;
    std::optional<LedgerRemoval> Removal;
    // Until the main menu has been shown the daily maintenance may still run, and
    // with it deletions that return no stakes.
    bool MaintenanceMayRun = true;
};

void StartLedger(Ledger& ledger);
// Compares the files with those of the last moment; the caller's name and starting
// points are the door's own values of this call.
void CheckLedger(Ledger& ledger, const std::string& callerName, int32_t startingPoints);

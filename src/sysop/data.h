// The data files as the sysop's tool reads them: every slot with what can be read of a
// damaged one, the whole history file in one read, and players found by the name the
// sysop types. Each is read under the lock its command holds.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "records/game_files.h"
#include "records/player_record.h"
#include "sysop/tool.h"

struct SlotView {
    int Slot = 0;
    SlotStatus Status = SlotStatus::Free;
    GameRecord Game;            // the game; of a damaged one what could be read, the rest zero
    std::string Problem;        // what is wrong with a damaged one
    size_t BytesRead = 0;       // of the record: the fields that lie within were read
    bool FileUnusable = false;  // damaged as a file (two names, not a file, unreadable), not only in its record
    pid_t Mover = 0;            // the process that marks a turn in progress in the game, or 0
};

SlotView ViewSlot(int slot);

// Both names of a damaged record could be read.
bool NamesReadable(const SlotView& view);
bool NameReadable(const SlotView& view, int seat);
// A game that is still to be played out: neither won nor damaged beyond its names.
bool GameLive(const GameRecord& game);

struct HistoryView {
    DataFileState State = DataFileState::Missing;
    std::string Problem;  // Damaged: what is wrong, also when it cannot be read
    std::vector<uint8_t> Bytes;
    std::vector<PlayerRecord> Players;  // the whole records, in file order
};

HistoryView ViewHistory();

// The record numbers of the players the typed name (already CP437) names: by the door's
// rule for names, as a caller of that name would be found (the same name in capitals
// too), and also where a record's name holds control bytes the sysop cannot type.
std::vector<uint32_t> RecordsNamed(const std::vector<PlayerRecord>& players, std::string_view name);
bool NameIs(std::string_view stored, std::string_view typed);

// A name typed on the command line in the files' bytes; wrong use when it cannot be.
bool TypedName(const std::string& command, const std::string& utf8, std::string& cp437, int& status);

// The one record a command means by NAME, and by --record N (numbered from 1) where the
// name has several. False, with the refusal said and status set, when there is none.
bool PickRecord(const std::vector<PlayerRecord>& players, const std::string& name, const ToolArguments& arguments,
                uint32_t& index, int& status);

// A record number as the tool shows it: from 1.
std::string RecordNumber(uint32_t index);
// Record numbers in words: "3, 7 and 9".
std::string RecordList(const std::vector<uint32_t>& indices);

// The history file, or the refusal said when it is damaged or missing.
bool HistoryUsable(const HistoryView& history, int& status);

// The slot number a command is given (1 to 25); wrong use otherwise.
bool SlotOperand(const ToolArguments& arguments, int& slot, int& status);

// The stake a seated player paid at the start of the game: the wager before its doubles.
int32_t StakeAtStart(const GameRecord& game);

// Each field of a game, shown once the bytes it lies in were read, and its board.
void ShowGameFields(const SlotView& view, bool color);

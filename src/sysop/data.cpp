/*
 * Reads the game slots and the player history into plain views, and turns what the sysop typed
 * into a slot, a name or one record of those views. A command first takes a view from ViewSlot or
 * ViewHistory, then checks with HistoryUsable or the readable-name tests what it may use of it.
 * TypedName turns a name into the files' bytes before PickRecord compares it with the stored ones.
 * Refusals are said here, and the exit code goes back through a status reference, so a caller that
 * gets false just returns that status.
 */
#include "sysop/data.h"

#include <algorithm>
#include <cstring>

#include "door/text.h"
#include "platform/cp437.h"
#include "platform/dirlock.h"
#include "platform/recordfile.h"
#include "platform/wholefile.h"
#include "records/history.h"
#include "sysop/shown.h"

// ReadGame decides the slot's status. A damaged slot gets a second look at its file, to learn how
// many bytes of the record count as read and whether the file itself is the trouble.
SlotView ViewSlot(int slot) {
    SlotView view;
    view.Slot = slot;
    view.Status = ReadGame(slot, view.Game, &view.Problem);
    if (view.Status == SlotStatus::Game) {
        view.BytesRead = GameRecordSize;
    } else if (view.Status == SlotStatus::Damaged) {
        const DataFileLookup file = LookUpDataFile("", GameFileName(slot));
        const long long size = file.State == DataFileState::Present ? RecordFileSize(file.Path) : -1;
        // The test leans on the opening words of the problem text from ReadGame, so the wording
        // there and here must change together.
        view.FileUnusable = file.State != DataFileState::Present || view.Problem.starts_with("cannot be read");
        // A longer file counts as one whole record, a shorter one as its own size. A file that is
        // unusable or cannot be measured counts as 0, which makes both names unreadable.
        view.BytesRead = view.FileUnusable || size < 0 ? 0 : std::min<size_t>(static_cast<size_t>(size), GameRecordSize);
        // The reason in full for the sysop, where the door's log has it short.
        if (!view.FileUnusable && view.BytesRead < GameRecordSize)
            view.Problem += " (" + std::to_string(view.BytesRead) + " bytes)";
        else if (!view.FileUnusable)
            view.Problem += ": " + WhyGameUnsound(view.Game);
    }
    if (view.Status != SlotStatus::Free) view.Mover = TurnInProgressHolder(slot);
    return view;
}

// Holds because both names end before StateAt: a record cut inside the second name fails here, yet
// NameReadable may still allow seat 1.
bool NamesReadable(const SlotView& view) { return view.BytesRead >= StateAt; }

bool NameReadable(const SlotView& view, int seat) { return view.BytesRead >= (seat == 1 ? Player2At : StateAt); }

bool GameLive(const GameRecord& game) { return game.State != Player1Won && game.State != Player2Won; }

HistoryView ViewHistory() {
    HistoryView history;
    const DataFileLookup file = LookUpDataFile("", HistoryFileTitle);
    history.State = file.State;
    history.Problem = file.Problem;
    if (file.State != DataFileState::Present) return history;
    if (const FileResult read = ReadWholeFile(file.Path, history.Bytes); !read) {
        history.State = DataFileState::Damaged;
        history.Problem = std::string("cannot be read: ") + std::strerror(read.Error);
        return history;
    }
    // The division drops a record cut short at the end: three records and a few bytes more give 3
    // players, while Bytes keeps the tail.
    const size_t count = history.Bytes.size() / PlayerRecordSize;
    history.Players.resize(count);
    for (size_t i = 0; i < count; ++i) {
        PlayerRecordBytes record;
        std::copy_n(history.Bytes.begin() + static_cast<std::ptrdiff_t>(i * PlayerRecordSize), PlayerRecordSize,
                    record.begin());
        history.Players[i] = UnpackPlayer(record);
    }
    return history;
}

// Tries the name as typed, then in the door's capitals, and last both against the stored name
// without its control bytes.
bool NameIs(std::string_view stored, std::string_view typed) {
    if (NamesMatch(stored, typed)) return true;
    // A caller typed in capitals is still the caller the door would find.
    const std::string asCaller = ProperCase(LowerCase(typed));
    if (NamesMatch(stored, asCaller)) return true;
    const std::string clean = WithoutControlBytes(stored);
    // Equal sizes mean nothing was taken out, so the two comparisons above have already answered.
    return clean.size() != stored.size() && (NamesMatch(clean, typed) || NamesMatch(clean, asCaller));
}

std::vector<uint32_t> RecordsNamed(const std::vector<PlayerRecord>& players, std::string_view name) {
    std::vector<uint32_t> found;
    for (uint32_t i = 0; i < players.size(); ++i)
        if (NameIs(players[i].PlayerName, name)) found.push_back(i);
    return found;
}

bool TypedName(const std::string& command, const std::string& utf8, std::string& cp437, int& status) {
    std::string why;
    if (TypedToCp437(utf8, cp437, why)) return true;
    status = WrongUse(command, "the name " + why);
    return false;
}

// Widened before the 1 is added: the highest 32-bit index shows as 4294967296 instead of wrapping
// to 0.
std::string RecordNumber(uint32_t index) { return std::to_string(uint64_t{index} + 1); }

std::string RecordList(const std::vector<uint32_t>& indices) {
    std::string list;
    for (size_t i = 0; i < indices.size(); ++i) {
        if (i > 0) list += i + 1 == indices.size() ? " and " : ", ";
        list += RecordNumber(indices[i]);
    }
    return list;
}

bool PickRecord(const std::vector<PlayerRecord>& players, const std::string& name, const ToolArguments& arguments,
                uint32_t& index, int& status) {
    const std::vector<uint32_t> found = RecordsNamed(players, name);
    const auto record = arguments.Options.find("record");
    if (record != arguments.Options.end()) {
        const std::string& number = record->second;
        // Ten digits at most keep stoull from throwing on overflow. Text that is no number becomes
        // 0, which is refused together with a typed 0.
        const bool digits = !number.empty() && number.size() <= 10 &&
                            number.find_first_not_of("0123456789") == std::string::npos;
        const uint64_t wanted = digits ? std::stoull(number) : 0;
        if (wanted == 0) {
            status = WrongUse(arguments.Command, "--record takes a record number from 1");
            return false;
        }
        // A record number does not override the name, it must be one of the matches. The
        // comparison is made in 64 bits, so the narrowing below only sees an index that was found.
        if (std::find(found.begin(), found.end(), wanted - 1) == found.end()) {
            Warn("record " + number + " is not " + Shown(name) +
                 (found.empty()        ? std::string()
                  : found.size() == 1 ? " (record " + RecordList(found) + " is)"
                                      : " (records " + RecordList(found) + " are)"));
            status = ExitProblems;
            return false;
        }
        index = static_cast<uint32_t>(wanted - 1);
        return true;
    }
    if (found.empty()) {
        Warn("no player is called " + Shown(name));
        status = ExitProblems;
        return false;
    }
    if (found.size() > 1) {
        Warn("records " + RecordList(found) + (found.size() == 2 ? " are both " : " are all ") +
             Shown(players[found.front()].PlayerName) + ": say which with --record N");
        status = ExitProblems;
        return false;
    }
    index = found.front();
    return true;
}

bool HistoryUsable(const HistoryView& history, int& status) {
    if (history.State == DataFileState::Present) return true;
    Warn(history.State == DataFileState::Missing ? std::string("there is no VORNHIST.DAT: no players")
                                                 : std::string("VORNHIST.DAT: ") + history.Problem);
    status = ExitProblems;
    return false;
}

bool SlotOperand(const ToolArguments& arguments, int& slot, int& status) {
    const std::string& text = arguments.Operands.at(0);
    // Three digits always fit an int, so stoi cannot throw. Leading zeros pass: "007" is slot 7.
    const bool digits = !text.empty() && text.size() <= 3 && text.find_first_not_of("0123456789") == std::string::npos;
    slot = digits ? std::stoi(text) : 0;
    if (slot >= 1 && slot <= MaxGames) return true;
    status = WrongUse(arguments.Command, "the game is a slot number from 1 to " + std::to_string(MaxGames));
    return false;
}

// A wager of 40 with the cube at 4 gives 10. A cube of 0 divides by 1, so the wager comes back
// unchanged.
int32_t StakeAtStart(const GameRecord& game) {
    // Each double doubles the cube and the stake together.
    return game.Wager / (game.CubeValue == 0 ? 1 : game.CubeValue);
}

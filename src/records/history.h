// The history file VORNHIST.DAT: every player who has entered the game, one
// PlayerRecord each, numbered from 0 in the order they first came.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "records/data_change.h"
#include "records/player_record.h"

// The record number where the caller's own record was last found, by name. Full width:
// a history file may hold any number of players. Only a hint: another node may have
// removed a record before it since, so every use finds the record by name again.
extern uint32_t CallerRecordIndex;

// The one record buffer of the caller's record, read immediately before each use.
extern PlayerRecord Player;

constexpr const char* HistoryFileTitle = "VORNHIST.DAT";

// The history file's path, or empty when there is none or it is damaged.
std::string HistoryFilePath();

// Whole records in the file; a piece of a record at its end does not count.
uint32_t PlayerCount();

// False when the file has no whole record at index; record is then empty, and error,
// when given, the system's reason where the file could not be read (0: the record is
// not whole there).
bool ReadPlayerRecord(uint32_t index, PlayerRecord& record, int* error = nullptr);

// The step of a change that writes over record index, or adds a record when index is
// the number of whole records (over a piece of a record at the end). Any other index
// fails the change.
bool WritePlayerRecord(DataChange& change, uint32_t index, const PlayerRecord& record);

// Finds the caller's record by name, or adds one with the starting points, and sets
// CallerRecordIndex: the search and the new record are one change, so that two nodes
// adding players at once add one record each, and one name calling on two nodes at once
// gets one record. A history file that is damaged or cannot be read, or one the new
// record cannot be written to, gets no player: the caller is told, and the result is
// false.
bool FindOrCreateCaller();

// The caller's record into Player, found by name. When it is not there (another node of
// the same caller removed it, or the file was taken away under the door), Player holds
// the caller with no points and false is the result.
bool ReadCallerRecord();

// The check of a change that pays or is paid: the caller's record into Player, found by
// name inside the change. A file that cannot be read fails the change; a record that is
// not there leaves Player with no points and the result false, and no step can then
// write it.
bool ReadCallerRecord(DataChange& change);
// The step that moves Player's points by amount (AddPoints) and writes Player over the
// caller's record as ReadCallerRecord found it in the same change.
bool WriteCallerPoints(DataChange& change, int64_t amount);

// A name with no record in the history file.
constexpr uint32_t NoPlayer = UINT32_MAX;

// The check of a change that settles a game: the record numbers of the players named
// first and second, each the last record whose name matches, or NoPlayer. No history
// file holds nobody; a damaged one, or one that cannot be read, fails the change.
bool FindPlayers(DataChange& change, std::string_view first, std::string_view second, uint32_t& firstIndex,
                 uint32_t& secondIndex);

// The step that takes record index out of the history file, the records after it closing
// up. The file is replaced whole, so that it is never left torn; without the record it
// would be empty, and is deleted instead.
bool RemovePlayerRecord(DataChange& change, uint32_t index);

/*
 * Keeps each game slot in a file of its own, with one packed record that moves between the file
 * and the shared Game; the slot number alone decides the file.
 */
#include "game/game_files.h"

#include <cstdio>

#include "door/text.h"
#include "game/game_record.h"
#include "platform/files.h"
#include "platform/recordfile.h"

std::string GameFileName(int slot) { return "VORN" + IntToText(slot) + ".DAT"; }

bool GameFileExists(int slot) { return FileExists(GameFileName(slot)); }

bool ReadGame(int slot) {
    // Zeroed first, so whatever a short file does not fill unpacks as zeros.
    GameRecordBytes bytes{};
    long long got = ReadRecordAt(FindFile("", GameFileName(slot)), 0, bytes);
    Game = UnpackGame(bytes);
    return got == static_cast<long long>(GameRecordSize) && GameIsSound(Game);
}

void WriteGame(int slot) { WriteRecordAt(FindFile("", GameFileName(slot)), 0, PackGame(Game)); }

void CreateGameFile(int slot) { CreateRecordFile(PathForWriting("", GameFileName(slot)), PackGame(Game)); }

void DeleteGame(int slot) {
    std::string path = FindFile("", GameFileName(slot));
    if (!path.empty()) std::remove(path.c_str());
}

/*
 * Builds game, history and maintenance records as byte strings from plain values. TextField and
 * LittleEndian give each field its fixed width, and GameBytes and PlayerBytes join the fields in
 * file order, so a field's offset depends on the widths before it. PointsOf reads a value back by
 * such an offset.
 */
#include "support/records.h"

#include <cstdio>
#include <ctime>

std::string TextField(const std::string& text, size_t maximum) {
    // The count is cut together with the text, so it never exceeds the field: "Ann Lee" in 35
    // gives 7, the text and 28 zeros, 36 bytes.
    std::string field(1, static_cast<char>(text.size() > maximum ? maximum : text.size()));
    field += text.substr(0, maximum);
    field.resize(maximum + 1, '\0');
    return field;
}

std::string LittleEndian(int64_t value, int bytes) {
    std::string out;
    // Unsigned, so a negative value gives its two's complement bytes, lowest first: -2 in 2 bytes
    // is FE FF.
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((static_cast<uint64_t>(value) >> (8 * i)) & 0xFF);
    return out;
}

std::string GameBytes(const TestGame& g) {
    std::string b = TextField(g.Player1, 35) + TextField(g.Player2, 35);
    b += static_cast<char>(g.State);
    b += static_cast<char>(g.IdleDays);
    b += static_cast<char>(g.DoublePending);
    b += static_cast<char>(g.CubeValue);
    for (const std::string& line : g.Note) b += TextField(line, 65);
    b += static_cast<char>(g.CubeOwner);
    b += LittleEndian(g.Wager, 4) + LittleEndian(g.MoveCount, 2) + TextField(g.LastRoll, 25);
    for (const std::string& text : g.MoveText) b += TextField(text, 25);
    for (int cell : g.Board) b += static_cast<char>(static_cast<int8_t>(cell));
    return b;
}

std::string RunningGame(const std::string& player1, const std::string& player2, int state, int32_t wager) {
    TestGame g;
    g.Player1 = player1;
    g.Player2 = player2;
    g.State = state;
    g.Wager = wager;
    return GameBytes(g);
}

std::string IdleGame(const std::string& player1, const std::string& player2, int state, int idleDays) {
    TestGame g;
    g.Player1 = player1;
    g.Player2 = player2;
    g.State = state;
    g.IdleDays = idleDays;
    return GameBytes(g);
}

std::string PlayerBytes(const std::string& name, int32_t points, int wins, int losses, int played, int forfeits) {
    return TextField(name, 35) + LittleEndian(wins, 2) + LittleEndian(losses, 2) + LittleEndian(played, 2) +
           LittleEndian(points, 4) + LittleEndian(forfeits, 2);
}

int32_t PointsOf(const std::string& history, size_t index) {
    uint32_t v = 0;
    // A name of 36 bytes and three counts of 2 put the points at 42 in each 48-byte record, so
    // record 1 has them at 90. The uint8_t cast keeps a byte above 7F from spreading its sign; at
    // throws when the record is missing.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(history.at(index * 48 + 42 + i))) << (8 * i);
    return static_cast<int32_t>(v);
}

std::string MaintDat(int year, int month, int day) {
    char date[16];
    std::snprintf(date, sizeof date, "%02d%02d%02d", year % 100, month % 100, day % 100);
    return std::string(1, '\x06') + date;
}

std::string MaintainedToday() {
    const time_t now = time(nullptr);
    tm t{};
    localtime_r(&now, &t);
    return MaintDat(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
}

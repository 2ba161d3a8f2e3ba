#!/usr/bin/env python3
"""Writes the seed inputs of every fuzz target into a directory of its own beside this
script. The seeds are small inputs of each format, written here; run again after a
format of a fuzz input changes."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
DEMO = os.path.join(HERE, "..", "..", "demo")


def write(target, name, data):
    os.makedirs(os.path.join(HERE, target), exist_ok=True)
    if isinstance(data, str):
        data = data.encode("latin-1")
    with open(os.path.join(HERE, target, name), "wb") as f:
        f.write(data)


def crlf(lines):
    return "".join(line + "\r\n" for line in lines)


# ---- drop files: the first line is the command line, the rest the file ----

door_sys = crlf(["COM1:", "2400", "8", "1", "38400", "Y", "Y", "Y", "Y", "JOHN SMITH", "SPRINGFIELD, IL",
                 "555-1212", "555-1212", "SECRET", "100", "1", "12/01/26", "3600", "60"])
write("dropfile_doorsys", "plain", "-S\n" + door_sys)
write("dropfile_doorsys", "port-by-hand", "-S -I:5:02E8 -Q -K\n" + door_sys)
write("dropfile_doorsys", "escape-name", "-S\n" + door_sys.replace("JOHN SMITH", "JOHN\x1b[2J SMITH\x07"))
write("dropfile_doorsys", "local-lf", "-S\n" + door_sys.replace("COM1:", "COM0:").replace("\r\n", "\n"))
write("dropfile_doorsys", "short", "-S\nCOM2:\r\n9600\r\n")
write("dropfile_doorsys", "bad-switches", "-S -I:G:03F8 -Q -Q x\n" + door_sys)

dorinfo = crlf(["THE BBS", "SYS", "OP", "COM2", "2400 BAUD,N,8,1", " 0", "JOHN", "SMITH", "DALLAS, TX", "0", "100",
                "60"])
write("dropfile_dorinfo", "plain", "-D1\n" + dorinfo)
write("dropfile_dorinfo", "doorinfo", "-D\n" + dorinfo.replace("COM2", "COM0"))
write("dropfile_dorinfo", "console-speed", "-D1\n" + dorinfo.replace("2400 BAUD", "0 BAUD"))
write("dropfile_dorinfo", "escape-place", "-D1\n" + dorinfo.replace("DALLAS", "DAL\x1b[5mLAS"))

pcboard = bytearray(b" " * 128)
pcboard[18:23] = b"Local"
pcboard[84:109] = b"JOHN SMITH".ljust(25)
pcboard[109:111] = struct.pack("<H", 60)
pcboard[111] = ord("1")
pcboard[125] = ord("1")
write("dropfile_pcboard", "plain", b"-P\n" + bytes(pcboard))
pcboard[18:23] = b" 2400"
pcboard[84:109] = b"\x00\x00JOHN\x1b[2JSMITH".ljust(25)
write("dropfile_pcboard", "nul-escape", b"-P\n" + bytes(pcboard))
write("dropfile_pcboard", "short", b"-P\n" + bytes(pcboard[:100]))

chain = crlf(["1", "JOHN SMITH", "J", "", "30", "M", "", "", "", "", "100", "", "", "", "1", "3600.5", "", "", "",
              "2400", "2", "THE BBS", "SYSOP"])
write("dropfile_chaintxt", "plain", "-W\n" + chain)
write("dropfile_chaintxt", "local", "-W\n" + chain.replace("\r\n1\r\n3600.5", "\r\n0\r\n60"))

door32 = crlf(["2", "8", "38400", "Talisman v0.51", "1", "JOHN SMITH", "johnny", "100", "60", "1", "2"])
write("dropfile_door32", "telnet", "-3\n" + door32)
write("dropfile_door32", "serial-lf", "-3 -K\n" + door32.replace("2\r\n8\r\n", "1\r\n20\r\n", 1).replace("\r\n", "\n"))
write("dropfile_door32", "local-cr", "-3\n" + door32.replace("2\r\n8\r\n", "0\r\n0\r\n", 1).replace("\r\n", "\r"))
write("dropfile_door32", "short", "-3\n2\r\n-1\r\n")
write("dropfile_door32", "escape-name", "-3\n" + door32.replace("JOHN SMITH", "JOHN\x1b[2J SMITH\x07"))

# ---- VORN.CFG ----
demo_cfg = open(os.path.join(DEMO, "VORN.CFG"), "rb").read()
write("config", "demo", demo_cfg)
write("config", "numbers", crlf(["14", "$64", "-5", "12", "7", "14", "1", "7"]))
write("config", "out-of-range", crlf(["300", "99999999999", "100 ", "16", "8", "255", "-1", "x"]))

# ---- game record and history file ----


def text(s, width):
    s = s.encode("latin-1")
    return bytes([len(s)]) + s + b"\0" * (width - len(s))


def game(p1="Ann Lee", p2="Bob Smith", state=1, idle=0, pending=0, cube=0, owner=0, wager=10, board=None,
         notes=("", "", "")):
    if board is None:
        board = [0] * 26
        board[24], board[13], board[8], board[6] = 2, 5, 3, 5
        board[1], board[12], board[17], board[19] = -2, -5, -3, -5
    b = text(p1, 35) + text(p2, 35) + bytes([state, idle, pending, cube])
    for n in notes:
        b += text(n, 65)
    b += bytes([owner]) + struct.pack("<iH", wager, 3) + text("65", 25)
    for m in ("None", " ", " ", " "):
        b += text(m, 25)
    b += bytes(v & 0xFF for v in board)
    assert len(b) == 437
    return b


def player(name, points, wins=0, losses=0, played=0, forfeits=0):
    return text(name, 35) + struct.pack("<hhhih", wins, losses, played, points, forfeits)


history = player("Ann Lee", 90, 3, 1, 4) + player("Bob Smith", -5, 0, 2, 2, 1)
write("records", "running", b"\0\x07" + game() + history)
write("records", "open", b"\0\x21" + game(p2="<*- OPEN -*>", state=5) + player("Ann Lee", 100))
write("records", "doubled-note", b"\0\x00" + game(pending=1, cube=64, owner=2, wager=1 << 20,
                                                   notes=("Take that", "", "")) + history)
write("records", "cut-short", b"\x01\x00" + game()[:300])
bear_off = [0] * 26
bear_off[1], bear_off[24], bear_off[0], bear_off[25] = 15, -14, 1, 0
write("records", "bearing-off", b"\0\x23" + game(state=9, board=bear_off) + history + b"torn")

# ---- the local screen and the keys ----
for name in ("VORNBRD.ANS", "VORNINST.ANS"):
    write("screen", name.lower(), b"\x03" + open(os.path.join(DEMO, name), "rb").read())
write("screen", "sequences", b"\x01\x1b[2J\x1b[1;31;44mRed\x1b[s\x1b[10;70H\x1b[K\x1b[u\x1b[0m\x1b[5A\x1b[99B"
      b"\x1b[?25l\x07\x08\t\r\n\x1b[=7h" + b"x" * 200)
write("keydecoder", "function-keys", b"\0\x1bOP\x1b[11~\x1b[[A\x1bOQ\x1b[21~\x1b[A\x1b[3~a\x1b")
write("keydecoder", "unknown", b"\0\x1b[99~\x1b[1;5Z\x1bO9a\x1b[[Z")
write("keydecoder", "utf8", b"\x01\xe2\x96\x91\xc3\xa9\xe2\x94\x80abc\xff\xc3")
# The first byte seeds the cuts and the framing; the rest are bytes from the caller.
write("telnet", "negotiation", b"\x07\xff\xfb\x01\xff\xfd\x03\xff\xfa\x18\x00ANSI\xff\xf0c\r\x00d3\r\n")
write("telnet", "doubled", b"\x2a\xff\xff\xff\xfa\x1f\x00\x50\xff\xff\xff\xf0\r\rq\xff\xf1\xff")

# ---- whole calls ----
# Events among the caller's keys: 0xFE, the event, its argument (fuzz/call_fuzz.cpp).
LITERAL, TERM, HUP, CARRIER, CLOCK, WALL, PAUSE, FAULT, LOCK, OPKEY, BURST, DAMAGE, SLOW = range(13)
CREATE, WRITE, SYNC, RENAME, DELETE, READ = range(6)
ENOSPC, EIO, EROFS, EACCES = range(4)


def ev(kind, *args):
    return "\xfe" + chr(kind) + "".join(chr(a) for a in args)


def fault(step, error=ENOSPC, skip=0):
    return ev(FAULT, step + 6 * error + 24 * skip)


def op(keys):
    """The operator's keys: printable ones as themselves, specials by name."""
    special = {"F1": 0, "F2": 1, "ESC": 2, "CR": 3, "BS": 4}
    out = ""
    for k in keys:
        out += ev(OPKEY, special[k] if k in special else ord(k))
    return out


# The drop file, the line, its variant and the day (bits 0-1; bit 2: a temporary file left
# by a door that died, bit 3: two tables linked elsewhere, bit 4: -Q, bit 5: -K, bit 6: the shell can run, bit 7: -L). The
# lock event's second argument: bits 0-1 what the other node changes, bit 2 given back
# after two keys rather than one, bits 3-7 twelve ticks each of waiting first.
DOOR_SYS, DORINFO, PCBOARD, CHAIN, DOOR32 = range(5)
MEMORY, STDIO, PTY, TELNET, SERIAL, STDERR, REFUSED = 0, 10, 11, 12, 13, 14, 15


def call(keys, flags=0, caller=0, idle=3, starting=10, max_wager=50, players=(), games=(), dice=(6, 5, 4, 3, 2, 1, 3, 3),
         drop=DOOR_SYS, line=MEMORY, variant=0, day=0):
    b = bytes([flags, caller, idle, starting, max_wager, len(players)])
    for name, points, wins, losses in players:
        b += bytes([name]) + struct.pack("<h", points) + bytes([wins, losses])
    b += bytes([len(games)])
    for g in games:
        g = tuple(g) + (0,) * (8 - len(g))
        b += bytes([g[0] - 1]) + bytes(g[1:])
    dice = (list(dice) * 8)[:8]
    b += bytes(d - 1 for d in dice) + bytes([drop, line, variant, day]) + keys.encode("latin-1")
    return b


ANN, BOB, CARL, DEE = 0, 1, 3, 7
OPEN = 0x80
# slot, state, player 1, player 2, wager, cube (value bits 0-2, owner bits 3-4, pending bit 5), board, idle days
# (bit 2 of the idle byte: the first move text holds a kept roll, its dice in the bits above)
running = (1, 1, ANN, BOB, 10, 0, 0, 0)
two = [(ANN, 90, 0, 0), (BOB, 90, 0, 0)]
TURN = "ct1\rmxrmhy\r\r"
calls = {
    "create": call("cj7\ry10\r\r", players=[(ANN, 100, 0, 0)]),
    "new-caller-create": call("cj3\ry5\r\r", caller=CARL),
    "join": call("cj2\ry\r\r", players=[(ANN, 100, 0, 0), (BOB, 90, 0, 0)], games=[(2, 5, BOB, OPEN, 10, 0, 0, 0)]),
    "turn": call(TURN, players=two, games=[running], dice=(6, 5)),
    "win": call("ct1\rmaz\ry\r\r\r", players=two, games=[(1, 1, ANN, BOB, 10, 0, 2, 0)], dice=(1, 1)),
    "forfeit-accepted": call("ct1\ry\r", players=two, games=[(1, 7, ANN, BOB, 10, 0, 0, 0)]),
    "double-refused": call("ct1\rn\r\r", players=two, games=[(1, 1, ANN, BOB, 20, 1 | 2 << 3 | 1 << 5, 0, 0)]),
    "double-offered": call("ct1\rdy\rmxrmhy\r\r", players=two, games=[running]),
    "forfeit-offered": call("ct1\rfy\r", players=two, games=[running]),
    "note": call("ct1\rnHello there\rsecond line\r\r", players=two, games=[running]),
    "leave": call("cl4\ry\r", players=[(ANN, 90, 0, 0)], games=[(4, 5, ANN, OPEN, 10, 0, 0, 0)]),
    "maintenance": call("c\r", flags=8, idle=0, players=two,
                        games=[(1, 1, ANN, BOB, 10, 0, 0, 3), (2, 5, BOB, OPEN, 10, 0, 0, 3),
                               (3, 2, BOB, ANN, 10, 0, 0, 1), (4, 8, BOB, ANN, 10, 0, 0, 3 | 4)]),
    "menus": call("cih\rs\rd1\r\rx", players=[(ANN, 90, 1, 0), (BOB, 90, 0, 1)], games=[running]),
    "bankrupt": call("c", players=[(ANN, 0, 0, 3)]),
    "mono-damaged": call("m", flags=32 | 64 | 2, players=[(ANN, 90, 0, 0)]),
    "local": call("cj5\ry10\r\r", flags=1, players=[(ANN, 100, 0, 0)]),
    "ascii": call("a"),
    "given-back": call(TURN, players=two, games=[(1, 1, ANN, BOB, 10, 0, 0, 4 | 8 * 2 + 48 * 4)]),
    "in-use": call("ct1\r\rd1\r\r", players=two, games=[(1, 8, BOB, ANN, 10, 0, 0, 4)]),
    "lost": call("ct1\r\r", players=two, games=[(1, 4, ANN, BOB, 10, 0, 0, 0)]),
    # Every drop file, and every line.
    "dorinfo": call("cj7\ry10\r\r", players=[(ANN, 100, 0, 0)], drop=DORINFO),
    "doorinfo-local": call("cs\r", flags=1, players=[(ANN, 100, 0, 0)], drop=DORINFO | 32),
    "pcboard": call("ch\r", players=[(ANN, 100, 0, 0)], drop=PCBOARD | 8),
    "chain": call("cl1\r", players=two, games=[(1, 5, ANN, OPEN, 10)], drop=CHAIN | 16),
    "door32": call("cs\r", players=two, drop=DOOR32 | 128),
    "stdio": call(TURN, players=two, games=[running], line=STDIO),
    "pty": call("cj7\ry10\r\r", players=[(ANN, 100, 0, 0)], line=PTY),
    "telnet": call("\xff\xfb\x01\xff\xfd\x03c\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0j7\r\x00y10\r\n\r\x00", players=[(ANN, 100, 0, 0)],
                   line=TELNET),
    "telnet-cut": call("c" + ev(BURST, 6) + "j\xff\xfb\x01" + "7\r" + ev(BURST, 3) + "\xff\xff\r" + "\x00y10\r\r",
                       players=[(ANN, 100, 0, 0)], line=TELNET, variant=1),
    "serial-handle": call("cs\r", players=two, line=SERIAL),
    "stderr-handle": call("ch\r", players=two, line=STDERR),
    "hangup-telnet": call("ct1\r" + ev(CARRIER, 0), players=two, games=[running], line=TELNET),
    "hangup-pty": call("ct1\rm" + ev(CARRIER, 0), players=two, games=[running], line=PTY),
    # The undo paths: a file step that fails.
    "fault-create": call("cj7\ry10\r" + fault(WRITE) + "\r\r", players=[(ANN, 100, 0, 0)]),
    "fault-join": call("cj2\r" + fault(WRITE, EIO, 1) + "y\r\r\r", players=[(ANN, 100, 0, 0), (BOB, 90, 0, 0)],
                       games=[(2, 5, BOB, OPEN, 10)]),
    "fault-leave": call("cl4\r" + fault(DELETE, EROFS) + "y\r\r", players=[(ANN, 90, 0, 0)], games=[(4, 5, ANN, OPEN, 10)]),
    "fault-rename": call("cl4\r" + fault(RENAME, ENOSPC) + "y\r\r", players=[(ANN, 90, 0, 0)],
                         games=[(4, 5, ANN, OPEN, 10)]),
    "fault-save": call("ct1\rmxrmh" + fault(SYNC, EIO) + "y\r\r\r", players=two, games=[running], dice=(6, 5)),
    "fault-win": call("ct1\rmaz" + fault(WRITE, ENOSPC, 1) + "y\r\r\r\r", players=two,
                      games=[(1, 1, ANN, BOB, 10, 0, 2, 0)], dice=(1, 1)),
    # The loser's record cannot be written: the winner's is put back.
    "fault-forfeit-settled": call("ct1\r" + fault(WRITE, ENOSPC, 1) + "y\r\r", players=two,
                                  games=[(1, 7, ANN, BOB, 10, 0, 0, 0)]),
    "fault-win-settled": call("ct1\rmaz" + fault(WRITE, EIO, 2) + "y\r\r\r\r", players=two,
                              games=[(1, 1, ANN, BOB, 10, 0, 2, 0)], dice=(1, 1)),
    "fault-maintenance": call(fault(RENAME, EACCES, 1) + "c\r", flags=8, idle=0, players=two,
                              games=[(1, 1, ANN, BOB, 10, 0, 0, 3), (2, 5, BOB, OPEN, 10, 0, 0, 3)]),
    "fault-retire": call(fault(READ, EIO) + "cq", players=[(ANN, 0, 0, 3)]),
    # Another node: holding the lock (busy), standing in its line, and changing a game
    # under a caller who sits at a key.
    "busy-create": call("cj7\ry10" + ev(LOCK, 0, 4 * 60) + "\r\r\r", players=[(ANN, 100, 0, 0)]),
    "busy-shared": call("cj7\ry10" + ev(LOCK, 1, 4 * 10) + "\r\r\r", players=[(ANN, 100, 0, 0)]),
    "busy-line": call("cj7\ry10" + ev(LOCK, 2, 4 * 60) + "\r\r\r", players=[(ANN, 100, 0, 0)]),
    "busy-process": call("cj7\ry10" + ev(LOCK, 4, 4 * 60) + "\r\r\r", players=[(ANN, 100, 0, 0)]),
    "busy-save": call("ct1\rmxrmh" + ev(LOCK, 4, 4 | 25 << 3) + "y\r\r\r", players=two, games=[running], dice=(6, 5)),
    "busy-save-here": call("ct1\rmxrmh" + ev(LOCK, 0, 4 | 31 << 3) + "y\r\r\r", players=two, games=[running],
                           dice=(6, 5)),
    "other-turn-note": call("ct1\r" + ev(LOCK, 4, 1) + "\r\r", players=two, games=[(1, 1, ANN, BOB, 10, 0, 0, 3)]),
    "busy-menu": call(ev(LOCK, 6, 4 * 60) + "c\rs\r", players=two, games=[running]),
    "other-turn": call("ct" + ev(LOCK, 4, 1) + "1\r\r", players=two, games=[running]),
    "other-leave": call("cj" + ev(LOCK, 4, 2) + "2\ry\r\r", players=two, games=[(2, 5, BOB, OPEN, 10)]),
    "other-gives-back": call("ct1\rm" + ev(LOCK, 4, 3) + "xrmhy\r\r", players=two, games=[running]),
    # The clock, signals and ends at a chosen key.
    "time-up": call("c" + ev(CLOCK, 61) + "s\r", players=two),
    "time-up-turn": call("ct1\rm" + ev(CLOCK, 61) + "xr", players=two, games=[running]),
    "daylight-saving": call("c" + ev(WALL, 0) + "s\r" + ev(WALL, 2) + "h\r", players=two, day=1),
    "inactive": call("cs\r" + ev(PAUSE, 250) + "h\r", players=two),
    "new-century": call("c\r", flags=8, idle=1, players=two, games=[(1, 1, ANN, BOB, 10, 0, 0, 3)], day=2),
    "month-before": call("c\r", flags=8, idle=1, players=two, games=[(1, 2, ANN, BOB, 10, 0, 0, 3)], day=3),
    "sigterm-turn": call("ct1\rm" + ev(TERM, 0), players=two, games=[running]),
    "sighup-note": call("ct1\rnHello" + ev(HUP, 0), players=two, games=[running]),
    "carrier-lost": call("cj7\r" + ev(CARRIER, 0), players=[(ANN, 100, 0, 0)]),
    "retired-elsewhere": call("c" + ev(DAMAGE, 3) + "j7\ry10\r\r", players=[(ANN, 100, 0, 0)]),
    "take-back": call("ct1\rmxrmhn\rmxrmhy\r\r", players=two, games=[running], dice=(6, 5)),
    "no-board": call(TURN, flags=2, players=two, games=[running], dice=(6, 5)),
    "fault-new-caller": call(fault(WRITE) + "c\r", caller=CARL),
    "left-temporary": call("cs\r", players=two, day=4),
    "table-links": call("cj7\ry10\r\rq", players=two, day=8),
    "switches": call("cs\r" + ev(CARRIER, 0) + "h\r", players=two, day=16 | 32 | 128),
    "slow-line": call("c" + ev(SLOW, 3) + "i\rs\r", players=two),
    "big-burst": call("c" + ev(BURST, 200) + "s\r" + "x" * 1600 + "\rh\r", players=two),
    "big-burst-telnet": call("c" + ev(BURST, 200) + "s\r" + "x" * 1600 + "\r", players=two, line=TELNET),
    "history-twin": call("c" + ev(DAMAGE, 0) + "s\rj7\ry10\r\r", players=[(ANN, 100, 0, 0)]),
    "game-cut": call("c" + ev(DAMAGE, 1) + "t1\r\r", players=two, games=[running]),
}
for variant in range(7):
    calls["refused-%d" % variant] = call("c", players=two, line=REFUSED, variant=variant)
for name, data in calls.items():
    write("call", name, data)
    write("operator", name, data)

# The operator: the chat opened, typed in on both sides past a line, closed; the shell;
# and keys of his among the caller's in the menus and a turn.
LONG = "the quick brown fox jumps over the lazy dog and then some more words"
operator = {
    "chat-closed": call("c" + op(["F2"]) + op(LONG) + LONG + op(["CR", "BS", "ESC"]) + "s\rj7\ry10\r\r",
                        players=[(ANN, 100, 0, 0)]),
    "chat-in-turn": call("ct1\rm" + op(["F2"]) + "hi" + op("hello") + op(["ESC"]) + "xrmhy\r\r", players=two,
                         games=[running]),
    "shell": call("c" + op(["F1"]) + "s\r" + op(["F1"]) + "\r", players=two, day=64),
    "shell-telnet": call("c" + op(["F1"]) + "hello\xff\xfb" + op(["CR"]) + "\x01s\r", players=two, line=TELNET, day=64),
    "keys-between": call("c" + op("h") + "s" + op(["CR"]) + "\rj" + op("7") + "\ry10\r\r", players=[(ANN, 100, 0, 0)]),
    "chat-local": call("c" + op(["F2"]) + "s\r", flags=1, players=two),
}
for name, data in operator.items():
    write("operator", name, data)

# ---- the watcher's socket: the first byte cuts the stream in two reads ----


def frame(kind, payload):
    return kind + bytes([len(payload) & 0xFF, len(payload) >> 8]) + payload


screen = bytes([ord("A"), 7] * 2000) + bytes([5, 3, 1])
write("watch", "frames", b"\x05" + frame(b"S", screen) + frame(b"K", b"\x1bOP") + frame(b"X", b""))
write("watch", "greeting", b"\x00TAVORELL-WATCH 1\t3\tAnn Lee\tgame 7\t42\t\nNODE12.SOCK\nNODE0.SOCK\nTAVORELL-WATCH 2\n")

# ---- the sysop's tool: a data directory, then commands with the world before each ----


def sysop_data(flags=0x08, players=(), games=()):
    """players: (name index, points); games: (slot, state, p1, p2, wager, cube, idle)."""
    data = bytes([flags, 3, 100, len(players)])
    for name, points in players:
        data += struct.pack("<h", points) + bytes([name, 1, 1])
    data += bytes([len(games)])
    for slot, state, p1, p2, wager, cube, idle in games:
        data += bytes([slot - 1, state, p1, p2, wager, cube, idle])
    return data


def command(kind, *operands, options=0, world=0, before=b""):
    """kind: 0 remove-game, 1 set-points, 2 rename-player, 3 remove-player, 4 unstick, 5
    maintenance; operands are the bytes each takes; before, the world's own bytes."""
    return bytes([world]) + before + bytes([kind, *operands, options])


ANN, BOB, ANN_SMALL, CY, LONG, DEE, ANN_CAPS = 0, 1, 2, 3, 4, 5, 6
OPEN = 0x80
four = sysop_data(players=[(ANN, 90), (BOB, 80), (CY, 0), (ANN_SMALL, 5)],
                  games=[(1, 1, ANN, BOB, 20, 1, 0), (2, 5, BOB, OPEN, 10, 0, 0), (3, 8, CY, BOB, 10, 0, 4 + 8),
                         (4, 3, ANN, CY, 40, 2, 2), (5, 1, DEE, CY, 200, 7, 0)])
sysop = {
    "remove-game": four + command(0, 1) + command(0, 2) + command(0, 4),
    "remove-damaged": four + command(0, 5) + command(0, 5, options=2, before=b"") + bytes([7, 3]),
    "set-points": four + command(1, BOB, 20) + command(1, ANN, 3) + command(1, ANN, 3, options=1) + bytes([4]),
    "rename": four + command(2, CY, DEE) + command(2, BOB, ANN) + bytes([0, 2, BOB, 0xF0]) + b"zed  QUUX\n" + bytes([0]),
    "remove-player": four + command(3, CY) + command(3, DEE) + command(3, BOB, options=0x80),
    "unstick": four + command(4, 3) + command(4, 1) + command(4, 3, world=4, before=bytes([2])),
    "maintenance": four + command(5) + command(5) + command(5, world=8) + command(5, world=8),
    "faults": four + command(0, 1, world=1, before=bytes([1 + 24])) + command(2, CY, LONG, world=1, before=bytes([3]))
    + command(5, world=1 | 8, before=bytes([0 + 24 * 2])) + command(3, CY, world=1, before=bytes([3])),
    "locked": four + command(1, BOB, 9, world=2, before=bytes([0, 1 + 16])) + command(0, 2, world=2, before=bytes([4, 0]))
    + command(5, world=2 | 8, before=bytes([0, 5 + 200])),
    "options": four + command(1, BOB, 0xF1, options=0x20 | 0x40 | 0x80) + command(0, 1, options=0x1C)
    + command(3, ANN, options=0x18) + command(0, 1, options=0x02 | 0x80) + bytes([0xFF, 0]),
    "reading": four + command(6) + command(7) + command(8, 5) + command(8, 3, options=0x40) + command(9, 6)
    + command(9, 4) + command(9, 5) + command(10, ANN_CAPS) + command(11) + command(12) + command(13, 2)
    + command(13, 0xFE) + command(6, world=2, before=bytes([4, 0])),
    "odd-files": sysop_data(flags=0x08 | 0x40 | 0x80 | 0x20 | 0x04, players=[(ANN, 90), (BOB, 80)],
                            games=[(1, 1, ANN, BOB, 20, 1, 0)]) + command(6) + command(11) + command(1, ANN, 7),
    "turn-taken": four + command(0, 3, world=4, before=bytes([2])) + command(4, 3, world=4, before=bytes([2]))
    + command(2, BOB, DEE, world=4, before=bytes([0])),
    "forfeits": sysop_data(players=[(ANN, 90), (BOB, 80)],
                           games=[(1, 1, ANN, BOB, 20, 1, 3), (2, 2, BOB, ANN, 10, 0, 3), (3, 5, ANN, OPEN, 10, 0, 3)])
    + command(5) + command(5, world=8),
    "no-history": sysop_data(flags=0x02, games=[(1, 1, ANN, BOB, 20, 1, 0)]) + command(0, 1) + command(1, ANN, 5),
}
for name, data in sysop.items():
    write("sysop", name, data)

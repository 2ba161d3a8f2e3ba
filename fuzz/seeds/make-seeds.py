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
write("keydecoder", "utf8", b"\x01\xe2\x96\x91\xc3\xa9\xe2\x94\x80abc\xff\xc3")
# The first byte seeds the cuts and the framing; the rest are bytes from the caller.
write("telnet", "negotiation", b"\x07\xff\xfb\x01\xff\xfd\x03\xff\xfa\x18\x00ANSI\xff\xf0c\r\x00d3\r\n")
write("telnet", "doubled", b"\x2a\xff\xff\xff\xfa\x1f\x00\x50\xff\xff\xff\xf0\r\rq\xff\xf1\xff")

# ---- whole calls ----


def call(keys, flags=0, caller=0, idle=3, starting=10, max_wager=50, players=(), games=(), dice=(6, 5, 4, 3, 2, 1, 3, 3),
         operator=None):
    b = bytes([flags, caller, idle, starting, max_wager, len(players)])
    for name, points, wins, losses in players:
        b += bytes([name]) + struct.pack("<h", points) + bytes([wins, losses])
    b += bytes([len(games)])
    for g in games:
        b += bytes([g[0] - 1]) + bytes(g[1:])
    dice = (list(dice) * 8)[:8]
    b += bytes(d - 1 for d in dice) + keys.encode("latin-1")
    if operator is not None:
        b += b"\0" + operator.encode("latin-1")
    return b


ANN, BOB, CARL, DEE = 0, 1, 3, 7
OPEN = 0x80
# slot, state, player 1, player 2, wager, cube (value bits 0-2, owner bits 3-4, pending bit 5), board, idle days
running = (1, 1, ANN, BOB, 10, 0, 0, 0)
calls = {
    "create": call("cj7\ry10\r\r", players=[(ANN, 100, 0, 0)]),
    "new-caller-create": call("cj3\ry5\r\r", caller=CARL),
    "join": call("cj2\ry\r\r", players=[(ANN, 100, 0, 0), (BOB, 90, 0, 0)], games=[(2, 5, BOB, OPEN, 10, 0, 0, 0)]),
    "turn": call("ct1\rmxrmhy\r\r", players=[(ANN, 90, 0, 0), (BOB, 90, 0, 0)], games=[running], dice=(6, 5)),
    "win": call("ct1\rmaz\ry\r\r\r", players=[(ANN, 90, 0, 0), (BOB, 90, 0, 0)],
                games=[(1, 1, ANN, BOB, 10, 0, 2, 0)], dice=(1, 1)),
    "forfeit-accepted": call("ct1\ry\r", players=[(ANN, 90, 0, 0), (BOB, 90, 0, 0)],
                             games=[(1, 7, ANN, BOB, 10, 0, 0, 0)]),
    "double-refused": call("ct1\rn\r\r", players=[(ANN, 90, 0, 0), (BOB, 90, 0, 0)],
                           games=[(1, 1, ANN, BOB, 20, 1 | 2 << 3 | 1 << 5, 0, 0)]),
    "double-offered": call("ct1\rdy\rmxrmhy\r\r", players=[(ANN, 90, 0, 0), (BOB, 90, 0, 0)], games=[running]),
    "forfeit-offered": call("ct1\rfy\r", players=[(ANN, 90, 0, 0), (BOB, 90, 0, 0)], games=[running]),
    "note": call("ct1\rnHello there\rsecond line\r\r", players=[(ANN, 90, 0, 0), (BOB, 90, 0, 0)], games=[running]),
    "leave": call("cl4\ry\r", players=[(ANN, 90, 0, 0)], games=[(4, 5, ANN, OPEN, 10, 0, 0, 0)]),
    "maintenance": call("c\r", flags=8, idle=0, players=[(ANN, 90, 0, 0), (BOB, 90, 0, 0)],
                        games=[(1, 1, ANN, BOB, 10, 0, 0, 3), (2, 5, BOB, OPEN, 10, 0, 0, 3),
                               (3, 2, BOB, ANN, 10, 0, 0, 1)]),
    "menus": call("cih\rs\rd1\r\rx", players=[(ANN, 90, 1, 0), (BOB, 90, 0, 1)], games=[running]),
    "bankrupt": call("c", players=[(ANN, 0, 0, 3)]),
    "mono-damaged": call("m", flags=32 | 64 | 2, players=[(ANN, 90, 0, 0)]),
    "local": call("cj5\ry10\r\r", flags=1, players=[(ANN, 100, 0, 0)]),
    "ascii": call("a"),
}
for name, data in calls.items():
    write("call", name, data)
    write("operator", name, data + b"\0\x1bOP\x1bOQ\x1b[21~x\x1b[A")

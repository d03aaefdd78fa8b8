#!/usr/bin/env python3
"""Writes Bowling_20030305.BWL byte by byte from the game-day file layout.

18 records of 110 bytes: record 0 version text and participation, record 1 the "KOEF"
rates in cents, records 2..17 the players. Numbers are 16-bit little-endian, texts
Windows-1252 with a length byte; every other byte is zero.
"""
import struct
import sys
from pathlib import Path

RECORD = 110
FILL = 20  # position without a throw in an accepted sheet


def text_field(text, capacity):
    raw = text.encode("cp1252")
    assert len(raw) <= capacity
    return bytes([len(raw)]) + raw + bytes(capacity - len(raw))


def sheet(frames_a="", frames_b=""):
    if not frames_a and not frames_b:
        return bytes(60)
    out = bytearray([FILL] * 60)
    for game, frames in ((0, frames_a), (1, frames_b)):
        for f, token in enumerate(frames.split()):
            for t, ch in enumerate(token):
                out[30 * game + 3 * f + t] = ord(ch)
    return bytes(out)


def record(fields):
    rec = bytearray(RECORD)
    for offset, data in fields:
        rec[offset:offset + len(data)] = data
    assert len(rec) == RECORD
    return bytes(rec)


participation = [1, 1, 0, 1] + [1] * 12
players = [
    # name, class, pins, strikes of others, fouls, sheet
    ("Jürgen Müller", 1, 180, 3, 1, sheet("X 7/ 9- X X 8- F9 X 7/ XX9")),
    ("Anna Schäfer", 2, 150, 9, 0, sheet("9- 9- 9- 9- 9- 9- 9- 9- 9- 9-", "6- 6- 6- 6- 6- 6- 6- 6- 6- 6-")),
    ("Bernd", 1, 0, 0, 0, sheet()),
    ("Maximilian Groß", 1, 120, 9, 2, sheet("F- 5/ -- -- -- -- -- -- -- 9/X", "-- -- -- -- -- -- -- -- -- --")),
] + [("Spieler %d" % n, 1, 0, 0, 0, sheet()) for n in range(5, 16)] + [("", 1, 0, 0, 0, sheet())]

out = bytearray()
out += record([(0, text_field("1.3.0.8", 12)), (13, bytes(participation))])
out += record([(0, text_field("KOEF", 15)), (18, struct.pack("<HHH", 3, 5, 20))])
for name, cls, pins, strikes, fouls, sh in players:
    out += record([(0, text_field(name, 15)), (16, bytes([cls])),
                   (18, struct.pack("<HHH", pins, strikes, fouls)), (24, sh)])
assert len(out) == 1980
target = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).with_name("Bowling_20030305.BWL")
target.write_bytes(out)

#!/usr/bin/env python3
"""Regenerates the files shipped in resources/language/:

- English.lng: every built-in text of src/core/lang/BuiltinStrings.cpp as a
  language file (UTF-8 with a byte-order mark), a template for translators;
- English.bmp and DefaultFlag.bmp: the flag pictures of the options dialog
  (48 x 32, 24-bit uncompressed BMP).

Run from the repository root: scripts/make-language-resources.py
"""
import math
import re
import struct
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
OUT = ROOT / "resources" / "language"
WIDTH, HEIGHT = 48, 32
PILCROW = "\u00b6"


def unescape(text):
    """Undoes the C++ escapes used in BuiltinStrings.cpp."""
    def repl(m):
        esc = m.group(1)
        if esc.startswith("u"):
            return chr(int(esc[1:], 16))
        return {"\"": "\"", "\\": "\\", "n": "\n", "t": "\t"}[esc]
    return re.sub(r'\\(u[0-9a-fA-F]{4}|["\\nt])', repl, text)


def english_lng():
    source = (ROOT / "src" / "core" / "lang" / "BuiltinStrings.cpp").read_text(encoding="utf-8")
    lines = [
        "// Tessel language file: English",
        "// One text a line: STR<index> = <text>. A text that begins or ends with",
        "// blanks is written between two " + PILCROW + " marks. Anything after /#/ is a note.",
        "// Entries not named here keep their built-in text.",
        "",
    ]
    for m in re.finditer(r'^\s*\{(\d+), u"((?:[^"\\]|\\.)*)"\},\s*$', source, re.M):
        index, text = int(m.group(1)), unescape(m.group(2))
        if text == " " or any(ord(c) < 0x20 for c in text):
            continue
        if "/#/" in text or PILCROW in text:
            sys.exit(f"entry {index} cannot be written to a language file")
        if text != text.strip(" ") or text == "":
            text = PILCROW + text + PILCROW
        lines.append(f"STR{index} = {text}")
    return ("\ufeff" + "\r\n".join(lines) + "\r\n").encode("utf-8")


def bmp(pixels):
    """24-bit BMP of a WIDTH x HEIGHT list of rows of (r, g, b), top row first."""
    row_size = (WIDTH * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += b"\0" * (row_size - len(line))
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + bytes(data)


def framed(paint):
    """Calls paint(x, y) for the inside and draws a one-pixel grey frame."""
    rows = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            if x in (0, WIDTH - 1) or y in (0, HEIGHT - 1):
                row.append((120, 120, 120))
            else:
                row.append(paint(x, y))
        rows.append(row)
    return rows


def english_flag():
    white, red = (255, 255, 255), (200, 16, 46)
    cx, cy, half = WIDTH / 2, HEIGHT / 2, 3

    def paint(x, y):
        if abs(x + 0.5 - cx) <= half or abs(y + 0.5 - cy) <= half:
            return red
        return white
    return framed(paint)


def default_flag():
    field, sea, line = (226, 230, 236), (86, 130, 186), (255, 255, 255)
    cx, cy, radius = WIDTH / 2, HEIGHT / 2, 11.5

    def paint(x, y):
        dx, dy = x + 0.5 - cx, y + 0.5 - cy
        d = math.hypot(dx, dy)
        if d > radius:
            return field
        if abs(dy) < 0.6 or abs(dx) < 0.6:
            return line
        # a meridian ellipse either side of the centre
        e = math.hypot(dx / 5.5, dy / radius)
        if abs(e - 1) < 0.09:
            return line
        return sea
    return framed(paint)


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    (OUT / "English.lng").write_bytes(english_lng())
    (OUT / "English.bmp").write_bytes(bmp(english_flag()))
    (OUT / "DefaultFlag.bmp").write_bytes(bmp(default_flag()))


if __name__ == "__main__":
    main()

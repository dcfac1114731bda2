#!/usr/bin/env python3
"""Regenerates the files shipped in resources/language/:

- English.lng: every built-in text of src/core/lang/BuiltinStrings.cpp as a
  language file (UTF-8 with a byte-order mark), a template for translators;
- Deutsch.lng, Francais.lng, Italiano.lng, Espanol.lng: the translations kept
  in resources/language/src/<name>.tsv (one "index<TAB>text" a line; a text
  with blanks at an end is written between two pilcrows, as in a .lng file;
  lines starting with # are notes), in the same form as English.lng;
- the flag pictures of the options dialog (48 x 32, 24-bit uncompressed BMP).

Built-in texts that a translation lacks are listed on stderr; the program
shows them in English until the .tsv has them.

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


def builtin_texts():
    """(index, text) of every built-in text that a language file names."""
    source = (ROOT / "src" / "core" / "lang" / "BuiltinStrings.cpp").read_text(encoding="utf-8")
    out = []
    for m in re.finditer(r'^\s*\{(\d+), u"((?:[^"\\]|\\.)*)"\},\s*$', source, re.M):
        index, text = int(m.group(1)), unescape(m.group(2))
        if text == " " or any(ord(c) < 0x20 for c in text):
            continue
        if "/#/" in text or PILCROW in text:
            sys.exit(f"entry {index} cannot be written to a language file")
        out.append((index, text))
    return out


def lng_value(text):
    """A text as it stands after "=": between pilcrows when an end is blank."""
    if text != text.strip(" ") or text == "":
        return PILCROW + text + PILCROW
    return text


def lng_file(language, entries):
    lines = [
        "// Tessel language file: " + language,
        "// One text a line: STR<index> = <text>. A text that begins or ends with",
        "// blanks is written between two " + PILCROW + " marks. Anything after /#/ is a note.",
        "// Entries not named here keep their built-in text.",
        "",
    ]
    lines += [f"STR{index} = {value}" for index, value in entries]
    return ("\ufeff" + "\r\n".join(lines) + "\r\n").encode("utf-8")


def english_lng():
    return lng_file("English", [(i, lng_value(t)) for i, t in builtin_texts()])


def read_translation(path):
    """{index: value as written in the .lng} from a translation table."""
    out = {}
    for number, line in enumerate(path.read_text(encoding="utf-8-sig").splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        index, sep, value = line.partition("\t")
        if not sep or not index.strip().isdigit() or not value.strip():
            sys.exit(f"{path}:{number}: expected index<TAB>text")
        if "/#/" in value or "\t" in value:
            sys.exit(f"{path}:{number}: a text cannot hold /#/ or a tab")
        out[int(index)] = value.strip(" ")
    return out


def blank_ends(text):
    return text[:1] == " ", text[-1:] == " "


def translated_lng(language):
    path = OUT / "src" / (language + ".tsv")
    table = read_translation(path)
    english = dict(builtin_texts())
    for index in sorted(set(table) - set(english)):
        sys.exit(f"{path}: entry {index} has no built-in English text")
    missing = sorted(set(english) - set(table))
    if missing:
        print(f"{path.name}: no translation yet for {', '.join(map(str, missing))}", file=sys.stderr)
    entries = []
    for index in sorted(table):
        value = table[index]
        text = value[1:-1] if value.startswith(PILCROW) and value.endswith(PILCROW) and len(value) > 1 else value
        if PILCROW in text:
            sys.exit(f"{path}: entry {index}: a pilcrow may only enclose the whole text")
        if blank_ends(text) != blank_ends(english[index]):
            sys.exit(f"{path}: entry {index}: blanks at the ends differ from the English text")
        entries.append((index, lng_value(text)))
    return lng_file(language, entries)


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


def striped(colours, vertical):
    """Equal stripes (a colour listed twice makes a double-width stripe)."""
    def paint(x, y):
        position, length = (x, WIDTH) if vertical else (y, HEIGHT)
        inner = min(max(position - 1, 0), length - 3)
        return colours[inner * len(colours) // (length - 2)]
    return framed(paint)


BLACK, GOLD = (0, 0, 0), (255, 206, 0)
FLAGS = {
    "Deutsch": striped([BLACK, (221, 0, 0), GOLD], vertical=False),
    "Francais": striped([(0, 35, 149), (255, 255, 255), (237, 41, 57)], vertical=True),
    "Italiano": striped([(0, 146, 70), (255, 255, 255), (206, 43, 55)], vertical=True),
    "Espanol": striped([(170, 21, 27), (241, 191, 0), (241, 191, 0), (170, 21, 27)], vertical=False),
}


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    (OUT / "English.lng").write_bytes(english_lng())
    (OUT / "English.bmp").write_bytes(bmp(english_flag()))
    (OUT / "DefaultFlag.bmp").write_bytes(bmp(default_flag()))
    for language, flag in FLAGS.items():
        (OUT / (language + ".lng")).write_bytes(translated_lng(language))
        (OUT / (language + ".bmp")).write_bytes(bmp(flag))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes Yomikit's BSE-to-kana tables from the converter's character tables, so that braille the
converter writes reads back as the same kana.

nabcc-kana.txt   NABCC cells -> kana (hiragana; katakana where CP932 has no hiragana form):
                 the single kana, the sounds written with a prefix cell (contracted, loanword), ー,
                 and, under keys that begin with the number sign "#", the kana of the a- and ra-rows
                 after a number, which the converter writes with the connecting mark before them
                 (Yomikit tries these keys only right after a number).
nabcc-jsymbol.txt NABCC cells -> punctuation and marks of running text. A cell that an opening and a
                 closing bracket share (（ ） on one cell, 「 」 on another) gets both characters as its
                 value: Yomikit writes them in turn.

Both files are CP932 text, one "key TAB value" line each, keys in the order of the source tables.

Usage: gen_bse_kana_tables.py TABLES_FOLDER OUTPUT_FOLDER
"""

import os
import sys

# The converter's fixed cells that are not in the table files: the connecting mark (dots 3-6) put
# before a kana of kanaARList after a number, and the members of that list.
CONNECT_MARK = "-"
KANA_AR_LIST = "あいうえおらりるれろ"
# Opening and closing brackets as the converter lists them (parBeginSumijiList, parEndList).
OPENING = "（［《「“〈『"
CLOSING = "）］》」”〉』"
# Kana that present-day text no longer uses: where a mark shares their cell, the mark wins (！ and ゑ).
ARCHAIC = "ゐゑ"
# Particles that follow a closing bracket: a mark whose cells are a closing bracket's followed by one
# of these is dropped, since 」わ is far more common in kana text than ” (both are "-'").
PARTICLES = "わをがとのにもでやえ"
# Small kana that stand alone as their full-size kana's cell: the full-size kana reads it back.
SMALL_AS_LARGE = "ぁぃぅぇぉゃゅょゎゕゖァィゥェォャュョヮヵヶ"


def read_table(path):
    """(key, print text, NABCC) of every line, by the converter's table format and comment rule."""
    rows = []
    in_comment = False
    with open(path, encoding="utf-8") as f:
        for raw in f:
            columns = raw.rstrip("\n").rstrip("\r").split("\t")
            while columns and columns[-1] == "":
                columns.pop()
            if not columns:
                continue
            first = columns[0]
            if "//" in first:
                continue
            if "/*" in first:
                in_comment = "*/" not in first
                continue
            if "*/" in first:
                in_comment = False
                continue
            if in_comment or len(columns) < 4:
                continue
            nabcc = columns[3].strip("".join(chr(c) for c in range(0x21)))
            rows.append((columns[0], columns[2], nabcc))
    return rows


def cp932(text):
    try:
        text.encode("cp932")
        return True
    except UnicodeEncodeError:
        return False


def hira(s):
    return "".join(chr(ord(c) - 0x60) if 0x30A1 <= ord(c) <= 0x30F6 else c for c in s)


def kata(s):
    return "".join(chr(ord(c) + 0x60) if 0x3041 <= ord(c) <= 0x3096 else c for c in s)


def is_kana(ch):
    return 0x3041 <= ord(ch) <= 0x3096 or 0x30A1 <= ord(ch) <= 0x30FA or ch == "ー"


def kana_entries(rows, marks):
    """NABCC -> kana, each cell sequence once, the best reading first."""
    cells = {key: nabcc for key, text, nabcc in rows}
    single = [(k, n) for k, t, n in rows if len(k) == 1 and k == t and is_kana(k)]
    pairs = [(k, n) for k, t, n in rows if len(k) == 2 and k == t and all(is_kana(c) for c in k)]

    def reading(key):
        """The hiragana form when CP932 has it, else the katakana form (ヴ has no hiragana)."""
        for form in (hira(key), kata(key)):
            if cp932(form):
                return form
        return None

    chosen = {}
    order = []

    def put(nabcc, value):
        if value and nabcc and nabcc not in chosen:
            chosen[nabcc] = value
            order.append(nabcc)

    # Full-size kana first, hiragana before katakana; then the small kana with cells of their own.
    for key, nabcc in single:
        if key not in SMALL_AS_LARGE and key != "ー" and not (hira(key) in ARCHAIC and nabcc in marks):
            put(nabcc, reading(key))
    put(cells.get("ー"), "ー")
    # A pair is a sound of its own only when its cells are not those of its two kana.
    for key, nabcc in pairs:
        if nabcc != cells.get(key[0], "") + cells.get(key[1], ""):
            put(nabcc, reading(key))
    entries = [(n, chosen[n]) for n in order]
    for kana in KANA_AR_LIST:
        entries.append(("#" + CONNECT_MARK + cells[kana], kana))
    return entries


def symbol_entries(rows, kana_rows):
    """NABCC -> mark; a cell shared by an opening and a closing bracket gets both."""
    kana_cells = {key: nabcc for key, text, nabcc in kana_rows}
    closing_cells = {nabcc for key, text, nabcc in rows if text in CLOSING}
    particle_cells = {kana_cells[p] for p in PARTICLES}
    by_cell = {}
    order = []
    for key, text, nabcc in rows:
        value = text.strip(" ")
        if not nabcc or not value or not cp932(value):
            continue
        if any(nabcc == c + p for c in closing_cells for p in particle_cells):
            continue
        if nabcc not in by_cell:
            by_cell[nabcc] = []
            order.append(nabcc)
        if value not in by_cell[nabcc]:
            by_cell[nabcc].append(value)
    entries = []
    for nabcc in order:
        values = by_cell[nabcc]
        value = values[0]
        if value in OPENING:
            closing = CLOSING[OPENING.index(value)]
            if closing in values:
                value += closing
        entries.append((nabcc, value))
    return entries


def write(path, entries):
    text = "".join(f"{key}\t{value}\n" for key, value in entries)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(text.encode("cp932"))
    os.replace(tmp, path)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: gen_bse_kana_tables.py TABLES_FOLDER OUTPUT_FOLDER")
    tables, output = sys.argv[1], sys.argv[2]
    os.makedirs(output, exist_ok=True)
    kana_rows = read_table(os.path.join(tables, "kana.txt"))
    symbols = symbol_entries(read_table(os.path.join(tables, "jtext_symbol.txt")), kana_rows)
    write(os.path.join(output, "nabcc-kana.txt"), kana_entries(kana_rows, {n for n, v in symbols}))
    write(os.path.join(output, "nabcc-jsymbol.txt"), symbols)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the regular character tables of data/tables from the rules of six-dot Japanese braille.

Generated here: kana.txt (hiragana and katakana with voiced, semi-voiced, contracted and loanword
sounds, and every kana followed by a small kana), alphabet_capital.txt, alphabet_small.txt,
number.txt, gaiji.txt and latin.txt. The symbol tables (jtext_symbol.txt, math.txt), space.txt and
ndm_doublicate.txt are edited by hand.

Every table line is: key TAB dots TAB print text TAB NABCC. The dots column is ignored by the
converter and kept for the reader: the dot numbers of each cell, cells separated by a blank.

Usage: gen_char_tables.py [output folder]   (default: data/tables beside this script's parent)
Running it again reproduces the committed files byte for byte.
"""

import os
import sys

# NABCC character of each six-dot cell, indexed by the cell's dot bits (dot n = bit n-1).
NABCC = " A1B'K2L@CIF/MSP\"E3H9O6R^DJG>NTQ,*5<-U8V.%[$+X!&;:4\\0Z7(_?W]#Y)="


def cell(dots):
    """NABCC of one cell written as dot digits, e.g. "146"."""
    bits = 0
    for d in dots:
        bits |= 1 << (int(d) - 1)
    return NABCC[bits]


def braille(dots_text):
    """NABCC of cells written as dot digits separated by blanks, e.g. "4 16"."""
    return "".join(cell(c) for c in dots_text.split())


def line(key, dots, sumiji):
    return f"{key}\t{dots}\t{sumiji}\t{braille(dots)}\n"


def header(*comments):
    return "".join(f"// {c}\n" for c in comments)


# ---------------------------------------------------------------------------------------------
# Kana

def kata(s):
    """Hiragana to katakana, character by character (other characters unchanged)."""
    return "".join(chr(ord(c) + 0x60) if 0x3041 <= ord(c) <= 0x3096 else c for c in s)


def hira(s):
    return "".join(chr(ord(c) - 0x60) if 0x30A1 <= ord(c) <= 0x30F6 else c for c in s)


# The plain kana, row by row.
PLAIN = [
    ("あ", "1"), ("い", "12"), ("う", "14"), ("え", "124"), ("お", "24"),
    ("か", "16"), ("き", "126"), ("く", "146"), ("け", "1246"), ("こ", "246"),
    ("さ", "156"), ("し", "1256"), ("す", "1456"), ("せ", "12456"), ("そ", "2456"),
    ("た", "135"), ("ち", "1235"), ("つ", "1345"), ("て", "12345"), ("と", "2345"),
    ("な", "13"), ("に", "123"), ("ぬ", "134"), ("ね", "1234"), ("の", "234"),
    ("は", "136"), ("ひ", "1236"), ("ふ", "1346"), ("へ", "12346"), ("ほ", "2346"),
    ("ま", "1356"), ("み", "12356"), ("む", "13456"), ("め", "123456"), ("も", "23456"),
    ("や", "34"), ("ゆ", "346"), ("よ", "345"),
    ("ら", "15"), ("り", "125"), ("る", "145"), ("れ", "1245"), ("ろ", "245"),
    ("わ", "3"), ("ゐ", "23"), ("ゑ", "235"), ("を", "35"), ("ん", "356"),
    ("っ", "2"),
]
P = dict(PLAIN)

# Small kana standing alone are written as their full-size kana.
SMALL_AS_LARGE = {"ぁ": "あ", "ぃ": "い", "ぅ": "う", "ぇ": "え", "ぉ": "お",
                  "ゃ": "や", "ゅ": "ゆ", "ょ": "よ", "ゎ": "わ", "ゕ": "か", "ゖ": "け"}

# Voiced kana (dot 5 before the plain kana) and semi-voiced kana (dot 6).
VOICED = {}
for plain_row, voiced_row in [("かきくけこ", "がぎぐげご"), ("さしすせそ", "ざじずぜぞ"),
                              ("たちつてと", "だぢづでど"), ("はひふへほ", "ばびぶべぼ")]:
    for p, v in zip(plain_row, voiced_row):
        VOICED[v] = "5 " + P[p]
VOICED["ゔ"] = "5 " + P["う"]
SEMI_VOICED = {v: "6 " + P[p] for p, v in zip("はひふへほ", "ぱぴぷぺぽ")}

# Katakana only: ヷ ヸ ヹ ヺ, the voiced wa-row.
VOICED_WA = {"ヷ": "5 " + P["わ"], "ヸ": "5 " + P["ゐ"], "ヹ": "5 " + P["ゑ"], "ヺ": "5 " + P["を"]}


def single_cells():
    """Every single kana of one script-neutral form (hiragana), with its dots."""
    cells = dict(P)
    for small, large in SMALL_AS_LARGE.items():
        cells[small] = P[large]
    cells.update(VOICED)
    cells.update(SEMI_VOICED)
    return cells


SINGLE = single_cells()

# Sounds written with a prefix cell before a kana of the row (拗音, 拗濁音, 拗半濁音, 特殊音).
# Each entry: sound (hiragana) -> dots. Contracted sounds take dot 4 (voiced 4-5, semi-voiced 4-6)
# before the a-, u- or o-column kana of the row.
COMBINED = {}
for base_row in ["かきくけこ", "さしすせそ", "たちつてと", "なにぬねの", "はひふへほ", "まみむめも", "らりるれろ"]:
    a, i, u, e, o = base_row
    for small, column in [("ゃ", a), ("ゅ", u), ("ょ", o)]:
        COMBINED[i + small] = "4 " + P[column]
for i, (a, u, o) in [("ぎ", "かくこ"), ("じ", "さすそ"), ("ぢ", "たつと"), ("び", "はふほ")]:
    for small, column in zip("ゃゅょ", (a, u, o)):
        COMBINED[i + small] = "45 " + P[column]
for small, column in zip("ゃゅょ", "はふほ"):
    COMBINED["ぴ" + small] = "46 " + P[column]

# Loanword sounds of the current notation.
SPECIAL_SOUNDS = {
    # ye: dot 4 (voiced 4-5, semi-voiced 4-6) before the e-column kana.
    "いぇ": "4 " + P["え"],
    "きぇ": "4 " + P["け"], "ぎぇ": "45 " + P["け"],
    "しぇ": "4 " + P["せ"], "じぇ": "45 " + P["せ"],
    "ちぇ": "4 " + P["て"],
    "にぇ": "4 " + P["ね"],
    "ひぇ": "4 " + P["へ"], "びぇ": "45 " + P["へ"], "ぴぇ": "46 " + P["へ"],
    "みぇ": "4 " + P["め"], "りぇ": "4 " + P["れ"],
    # si, ti: dot 4 (voiced 4-5) before し, ち.
    "すぃ": "4 " + P["し"], "ずぃ": "45 " + P["し"],
    "てぃ": "4 " + P["ち"], "でぃ": "45 " + P["ち"],
    # tyu, fyu, fyo: dots 4-6 (voiced 4-5-6) before つ, ゆ, よ.
    "てゅ": "46 " + P["つ"], "でゅ": "456 " + P["つ"],
    "ふゅ": "46 " + P["ゆ"], "ゔゅ": "456 " + P["ゆ"],
    "ふょ": "46 " + P["よ"], "ゔょ": "456 " + P["よ"],
    # w-, kw-, ts-, f- sounds and tu: dots 2-6 (voiced 2-5-6) before the kana of the vowel.
    "うぃ": "26 " + P["い"], "うぇ": "26 " + P["え"], "うぉ": "26 " + P["お"],
    # va, vi, ve, vo are the voiced fa-row.
    "ゔぁ": "256 " + P["は"], "ゔぃ": "256 " + P["ひ"], "ゔぇ": "256 " + P["へ"], "ゔぉ": "256 " + P["ほ"],
    "くぁ": "26 " + P["か"], "くぃ": "26 " + P["き"], "くぇ": "26 " + P["け"], "くぉ": "26 " + P["こ"],
    "ぐぁ": "256 " + P["か"], "ぐぃ": "256 " + P["き"], "ぐぇ": "256 " + P["け"], "ぐぉ": "256 " + P["こ"],
    "つぁ": "26 " + P["た"], "つぃ": "26 " + P["ち"], "つぇ": "26 " + P["て"], "つぉ": "26 " + P["と"],
    "ふぁ": "26 " + P["は"], "ふぃ": "26 " + P["ひ"], "ふぇ": "26 " + P["へ"], "ふぉ": "26 " + P["ほ"],
    "とぅ": "26 " + P["つ"], "どぅ": "256 " + P["つ"],
}
COMBINED.update(SPECIAL_SOUNDS)

# The small kana that join the kana before them, as the text conversion lists them.
SMALL_KANA = "ぁぃぅぇぉゃゅょァィゥェォャュョ"


def kana_dots(ch):
    """Dots of one kana character of either script (None for a non-kana)."""
    if ch == "ー":
        return "25"
    if ch in VOICED_WA:
        return VOICED_WA[ch]
    if ch == "ヵ":
        return P["か"]
    if ch == "ヶ":
        return P["け"]
    return SINGLE.get(hira(ch))


def pair_dots(base, small):
    """Dots of a kana followed by a small kana: the combined sound where the notation has one,
    else the kana followed by the small kana written full size."""
    sound = hira(base) + hira(small)
    if sound in COMBINED:
        return COMBINED[sound]
    return kana_dots(base) + " " + kana_dots(small)


def pair_bases():
    """Every character that a small kana can join: all kana of both scripts and ー."""
    bases = [chr(c) for c in range(0x3041, 0x3097)]     # ぁ .. ゖ
    bases += [chr(c) for c in range(0x30A1, 0x30FB)]    # ァ .. ヺ
    bases.append("ー")
    return [b for b in bases if kana_dots(b) is not None]


def kana_table():
    out = [header(
        "kana.txt: hiragana and katakana (six-dot Japanese braille, current notation).",
        "Voiced kana take dot 5 before the kana, semi-voiced dot 6; contracted sounds take dot 4",
        "(voiced 4-5, semi-voiced 4-6) before the a-, u- or o-column kana; loanword sounds take",
        "4, 4-5, 4-6, 4-5-6, 2-6 or 2-5-6 before a kana. A kana followed by a small kana that forms no",
        "such sound is written as the kana and the small kana full size.",
        "Keys that end in the spacing marks ゛ or ゜ are the voiced kana as an editor may write them.",
        "Generated by tools/gen_char_tables.py: edit the generator, not this file.")]
    out.append(header("Single kana."))
    singles = [chr(c) for c in range(0x3041, 0x3097)] + [chr(c) for c in range(0x30A1, 0x30FB)]
    for ch in singles:
        dots = kana_dots(ch)
        if dots is not None:
            out.append(line(ch, dots, ch))
    out.append(line("ー", "25", "ー"))

    out.append(header("Kana followed by the spacing voiced or semi-voiced mark."))
    for script in (lambda s: s, kata):
        for plain_row in ["かきくけこ", "さしすせそ", "たちつてと", "はひふへほ"]:
            for p in plain_row:
                out.append(line(script(p) + "゛", "5 " + P[p], script(p) + "゛"))
        out.append(line(script("う") + "゛", "5 " + P["う"], script("う") + "゛"))
        for p in "はひふへほ":
            out.append(line(script(p) + "゜", "6 " + P[p], script(p) + "゜"))
    for plain, voiced in zip("ワヰヱヲ", "ヷヸヹヺ"):
        out.append(line(plain + "゛", VOICED_WA[voiced], plain + "゛"))

    out.append(header("A kana followed by a small kana, looked up as one key."))
    for base in pair_bases():
        for small in SMALL_KANA:
            out.append(line(base + small, pair_dots(base, small), base + small))
    return "".join(out)


# ---------------------------------------------------------------------------------------------
# Letters, digits, braille cells, accented letters

LETTER_DOTS = ["1", "12", "14", "145", "15", "124", "1245", "125", "24", "245",
               "13", "123", "134", "1345", "135", "1234", "12345", "1235", "234", "2345",
               "136", "1236", "2456", "1346", "13456", "1356"]


def fullwidth(ch):
    return chr(ord(ch) + 0xFEE0)


def alphabet_table(capital):
    first = "A" if capital else "a"
    kind = "capital" if capital else "small"
    out = [header(
        f"alphabet_{kind}.txt: Latin {kind} letters, ASCII and full-width.",
        "The print text is the full-width letter, the cell the bare letter; the converter adds the",
        "foreign-letter and capital marks.",
        "Generated by tools/gen_char_tables.py: edit the generator, not this file.")]
    letters = [chr(ord(first) + i) for i in range(26)]
    for ch, dots in zip(letters, LETTER_DOTS):
        out.append(line(ch, dots, fullwidth(ch)))
    for ch, dots in zip(letters, LETTER_DOTS):
        out.append(line(fullwidth(ch), dots, fullwidth(ch)))
    return "".join(out)


def number_table():
    out = [header(
        "number.txt: digits, ASCII and full-width; the converter adds the number mark.",
        "The print text is the full-width digit.",
        "Generated by tools/gen_char_tables.py: edit the generator, not this file.")]
    digit_dots = LETTER_DOTS[9:10] + LETTER_DOTS[0:9]     # 0 = j, 1 .. 9 = a .. i
    for d, dots in zip("0123456789", digit_dots):
        out.append(line(d, dots, fullwidth(d)))
    for d, dots in zip("0123456789", digit_dots):
        out.append(line(fullwidth(d), dots, fullwidth(d)))
    return "".join(out)


def dots_of_bits(bits):
    return "".join(str(n + 1) for n in range(6) if bits & (1 << n))


def gaiji_table():
    out = [header(
        "gaiji.txt: characters that stand for one braille cell themselves.",
        "U+E001..U+E03F: the private-use print text of braille marks (U+E000 + NABCC code - 0x20),",
        "so that marks written into a document read back as their cells.",
        "U+2801..U+283F: the six-dot braille patterns. The blank cell has no entry here: a blank NABCC",
        "column cannot be written in a table.",
        "Generated by tools/gen_char_tables.py: edit the generator, not this file.")]
    for n in range(1, 64):
        ch = chr(0xE000 + ord(NABCC[n]) - 0x20)
        out.append(line(ch, dots_of_bits(n), ch))
    for n in range(1, 64):
        ch = chr(0x2800 + n)
        out.append(line(ch, dots_of_bits(n), ch))
    return "".join(out)


ACCENT_MARK = "\uE020"   # print text of the accent mark, dot 4

# Letters with diacritics: written as the accent mark (dot 4) and the base letter.
LATIN_LETTERS = (
    "ÀAÁAÂAÃAÄAÅAÇCÈEÉEÊEËEÌIÍIÎIÏIÑNÒOÓOÔOÕOÖOØOÙUÚUÛUÜUÝY"
    "àaáaâaãaäaåaçcèeéeêeëeìiíiîiïiñnòoóoôoõoöoøoùuúuûuüuýyÿy"
    "ĀAāaĒEēeĪIīiŌOōoŪUūu"
    "ČCčcĆCćcĘEęeĞGğgŁLłlŃNńnŘRřrŚSśsŠSšsŞSşsŽZžzŹZźzŻZżz"
)


def latin_table():
    out = [header(
        "latin.txt: Latin letters with diacritics, for running text only.",
        "Each is the accent mark (dot 4) followed by the base letter; its print text ends in the",
        "full-width base letter, which makes the capitals capitals.",
        "Generated by tools/gen_char_tables.py: edit the generator, not this file.")]
    pairs = [(LATIN_LETTERS[i], LATIN_LETTERS[i + 1]) for i in range(0, len(LATIN_LETTERS), 2)]
    for ch, base in pairs:
        out.append(line(ch, "4 " + LETTER_DOTS[ord(base.upper()) - ord("A")], ACCENT_MARK + fullwidth(base)))
    out.append(line("ß", "234 234", "ｓｓ"))
    return "".join(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "tables")
    os.makedirs(target, exist_ok=True)
    tables = {
        "kana.txt": kana_table(),
        "alphabet_capital.txt": alphabet_table(True),
        "alphabet_small.txt": alphabet_table(False),
        "number.txt": number_table(),
        "gaiji.txt": gaiji_table(),
        "latin.txt": latin_table(),
    }
    for name, text in tables.items():
        with open(os.path.join(target, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)


if __name__ == "__main__":
    main()

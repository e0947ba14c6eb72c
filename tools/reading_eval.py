#!/usr/bin/env python3
"""Measures Yomikit's reading quality on the evaluation set of data/reading_eval.

Every sentence becomes one paragraph of an NDM document (CP932, as the editor writes it); Yomikit
writes its kana document with -makeHiraNDM, and each paragraph is compared with the sentence's hand-
checked braille kana reading. Beside it, on the same sentences, the tool reads MeCab's own
pronunciation field with the Shift_JIS IPAdic of the build and, where it is installed, with UniDic
(Debian package unidic-mecab), and compares it with the same reading (see data/reading_eval/README.md
for what each comparison forgives). Printed, overall, per genre and per fault class:

  - Yomikit with MeCab: exact with blanks ignored, and exact with blanks,
  - Yomikit without MeCab (the user went on without it): blanks ignored, and with は/へ ignored,
  - MeCab with IPAdic and with UniDic: blanks ignored (their output has no blanks),
  - the share of sentences where a peer is right and Yomikit wrong, and the list of them.

Usage: reading_eval.py [--set FILE...] [--diffs] [--yomikit PATH] [--mecab PATH] [--dicdir DIR]
                       [--unidic DIR]
The set is every data/reading_eval/*.tsv unless --set names files. The defaults are the build's
installation folder (build/PlugIn); --unidic "" leaves UniDic out. Exit status 0 when the run was
made, 1 on a malformed set, 2 when Yomikit, MeCab or its Shift_JIS dictionary is missing.
"""

import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SET_DIR = os.path.join(ROOT, "data", "reading_eval")
GENRES = ("news", "textbook", "literary", "instructions")
UNIDIC_DIRS = ("/var/lib/mecab/dic/unidic", "/usr/lib/x86_64-linux-gnu/mecab/dic/unidic",
               "/usr/share/mecab/dic/unidic")


class Row:
    def __init__(self, where, sentence, reading, genre, fault):
        self.where, self.sentence, self.reading, self.genre, self.fault = where, sentence, reading, genre, fault


def read_set(path):
    rows = []
    name = os.path.relpath(path, ROOT) if os.path.abspath(path).startswith(ROOT) else path
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().split("\n")
    except UnicodeDecodeError as error:
        raise ValueError(f"{name}: not UTF-8 text (byte {error.start})") from None
    for number, line in enumerate(lines, 1):
        line = line.rstrip("\r")
        if not line or line.startswith("#"):
            continue
        fields = line.split("\t")
        where = f"{name}:{number}"
        if len(fields) not in (3, 4) or not all(fields):
            raise ValueError(f"{where}: expected sentence, reading and genre (and a fault class) "
                             "separated by TABs")
        if fields[2] not in GENRES:
            raise ValueError(f"{where}: unknown genre {fields[2]!r} (one of {', '.join(GENRES)})")
        if len(fields) == 4 and not re.fullmatch(r"[a-z][a-z-]*", fields[3]):
            raise ValueError(f"{where}: a fault class is a lower-case word such as suffix or numeral")
        rows.append(Row(where, fields[0], fields[1], fields[2], fields[3] if len(fields) == 4 else None))
    return rows


def xml_escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def xml_unescape(text):
    return text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", '"').replace("&amp;", "&")


def yomikit_readings(yomikit, sentences, work, with_mecab):
    """One Yomikit run over all sentences; with_mecab False answers its question to go on without."""
    tag = "mecab" if with_mecab else "alone"
    doc = os.path.join(work, f"eval_{tag}.ndm")
    body = "".join(f"<p>{xml_escape(s)}</p>\r\n" for s in sentences)
    text = ('<?xml version="1.0" encoding="Shift_JIS"?>\r\n<NolixDocument version="2.5">\r\n<body>\r\n'
            + body + "</body>\r\n</NolixDocument>\r\n")
    with open(doc, "wb") as f:
        f.write(text.encode("cp932"))
    env = dict(os.environ, YOMIKIT_ANSWER_MECAB="no", YOMIKIT_ANSWER_UTF8="no")
    if not with_mecab:
        env.update(YOMIKIT_MECAB="", YOMIKIT_ANSWER_MECAB="yes")
    run = subprocess.run([yomikit, "-i", doc, "-makeHiraNDM"], cwd=work, env=env, capture_output=True)
    out = os.path.join(work, f"eval_{tag}.hira.ndm")
    if run.returncode != 0 or not os.path.exists(out):
        sys.stderr.write(run.stderr.decode("utf-8", "replace"))
        sys.exit(f"Yomikit ({'with' if with_mecab else 'without'} MeCab) failed with status {run.returncode}")
    with open(out, "rb") as f:
        kana = f.read().decode("cp932", "replace")
    paragraphs = [xml_unescape(p) for p in re.findall(r"<p>(.*?)</p>", kana, re.S)]
    if len(paragraphs) != len(sentences):
        sys.exit(f"the kana document holds {len(paragraphs)} paragraphs for {len(sentences)} sentences")
    return paragraphs


# ---- The peers: MeCab's pronunciation field ----

def to_hiragana(text):
    return "".join(chr(ord(c) - 0x60) if "\u30a1" <= c <= "\u30f6" else c for c in text)


def is_katakana_word(text):
    return all("\u30a0" <= c <= "\u30ff" for c in text)


def has_kana_or_kanji(text):
    return any("\u3040" <= c <= "\u30ff" or "\u4e00" <= c <= "\u9fff" or c == "\u3005" for c in text)


KANJI_DIGITS = {c: i for i, c in enumerate("〇一二三四五六七八九")}
SMALL_UNITS = {"十": 10, "百": 100, "千": 1000}
LARGE_UNITS = {"万": "まん", "億": "おく", "兆": "ちょう"}
NUMERAL_CHARS = set(KANJI_DIGITS) | set(SMALL_UNITS) | set(LARGE_UNITS) | set("0123456789０１２３４５６７８９")
# Native numeral readings (ひとり, ふつか, はたち ...) stay kana in braille; a Sino-Japanese reading
# or a reading before the counter つ is written in digits.
NATIVE_STARTS = ("ヒト", "フタ", "ミ", "ヨッ", "ヨツ", "ヨウ", "ヨー", "イツ", "ム", "ナノ", "ヤ", "ココノ",
                 "トオ", "トー", "ハタ", "ツイ", "ハツ", "フツ")


def braille_numeral(surface):
    """A numeral written with kanji or digits as braille writes a counted number: digits, with
    万, 億 and 兆 in kana after their digits (二億三千万 → 2おく3000まん)."""
    surface = "".join(chr(ord(c) - 0xFEE0) if "０" <= c <= "９" else c for c in surface)
    if all(c in KANJI_DIGITS or c.isdigit() for c in surface):
        return "".join(str(KANJI_DIGITS[c]) if c in KANJI_DIGITS else c for c in surface)
    out, section, digit = "", 0, None
    for c in surface:
        if c in KANJI_DIGITS or c.isdigit():
            value = KANJI_DIGITS[c] if c in KANJI_DIGITS else int(c)
            digit = value if digit is None else digit * 10 + value
        elif c in SMALL_UNITS:
            section += (1 if digit is None else digit) * SMALL_UNITS[c]
            digit = None
        else:
            section += 0 if digit is None else digit
            out += f"{section or 1}{LARGE_UNITS[c]}"
            section, digit = 0, None
    rest = section + (0 if digit is None else digit)
    return out + (str(rest) if rest else "")


class Morpheme:
    def __init__(self, surface, is_numeral, pron, lemma):
        self.surface, self.is_numeral, self.pron, self.lemma = surface, is_numeral, pron, lemma


def peer_text(morphemes):
    """The peer's kana text of one sentence: each morpheme's pronunciation in hiragana (katakana
    words, digits, Latin letters and symbols as written), counted numerals in digits."""
    words, i = [], 0
    while i < len(morphemes):
        m = morphemes[i]
        if m.is_numeral and all(c in NUMERAL_CHARS for c in m.surface):
            j, surface, pron = i, "", ""
            while j < len(morphemes) and morphemes[j].is_numeral and all(c in NUMERAL_CHARS for c in morphemes[j].surface):
                surface += morphemes[j].surface
                pron += morphemes[j].pron
                j += 1
            before_tsu = j < len(morphemes) and morphemes[j].surface == "つ"
            if pron.startswith(NATIVE_STARTS) and not before_tsu:
                words.append(to_hiragana(pron))
            else:
                words.append(braille_numeral(surface))
            i = j
            continue
        if re.fullmatch(r"[〇一二三四五六七八九]+つ", m.surface):
            words.append(braille_numeral(m.surface[:-1]) + "つ")
        elif re.fullmatch(r"[〇一二三四五六七八九十]+月", m.surface) and m.pron.endswith("ガツ"):
            words.append(braille_numeral(m.surface[:-1]) + "がつ")  # a month as one word: 四月 → 4がつ
        elif is_katakana_word(m.surface) or not has_kana_or_kanji(m.surface) or not m.pron or m.pron == "*":
            words.append("".join(chr(ord(c) - 0xFEE0) if "０" <= c <= "９" else c for c in m.surface))
        elif m.surface in ("を", "ヲ"):
            words.append("を")  # pronounced お; kana writes を
        elif m.surface.endswith(("言う", "いう")) and m.pron.endswith(("ユウ", "ユー")):
            # 言う (also in IPAdic's word という) is pronounced ゆー; braille kana writes いう
            words.append(to_hiragana(m.pron[:-2]) + "いう")
        else:
            words.append(to_hiragana(m.pron))
        i += 1
    return "".join(words)


def mecab_texts(name, command, encoding, morpheme_of, sentences, work):
    """One MeCab run over all sentences (one a line, in the dictionary's encoding); each line of its
    output becomes a Morpheme through morpheme_of, each sentence the peer's text."""
    src = os.path.join(work, f"{name}_in.txt")
    with open(src, "wb") as f:
        f.write("".join(s + "\n" for s in sentences).encode(encoding))
    run = subprocess.run(command + [src], capture_output=True)
    if run.returncode != 0:
        sys.exit(f"MeCab ({name}) failed: " + run.stderr.decode("utf-8", "replace"))
    texts, morphemes = [], []
    for line in run.stdout.decode(encoding, "replace").splitlines():
        if line == "EOS":
            texts.append(peer_text(morphemes))
            morphemes = []
        else:
            morphemes.append(morpheme_of(line))
    return texts


def ipadic_morpheme(line):
    """IPAdic's fields: part of speech, sub-class, ..., base form (6), reading (7), pronunciation (8)."""
    surface, _, features = line.partition("\t")
    f = features.split(",")
    pron = f[8] if len(f) > 8 and f[8] not in ("", "*") else (f[7] if len(f) > 7 else "")
    return Morpheme(surface, f[:2] == ["名詞", "数"], pron, f[6] if len(f) > 6 else "")


def unidic_morpheme(line):
    """The node format below: surface, part of speech f[0], sub-class f[1], pron f[9], lemma f[7]."""
    surface, pos, sub, pron, lemma = (line.split("\t") + [""] * 5)[:5]
    return Morpheme(surface, (pos, sub) == ("名詞", "数詞"), pron, lemma)


def mecab_ipadic(mecab, dicdir, sentences, work):
    return mecab_texts("IPAdic", [mecab, "-d", dicdir], "cp932", ipadic_morpheme, sentences, work)


def mecab_unidic(mecab, dicdir, sentences, work):
    # UniDic is UTF-8; its own output format (dicrc) wins over a node format unless it is cleared.
    command = [mecab, "-d", dicdir, "-O", "", "--node-format=%m\\t%f[0]\\t%f[1]\\t%f[9]\\t%f[7]\\n",
               "--unk-format=%m\\t\\t\\t\\t\\n", "--eos-format=EOS\\n"]
    return mecab_texts("UniDic", command, "utf-8", unidic_morpheme, sentences, work)


# ---- Comparisons ----

def blank_positions(text):
    """Positions (in the text without blanks) after which a blank stands."""
    positions, count = set(), 0
    for c in text:
        if c == " ":
            positions.add(count)
        else:
            count += 1
    return positions


def vowel_of(kana):
    rows = {"a": "あかさたなはまやらわがざだばぱぁゃゎ", "i": "いきしちにひみりぎじぢびぴぃ",
            "u": "うくすつぬふむゆるぐずづぶぷぅゅゔ", "e": "えけせてねへめれげぜでべぺぇ",
            "o": "おこそとのほもよろをごぞどぼぽぉょ"}
    return next((v for v, chars in rows.items() if kana in chars), None)


LENGTHENS = {"a": "あ", "i": "い", "u": "う", "e": "えい", "o": "おう"}


def same_long_vowels_either_way(a, b):
    """Two kana texts alike, a long vowel written ー in one and with a vowel kana in the other
    (とおり / とーり, せんせい / せんせー, きょう / きょー); character by character, so that a vowel
    that begins the next word (でえいが) is never taken for a long one."""
    a, b = to_hiragana(a), to_hiragana(b)
    if len(a) != len(b):
        return False
    vowel = None
    for x, y in zip(a, b):
        if x != y:
            allowed = "ー" + LENGTHENS.get(vowel, "")
            if vowel is None or x not in allowed or y not in allowed:
                return False
        if x != "ー" and y != "ー":
            vowel = vowel_of(x)
    return True


def same(expected, got):
    return got.replace(" ", "") == expected.replace(" ", "")


def same_ignoring_ha_he(expected, got):
    fold = str.maketrans("はへ", "わえ")
    return same(expected.translate(fold), got.translate(fold))


def same_peer(expected, got):
    """A pronunciation against the braille kana: long vowels either way, and づ / ぢ as ず / じ
    (the pronunciation field does not tell them apart: ちかづく is チカズク)."""
    fold = str.maketrans("づぢ", "ずじ")
    return same_long_vowels_either_way(expected.replace(" ", "").translate(fold), got.translate(fold))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    plugin = os.path.join(ROOT, "build", "PlugIn")
    parser.add_argument("--yomikit", default=os.path.join(plugin, "Yomikit"))
    parser.add_argument("--mecab", default=shutil.which("mecab") or "/usr/bin/mecab")
    parser.add_argument("--dicdir", default=os.path.join(plugin, "MeCab", "dic", "ipadic"),
                        help="MeCab's Shift_JIS IPAdic (the build's)")
    parser.add_argument("--unidic", default=next((d for d in UNIDIC_DIRS if os.path.exists(os.path.join(d, "sys.dic"))), ""),
                        help="UniDic's folder (found among the Debian package's folders; \"\" leaves it out)")
    parser.add_argument("--set", nargs="+", metavar="FILE", help="the set files (default: data/reading_eval/*.tsv)")
    parser.add_argument("--diffs", action="store_true", help="list every sentence Yomikit does not read exactly")
    args = parser.parse_args()

    for path, what in ((args.yomikit, "Yomikit"), (args.mecab, "MeCab")):
        if not os.access(path, os.X_OK):
            print(f"{what} not found: {path}", file=sys.stderr)
            return 2
    if not os.path.exists(os.path.join(args.dicdir, "sys.dic")):
        print(f"MeCab's Shift_JIS dictionary not found: {args.dicdir}", file=sys.stderr)
        return 2
    if args.unidic and not os.path.exists(os.path.join(args.unidic, "sys.dic")):
        print(f"UniDic not found: {args.unidic}", file=sys.stderr)
        return 2

    files = args.set or sorted(glob.glob(os.path.join(SET_DIR, "*.tsv")))
    rows = []
    try:
        for path in files:
            rows += read_set(path)
    except OSError as error:
        print(f"cannot read the set file {error.filename}: {error.strerror}", file=sys.stderr)
        return 1
    except ValueError as error:
        print(error, file=sys.stderr)
        return 1
    if not rows:
        print("the set holds no sentences", file=sys.stderr)
        return 1
    first = {}
    for row in rows:
        if row.sentence in first:
            print(f"warning: {row.where} repeats the sentence of {first[row.sentence]}", file=sys.stderr)
        first.setdefault(row.sentence, row.where)

    sentences = [r.sentence for r in rows]
    with tempfile.TemporaryDirectory(prefix="reading_eval_") as work:
        ours = yomikit_readings(os.path.abspath(args.yomikit), sentences, work, with_mecab=True)
        alone = yomikit_readings(os.path.abspath(args.yomikit), sentences, work, with_mecab=False)
        ipadic = mecab_ipadic(args.mecab, args.dicdir, sentences, work)
        unidic = mecab_unidic(args.mecab, args.unidic, sentences, work) if args.unidic else None

    # Each measure: a name and, per sentence, whether it is right.
    measures = [
        ("Yomikit, blanks ignored", [same(r.reading, g) for r, g in zip(rows, ours)]),
        ("Yomikit, with blanks", [same(r.reading, g) and blank_positions(r.reading) == blank_positions(g)
                                  for r, g in zip(rows, ours)]),
        ("Yomikit without MeCab, blanks ignored", [same(r.reading, g) for r, g in zip(rows, alone)]),
        ("Yomikit without MeCab, は/へ ignored", [same_ignoring_ha_he(r.reading, g) for r, g in zip(rows, alone)]),
        ("MeCab IPAdic pronunciation", [same_peer(r.reading, g) for r, g in zip(rows, ipadic)]),
    ]
    if unidic is not None:
        measures.append(("MeCab UniDic pronunciation", [same_peer(r.reading, g) for r, g in zip(rows, unidic)]))
    yomikit_right = measures[0][1]
    peers = [(name, right) for name, right in measures[4:]]

    def shown_width(text):
        return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)

    def table(title, groups):
        width = max(shown_width(name) for name, _ in measures)
        column = max([11] + [len(g) for g, _ in groups])
        print(f"\n{title}")
        print(" " * width + "".join(f"  {g:>{column}}" for g, _ in groups))
        print(" " * width + "".join(f"  {f'({len(ix)})':>{column}}" for _, ix in groups))
        for name, right in measures:
            cells = []
            for _, ix in groups:
                k = sum(right[i] for i in ix)
                cells.append(f"{k} {100.0 * k / len(ix):5.1f}%")
            print(name + " " * (width - shown_width(name)) + "".join(f"  {c:>{column}}" for c in cells))

    everything = list(range(len(rows)))
    genres = [(g, [i for i, r in enumerate(rows) if r.genre == g]) for g in GENRES]
    table(f"sentences: {len(rows)} from {len(files)} file(s); right sentences and their share per column",
          [("all", everything)] + [(g, ix) for g, ix in genres if ix])
    faults = sorted({r.fault for r in rows if r.fault})
    if faults:
        table("fault classes (rows tagged with a class)",
              [(c, [i for i, r in enumerate(rows) if r.fault == c]) for c in faults])

    ok = [same(r.reading, g) for r, g in zip(rows, ours)]
    missing = extra = 0
    for r, g, right in zip(rows, ours, ok):
        if right:
            want, have = blank_positions(r.reading), blank_positions(g)
            missing += len(want - have)
            extra += len(have - want)
    print(f"\nblanks in the sentences Yomikit reads right: {missing} missing, {extra} extra")
    for name, right in peers:
        k = sum(p and not y for p, y in zip(right, yomikit_right))
        print(f"{name} right and Yomikit wrong: {k}/{len(rows)} = {100.0 * k / len(rows):.1f}%")

    print("\nsentences where a peer is right and Yomikit is wrong:")
    for i, r in enumerate(rows):
        winners = [name.replace("MeCab ", "").replace(" pronunciation", "") for name, right in peers
                   if right[i] and not yomikit_right[i]]
        if winners:
            print(f"{r.where} [{r.genre}{'/' + r.fault if r.fault else ''}] {r.sentence}  ({', '.join(winners)})\n"
                  f"  expected {r.reading}\n  yomikit  {ours[i]}")

    if args.diffs:
        print("\nsentences Yomikit does not read exactly (with MeCab):")
        for i, r in enumerate(rows):
            if not measures[1][1][i]:
                print(f"{r.where} [{r.genre}{'/' + r.fault if r.fault else ''}] {r.sentence}\n"
                      f"  expected {r.reading}\n  yomikit  {ours[i]}\n  alone    {alone[i]}\n"
                      f"  ipadic   {ipadic[i]}" + (f"\n  unidic   {unidic[i]}" if unidic is not None else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Derives data/reading/unidic_readings.tsv from UniDic's lexicon (Debian's unidic-mecab), for the
reading dictionaries' generator. Run by hand where unidic-mecab, mecab-ipadic, edict and kanjidic
are installed; the build reads only the committed table.

UniDic's lexicon has no frequencies, but each entry's cost: a word its corpus did not show gets the
default cost of its kind (part of speech and word origin), a word it showed often a much lower one.
Costs are compared as their distance from that default, so that a native word and a Sino-Japanese
one of the same use compare alike. Two kinds of rows, word TAB reading (hiragana, as UniDic's kana
field writes it: せんせい, not the pronunciation センセー):

  words ipadic and edict lack: common nouns (普通名詞) and place names, of two characters or more,
      beginning with a kanji, of kanji of the common-use list (kanjidic's grades 1 to 8) and
      hiragana, without a numeral (the numeral rules read those), read by the kana of their entry.
      Left out: a word UniDic reads in two ways of nearly the same cost; a word that ends in a
      particle (中から, the mixed spelling of 中辛); a piece of a longer ipadic or edict word (五入 of
      四捨五入, 炭水 of 炭水化物: UniDic's short units cut those words apart); a place name, and a word
      of two characters, that UniDic's corpus did not show: mostly fragments that would stand across
      two words of running text (上歩 in 以上歩いて).
  usual readings of nouns ipadic or edict know in several readings: where UniDic's costs show one of
      those readings clearly the usual one, that reading (短冊 たんざく, not たんじゃく; 出店
      しゅってん, not でみせ); see usual_readings for when the evidence counts.

Usage: gen_unidic_readings.py [--unidic FILE] [--ipadic DIR] [--edict FILE] [--kanjidic FILE]
                              [--out FILE]
"""

import argparse
import collections
import glob
import os
import re
import sys

import gen_reading_dicts

HERE = os.path.dirname(os.path.abspath(__file__))
UNIDIC_DIRS = ("/usr/share/mecab/dic/unidic", "/var/lib/mecab/dic/unidic")

KANJI = "\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff々〆"
KANJI_RE = re.compile("[" + KANJI + "〇]")
NEW_WORD_RE = re.compile("[" + KANJI + "][" + KANJI + "ぁ-ん]+")
KANJI_WITH_OKURIGANA_RE = re.compile("[" + KANJI + "]+[ぁ-ん]*")
KATAKANA_RE = re.compile("[ァ-ヶー]+")
HIRAGANA_RE = re.compile("[ぁ-ん]")
TRAILING_HIRAGANA_RE = re.compile("[ぁ-ん]+$")
KANJI_NUMERALS = set("〇一二三四五六七八九十百千万億兆")

# A cost this far below the default of its kind shows that UniDic's corpus held the word.
SEEN_MARGIN = 20
# Readings of a new word this close in cost are both in use: neither is taken.
AMBIGUOUS_MARGIN = 100
# A reading is a word's usual one when every other reading UniDic gives the word costs this much
# more (as distances from their defaults).
USUAL_MARGIN = 800
# Where ipadic's costs favour no reading, UniDic's usual one must cost this much below its default.
CLEARLY_SEEN = 1000
# ipadic's costs favour a reading over another that costs this much more ...
IPADIC_MARGIN = 300
# ... and favour it strongly enough to stand against edict's common mark at this much.
IPADIC_STRONG_MARGIN = 1000
# Longest piece of a longer word checked against the new words.
LONGEST_PIECE = 6

# Columns of UniDic's lexicon: surface, left and right context ids, cost, then its features.
SURFACE, COST, POS1, POS2, POS3, LEMMA, GOSHU, KANA = 0, 3, 4, 5, 6, 11, 16, 24

Entry = collections.namedtuple("Entry", "surface cost pos1 pos2 pos3 lemma goshu kana")


def hiragana(text):
    return "".join(chr(ord(c) - 0x60) if "ァ" <= c <= "ヶ" else c for c in text)


def read_unidic(path):
    """Every entry with a kanji and a kana field in katakana, its cost made relative: the distance
    from the default cost of its kind."""
    entries = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split(",")
            if len(fields) <= KANA or not KANJI_RE.search(fields[SURFACE]):
                continue
            if not KATAKANA_RE.fullmatch(fields[KANA]):
                continue
            entries.append(Entry(fields[SURFACE], int(fields[COST]), fields[POS1], fields[POS2],
                                 fields[POS3], fields[LEMMA], fields[GOSHU], hiragana(fields[KANA])))
    costs = collections.defaultdict(collections.Counter)
    for e in entries:
        costs[(e.pos1, e.pos2, e.pos3, e.goshu)][e.cost] += 1
    defaults = {kind: c.most_common(1)[0][0] for kind, c in costs.items()}
    return [e._replace(cost=e.cost - defaults[(e.pos1, e.pos2, e.pos3, e.goshu)]) for e in entries]


def ipadic_readings(entries):
    """(surface -> {reading: lowest cost}, surface -> the readings of its entries that are not proper
    nouns, the particles) of ipadic's entries (as gen_reading_dicts reads them)."""
    readings = collections.defaultdict(dict)
    word_readings = collections.defaultdict(set)
    particles = set()
    for surface, cost, pos1, pos2, _base, reading, *_rest in entries:
        if pos1 == "助詞":
            particles.add(surface)
        if not KATAKANA_RE.fullmatch(reading):
            continue
        reading = hiragana(reading)
        if reading not in readings[surface] or cost < readings[surface][reading]:
            readings[surface][reading] = cost
        if pos2 != "固有名詞":
            word_readings[surface].add(reading)
    return readings, word_readings, particles


def edict_readings(path):
    """headword -> [(reading in hiragana, marked common)], of the headwords with a kanji."""
    _best, common, known, _in_use = gen_reading_dicts.read_edict(path)
    return {head: [(r, r in common.get(head, ())) for r in sorted(readings)] for head, readings in known.items()}


def read_grades(path):
    """kanji -> its grade in kanjidic (1 to 6 the school years, 8 the rest of the common-use list)."""
    grades = {}
    for fields in gen_reading_dicts.kanjidic_entries(path):
        for tok in fields[1:]:
            if tok.startswith("G") and tok[1:].isdigit():
                grades[fields[0]] = int(tok[1:])
    return grades


def pieces_of(words):
    """Every piece of two to LONGEST_PIECE characters, with a kanji, of the words of three or more."""
    pieces = set()
    for w in words:
        n = len(w)
        if n < 3 or not KANJI_RE.search(w):
            continue
        for i in range(n):
            for j in range(i + 2, min(n, i + LONGEST_PIECE) + 1):
                if j - i < n:
                    pieces.add(w[i:j])
    return pieces


def by_cost(readings):
    return sorted(readings.items(), key=lambda kv: (kv[1], kv[0]))


def lowest_per_reading(entries):
    """surface -> {reading: its lowest-cost entry}."""
    out = collections.defaultdict(dict)
    for e in entries:
        if e.kana not in out[e.surface] or e.cost < out[e.surface][e.kana].cost:
            out[e.surface][e.kana] = e
    return out


def new_words(entries, ipadic, edict, particles, grades):
    pieces = pieces_of(list(ipadic) + list(edict))

    def candidate(e):
        place = e.pos1 == "名詞" and e.pos2 == "固有名詞" and e.pos3 == "地名"
        if not place and (e.pos1 != "名詞" or e.pos2 != "普通名詞"):
            return False
        if place and e.cost >= -SEEN_MARGIN:
            return False
        s = e.surface
        if not NEW_WORD_RE.fullmatch(s) or any(c in KANJI_NUMERALS for c in s):
            return False
        if s in ipadic or s in edict or s in pieces:
            return False
        # A spelling with kana in the place of a kanji (道ぐ for 道具) would take the kana of the word
        # after it (道ぐらい).
        if HIRAGANA_RE.search(s) and s != e.lemma:
            return False
        if not all(grades.get(c, 99) <= 8 for c in s if KANJI_RE.match(c)):
            return False
        tail = TRAILING_HIRAGANA_RE.search(s)
        return not (tail and tail.group(0) in particles)

    rows = {}
    for surface, own in lowest_per_reading(e for e in entries if candidate(e)).items():
        ranked = by_cost({k: e.cost for k, e in own.items()})
        if len(ranked) > 1 and ranked[1][1] - ranked[0][1] < AMBIGUOUS_MARGIN:
            continue
        if len(surface) == 2 and ranked[0][1] >= -SEEN_MARGIN:
            continue
        rows[surface] = ranked[0][0]
    return rows


def usual_readings(entries, ipadic, ipadic_words, edict):
    """Nouns of kanji (with okurigana at most, without a numeral) that ipadic or edict know in two
    readings or more, and the one of those readings that UniDic's costs show the usual one:
      - every other reading UniDic gives the word, as a name too (平家 へいけ beside ひらや), costs
        USUAL_MARGIN more; a word UniDic reads in one way only must be one its corpus showed (not
        螳螂 とうろう, which UniDic does not hold as かまきり), or a name;
      - a name's reading only where ipadic knows the word as a name alone (北条 ほうじょう, 郡上
        ぐじょう; not 大分 おおいた over the adverb だいぶ);
      - ipadic's costs do not favour another reading by IPADIC_MARGIN (家中 いえじゅう, which UniDic
        cuts into 家 and the suffix 中); where they favour none, the word's reading is one UniDic's
        corpus showed often: its cost lies CLEARLY_SEEN below the default (台詞 せりふ; not 傀儡 くぐつ
        over かいらい, both of nearly the default cost);
      - where edict marks readings common, only a reading it does not mark, and only where ipadic's
        costs favour it by IPADIC_STRONG_MARGIN (出店 しゅってん over edict's common でみせ); of two
        common readings (明日 あした, あす) neither is taken for the other."""
    nouns = {e.surface for e in entries if e.pos1 == "名詞"}
    known_words = [e for e in entries if len(e.surface) >= 2 and (e.surface in ipadic or e.surface in edict)
                   and e.surface in nouns]
    rows = {}
    for surface, own in lowest_per_reading(known_words).items():
        if not KANJI_WITH_OKURIGANA_RE.fullmatch(surface) or any(c in KANJI_NUMERALS for c in surface):
            continue
        known = set(ipadic.get(surface, {})) | {r for r, _ in edict.get(surface, ())}
        if len(known) < 2:
            continue
        ranked = by_cost({k: e.cost for k, e in own.items()})
        usual = ranked[0][0]
        best = own[usual]
        name = best.pos2 == "固有名詞"
        if usual not in known or best.pos1 != "名詞":
            continue
        if len(ranked) > 1 and ranked[1][1] - ranked[0][1] < USUAL_MARGIN:
            continue
        if len(ranked) == 1 and not name and best.cost >= -SEEN_MARGIN:
            continue
        if name and ipadic_words.get(surface, set()) - {usual}:
            continue
        own_costs = by_cost(ipadic.get(surface, {}))
        ipadic_favours = own_costs[0][0] if own_costs and (
            len(own_costs) == 1 or own_costs[1][1] - own_costs[0][1] >= IPADIC_MARGIN) else None
        if ipadic_favours not in (None, usual):
            continue
        if ipadic_favours is None and not name and best.cost > -CLEARLY_SEEN:
            continue
        common = {r for r, p in edict.get(surface, ()) if p}
        if common and (usual in common or not own_costs or own_costs[0][0] != usual or (
                len(own_costs) > 1 and own_costs[1][1] - own_costs[0][1] < IPADIC_STRONG_MARGIN)):
            continue
        rows[surface] = usual
    return rows


HEADER = """\
# Readings taken from UniDic's lexicon (unidic-mecab), word TAB reading in hiragana: words that
# ipadic and edict lack, and the usual reading of words they know in several readings. Generated by
# tools/gen_unidic_readings.py from an installed unidic-mecab with mecab-ipadic, edict and kanjidic;
# do not edit by hand, run the tool again. UniDic: Copyright (c) 2011-2018, The UniDic Consortium,
# used under its BSD 3-clause licence (its text is in README.md in this folder).
"""


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--unidic", help="UniDic's lexicon CSV (lex*.csv of unidic-mecab)")
    ap.add_argument("--ipadic", default="/usr/share/mecab/dic/ipadic")
    ap.add_argument("--edict", default="/usr/share/edict/edict")
    ap.add_argument("--kanjidic", default="/usr/share/edict/kanjidic")
    ap.add_argument("--out", default=os.path.join(os.path.dirname(HERE), "data", "reading",
                                                  "unidic_readings.tsv"))
    args = ap.parse_args()
    lexicon = args.unidic
    if not lexicon:
        found = [p for d in UNIDIC_DIRS for p in sorted(glob.glob(os.path.join(d, "lex*.csv")))]
        if not found:
            sys.exit("gen_unidic_readings: UniDic's lexicon not found (install unidic-mecab or give --unidic)")
        lexicon = found[0]
    try:
        entries = read_unidic(lexicon)
        ipadic, ipadic_words, particles = ipadic_readings(gen_reading_dicts.read_ipadic(args.ipadic))
        edict = edict_readings(args.edict)
        grades = read_grades(args.kanjidic)
    except OSError as error:
        sys.exit("gen_unidic_readings: cannot read %s: %s" % (error.filename, error.strerror))
    if not entries or not ipadic or not edict or not grades:
        sys.exit("gen_unidic_readings: a source is empty or missing")
    new = new_words(entries, ipadic, edict, particles, grades)
    usual = usual_readings(entries, ipadic, ipadic_words, edict)
    rows = dict(new, **usual)
    lines = ["%s\t%s\n" % (w, rows[w]) for w in sorted(rows) if gen_reading_dicts.cp932(w) and gen_reading_dicts.cp932(rows[w])]
    tmp = args.out + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(HEADER)
        f.writelines(lines)
    os.replace(tmp, args.out)
    print("gen_unidic_readings: %d rows (%d new words, %d usual readings) into %s"
          % (len(lines), len(new), len(usual), args.out))


if __name__ == "__main__":
    main()

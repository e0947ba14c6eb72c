#!/usr/bin/env python3
"""Writes Yomikit's six reading dictionaries (CP932) from Debian's mecab-ipadic, kanjidic and edict.

  onyomi.txt, kunyomi.txt   kanji TAB its first on- / kun-reading (kanjidic), in hiragana
  bunmyakuizon.txt          kanji TAB each further reading, one line each
  unit_table.txt            one character TAB its reading: kana, punctuation, alphanumerics as
                            themselves, hand-written rows (data/reading), and a default per kanji
  gobi.txt                  endings, particles and auxiliaries in hiragana; value = key
  dictionary.txt            every ipadic surface with a kanji, with the reading of its best-ranked
                            entry (see choose_readings; edict's common reading first), verb stems
                            without okurigana with the kana after them (data/reading/
                            stem_okurigana.tsv), the counters of data/reading/numerals and the
                            preferred readings of data/reading/preferred_readings.tsv, plus edict
                            headwords that ipadic lacks, less the words of data/reading/
                            left_out_words.tsv, rare verb forms that are also a noun and a particle,
                            words of a particle kana and kanji that edict does not know (と腹),
                            and edict phrases that ipadic reads word by word; nouns of a verb's
                            continuative form also without their last kana (仰向 of 仰向け); the
                            words of data/reading/unidic_readings.tsv (derived from UniDic) that
                            ipadic and edict lack, and its readings of words they know in several
                            readings, where the reading is one of theirs; the readings are
                            segmented by segment_readings (the engine's own alignment), which also
                            builds the index files of all six.

Usage: gen_reading_dicts.py --out DIR --segmenter PROGRAM [--ipadic DIR] [--kanjidic FILE]
                            [--edict FILE] [--data DIR] [--time-file FILE] [--report FILE]
Everything is written into a staging folder inside DIR and moved into DIR only when all six
dictionaries and their index files are complete, so a failed run leaves the previous ones in place.
"""

import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DICTIONARY_NAMES = ["dictionary.txt", "gobi.txt", "onyomi.txt", "kunyomi.txt", "bunmyakuizon.txt",
                    "unit_table.txt"]

# Limits of the engine: a dictionary key or value of this many bytes or more is not used.
MAX_FIELD_BYTES = 100


KANJI_CLASS = "\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff々〆仝〇ゝゞ"
KANJI_RE = re.compile("[" + KANJI_CLASS + "]")
KANA_READING_RE = re.compile("[ぁ-んァ-ヶー]+")
DICTIONARY_WORD_RE = re.compile("[" + KANJI_CLASS + "ぁ-んァ-ヶー]+")
# Katakana to hiragana (ヴ ヵ ヶ ー stay).
HIRAGANA_OF = {o: o - 0x60 for o in range(0x30A1, 0x30F4)}


def is_kanji(c):
    return KANJI_RE.match(c) is not None


def is_hiragana(c):
    return 0x3041 <= ord(c) <= 0x3093


def is_katakana(c):
    return 0x30A1 <= ord(c) <= 0x30F6


def to_hiragana(text):
    return text.translate(HIRAGANA_OF)


def kana_reading(text):
    """True when text is a reading the dictionaries can hold: hiragana, katakana and ー."""
    return KANA_READING_RE.fullmatch(text) is not None


def dictionary_word(text):
    """A word for dictionary.txt: holds a kanji and is made only of kanji, kana and ー; a
    repetition mark alone is no word."""
    return (DICTIONARY_WORD_RE.fullmatch(text) is not None and KANJI_RE.search(text) is not None
            and text not in ("々", "ゝ", "ゞ", "仝"))


def cp932(text):
    try:
        return text.encode("cp932")
    except UnicodeEncodeError:
        return None


class Output:
    """A CP932 dictionary text, collected line by line and written whole."""

    def __init__(self, folder, name):
        self.path = os.path.join(folder, name)
        self.lines = []

    def add(self, key, value):
        k, v = cp932(key), cp932(value)
        if k is None or v is None or not k or not v:
            return False
        if len(k) >= MAX_FIELD_BYTES or len(v) >= MAX_FIELD_BYTES:
            return False
        self.lines.append(k + b"\t" + v + b"\n")
        return True

    def write(self):
        with open(self.path, "wb") as f:
            f.write(b"".join(self.lines))


def read_table(path):
    """Rows of a hand-written UTF-8 table: TAB-separated fields, '#' starts a comment line."""
    rows = []
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) < 2 or not fields[0] or not fields[1]:
                sys.exit("%s:%d: expected KEY TAB VALUE" % (path, n))
            rows.append((fields[0], fields[1], n))
    return rows


def read_ipadic(folder):
    """(surface, cost, pos1, pos2, base, reading, pos3, conjugation type, conjugation form) of every
    ipadic entry."""
    entries = []
    for path in sorted(glob.glob(os.path.join(folder, "*.csv"))):
        with open(path, "rb") as f:
            data = f.read().decode("euc_jp", errors="replace")
        for line in data.splitlines():
            fields = line.split(",")
            if len(fields) < 12 or "\ufffd" in line:
                continue
            try:
                cost = int(fields[3])
            except ValueError:
                continue
            reading = fields[11]
            # A 五段・ラ行 verb's form before ん (わか of わかんない) that ends in a kanji is the noun of
            # its 連用 form written without its り in compounds (竹取 たけとり, 陣取 じんどり): the
            # reading before ん would lose the り.
            if fields[9] == "体言接続特殊２" and fields[8].startswith("五段・ラ行") and is_kanji(fields[0][-1]):
                reading += "リ"
            entries.append((fields[0], cost, fields[4], fields[5], fields[10], reading, fields[6],
                            fields[8], fields[9]))
    return entries


def kanjidic_entries(path):
    """The fields of every entry of kanjidic (EUC-JP): the character first, then its codes and readings."""
    with open(path, "rb") as f:
        data = f.read().decode("euc_jp", errors="replace")
    for line in data.splitlines():
        if not line or line.startswith("#"):
            continue
        fields = line.split(" ")
        if len(fields[0]) == 1:
            yield fields


def read_kanjidic(path):
    """kanji -> (on-readings, kun-readings) in hiragana, in kanjidic's order, without name readings."""
    readings = {}
    for fields in kanjidic_entries(path):
        kanji = fields[0]
        if not is_kanji(kanji):
            continue
        on, kun = [], []
        for tok in fields[2:]:
            if tok.startswith("{") or tok in ("T1", "T2"):
                break  # meanings and name readings follow
            t = tok.strip("-")
            if not t:
                continue
            if all(is_katakana(c) or c == "ー" for c in t):
                r = to_hiragana(t)
                if r not in on:
                    on.append(r)
            elif all(is_hiragana(c) or c in ".ー" for c in t):
                # The kanji's own part of a kun-reading is what stands before the okurigana mark.
                stem = t.split(".")[0]
                if stem and stem not in kun:
                    kun.append(stem)
        if on or kun:
            readings[kanji] = (on, kun)
    return readings


def read_nanori(path):
    """kanji -> its name readings (kanjidic's T1 section), in hiragana."""
    names = {}
    for fields in kanjidic_entries(path):
        if "T1" not in fields:
            continue
        for tok in fields[fields.index("T1") + 1:]:
            if tok.startswith("{") or tok == "T2":
                break
            if kana_reading(tok):
                names.setdefault(fields[0], []).append(to_hiragana(tok))
    return names


# edict's marks of a reading out of use: outdated or irregular kana, archaic, obsolete.
OUT_OF_USE_MARKS = ("(ok)", "(ik)", "(arch)", "(obs)")


def read_edict(path):
    """(headword -> reading, headword -> common readings, headword -> all its readings, headword ->
    its readings in use), readings in hiragana, for headwords with a kanji and a reading. A common
    (P) entry gives the reading of its headword; of the others, one that edict does not mark as out
    of use (小魚 いさな (ok), こざかな)."""
    best = {}
    common = {}
    known = {}
    in_use_readings = {}
    with open(path, "rb") as f:
        data = f.read().decode("euc_jp", errors="replace")
    for line in data.splitlines()[1:]:
        head, _, rest = line.partition(" ")
        if not rest.startswith("["):
            continue
        reading = rest[1:rest.find("]")]
        if not kana_reading(reading) or not dictionary_word(head):
            continue
        reading = to_hiragana(reading)
        known.setdefault(head, set()).add(reading)
        is_common = "(P)" in rest
        if is_common:
            common.setdefault(head, []).append(reading)
        in_use = not any(mark in rest for mark in OUT_OF_USE_MARKS)
        if in_use:
            in_use_readings.setdefault(head, []).append(reading)
        if head not in best or (is_common, in_use) > best[head][1:]:
            best[head] = (reading, is_common, in_use)
    return {h: r for h, (r, _, _) in best.items()}, common, known, in_use_readings


def gobi_entries(ipadic):
    """Endings: what an inflected verb or adjective form adds to the stem it shares with its base
    form, the okurigana (at most three kana) after the last kanji of such forms, and the particles,
    auxiliaries and dependent verbs and adjectives written in kana."""
    endings = set()
    for surface, _cost, pos1, pos2, base, _reading, _pos3, ctype, cform in ipadic:
        # The continuative form with て or た, which ipadic keeps as two morphemes: the engine reads
        # a two-kana ending only when gobi holds it whole (して, した, いて, んだ, べて).
        if pos1 in ("動詞", "形容詞") and cform in ("連用形", "連用タ接続", "連用テ接続"):
            kanji_at = [i for i, c in enumerate(surface) if is_kanji(c)]
            tail = surface[kanji_at[-1] + 1:] if kanji_at else (surface if base == "する" else "")
            if pos1 == "形容詞":
                tail = tail if tail.endswith("かっ") or tail.endswith("く") else ""
            if tail and len(tail) <= 2 and all(is_hiragana(c) for c in tail):
                voiced = tail.endswith("ん") or (tail.endswith("い") and "ガ行" in ctype)
                for particle in (("で", "だ") if voiced else ("て", "た")):
                    endings.add(tail + particle)
        if pos1 in ("動詞", "形容詞"):
            if any(is_kanji(c) for c in surface):
                n = 0
                while n < min(len(surface), len(base)) and surface[n] == base[n]:
                    n += 1
                last = max(i for i, c in enumerate(surface) if is_kanji(c))
                for tail in (surface[n:], base[n:], surface[last + 1:]):
                    if tail and len(tail) <= 3 and all(is_hiragana(c) for c in tail):
                        endings.add(tail)
            elif pos2 in ("接尾", "非自立") and all(is_hiragana(c) for c in surface):
                endings.add(surface)
        elif pos1 in ("助詞", "助動詞") and all(is_hiragana(c) for c in surface):
            endings.add(surface)
    # て and で with は or も: two-kana endings that ipadic keeps as two morphemes (教えても, 読んでは),
    # and that the engine reads only when the ending dictionary holds them whole.
    for te in ("て", "で"):
        endings.update(te + b for b in ("は", "も"))
    return sorted(e for e in endings if len(e.encode("cp932")) <= 20)


def base_readings(ipadic):
    """(base form, conjugation type) -> the readings of its dictionary form (基本形), in hiragana, in
    ipadic's order."""
    bases = {}
    for surface, _cost, pos1, _pos2, base, reading, _pos3, ctype, cform in ipadic:
        if pos1 in ("動詞", "形容詞") and cform == "基本形" and surface == base and kana_reading(reading):
            readings = bases.setdefault((base, ctype), [])
            if to_hiragana(reading) not in readings:
                readings.append(to_hiragana(reading))
    return bases


def base_reading_of(entry, bases):
    """The reading of the dictionary form that an inflected entry belongs to: of its verb's
    dictionary-form readings, the one that shares the longest start with the entry's reading
    (降 くだ belongs to 降る くだる, not ふる)."""
    reading = to_hiragana(entry[5])
    best, shared = None, -1
    for b in bases.get((entry[4], entry[7]), ()):
        n = 0
        while n < min(len(b), len(reading)) and b[n] == reading[n]:
            n += 1
        if n > shared:
            best, shared = b, n
    return best


def is_inflected(entry):
    return entry[2] in ("動詞", "形容詞") and entry[0] != entry[4]


def uncommon_entry(entry, common, bases):
    """True when edict knows the word's common readings and this entry's is not one of them (a lone
    kanji too: 都 と is the suffix of 東京都, みやこ the word); an inflected form that edict does
    not list itself is judged by its dictionary form, which must be common (降 くだ of 降る くだる,
    被っ おおっ of 被う: uncommon)."""
    surface, reading = entry[0], to_hiragana(entry[5])
    if surface in common and (len(surface) > 1 or not is_inflected(entry)):
        return reading not in common[surface]
    if is_inflected(entry):
        return base_reading_of(entry, bases) not in common.get(entry[4], ())
    return False


# The mark of a stem entry in the place of ipadic's third part of speech.
STEM_ENTRY = "stem"


def stem_entries(ipadic, data_dir):
    """Entries for a verb stem that has no okurigana of its own (見 of 見る, 来 of 来る) together
    with the first kana of what follows it, read as the form that kana begins (来た き_た, 来な
    こ_な): the okurigana rule then finds the stem with its own reading, never a noun's or an
    affix's reading of the lone kanji. Where ipadic spells the same word it wins unless its reading
    is uncommon (出さ だ_さ of 出す stays; 来ら きたら gives way to こ_ら)."""
    path = os.path.join(data_dir, "stem_okurigana.tsv")
    if not os.path.exists(path):
        return []
    forms_of = {kana: forms.split() for kana, forms, _n in read_table(path)}
    bare = {}
    for entry in ipadic:
        surface, cost, pos1, pos2, base, reading, _pos3, ctype, cform = entry
        if pos1 == "動詞" and pos2 == "自立" and surface != base and all(is_kanji(c) for c in surface) \
                and kana_reading(reading):
            bare.setdefault((surface, base, ctype), {}).setdefault(cform, (cost, reading))
    out = []
    for (surface, base, ctype), forms in sorted(bare.items()):
        for kana, wanted in forms_of.items():
            for cform in wanted:
                if cform in forms:
                    cost, reading = forms[cform]
                    out.append((surface + kana, cost, "動詞", "自立", base, reading + to_katakana(kana),
                                STEM_ENTRY, ctype, cform))
                    break
    return out


def particles_of(ipadic):
    """(particles that join words into a phrase, conjunctive particles), as ipadic writes them in
    hiragana. The first are the case, binding, adverbial and coordinating particles and の;
    sentence-final particles are not among them (さ of 速さ is a suffix). A conjunctive particle (て
    of 降って) joins a phrase only after a verb form with okurigana: after a bare stem it is part of
    a compound (二階建て)."""
    kinds = ("格助詞", "係助詞", "副助詞", "並立助詞", "連体化")
    phrase, conjunctive = set(), set()
    for e in ipadic:
        if e[2] == "助詞" and all(is_hiragana(c) for c in e[0]):
            # Not the compound particles (て of 〜って), nor ん, which is mostly a verb's ending.
            if e[3] in kinds and e[6] != "連語" and e[0] != "ん":
                phrase.add(e[0])
            elif e[3] == "接続助詞":
                conjunctive.add(e[0])
    return phrase, conjunctive


def without_noun_particle_forms(ipadic, common, particles):
    """ipadic without the inflected forms of verbs that edict does not count as common where the
    form is also a noun and a particle (雪が, a form of 雪ぐ, is 雪 + が): matched whole, such a
    form would read the noun's sentence wrong."""
    nouns = {e[0] for e in ipadic if e[2] == "名詞" and e[3] not in ("接尾", "非自立", "固有名詞")}
    particles = particles[0]

    def noun_and_particle(surface):
        return any(surface[:k] in nouns and surface[k:] in particles for k in range(1, len(surface)))

    return [e for e in ipadic
            if not (is_inflected(e) and e[4] not in common and noun_and_particle(e[0]))]


def particle_before_kanji(word, particles, known):
    """A word of one particle kana and kanji that edict does not know: ipadic's spelling of a word
    with a kana in place of a kanji (と腹 屠腹, も本 模本, が床 臥床) or a name (や江子). Matched whole it
    would take the particle before a noun (きらきらと|腹を, 彼も|本を), which is far the more usual."""
    return (len(word) >= 2 and word[0] in particles[0] and all(is_kanji(c) for c in word[1:])
            and word not in known)


def phrase_reads_as_its_words_or_otherwise(word, reading, lowest, particles):
    """A phrase that the dictionaries read as well word by word: one that its words read otherwise
    (外に ほかに), or one with a word after its particle (山の頂 + 上 would take the place of 山の +
    頂上); a word and the particle that ends it (大切に) stays, as it marks where the next word
    starts."""
    splits, spelled, inside = phrase_split(word, reading, lowest, particles)
    return splits and (not spelled or inside)


def prefer_phrase_readings(lowest, ipadic, particles):
    """An ipadic word that is a phrase of its words (木の下) takes, of its own readings, one that its
    words spell (きのした, not このした), so that it reads as the words would."""
    readings = {}
    for e in ipadic:
        if any(is_hiragana(c) for c in e[0]) and any(is_kanji(c) for c in e[0]) and kana_reading(e[5]):
            readings.setdefault(e[0], set()).add(to_hiragana(e[5]))
    for surface, own in readings.items():
        if len(own) < 2 or surface not in lowest:
            continue
        cost, chosen = lowest[surface]
        splits, spelled, _inside = phrase_split(surface, chosen, lowest, particles)
        if not splits or spelled:
            continue
        for r in sorted(own):
            if phrase_split(surface, r, lowest, particles)[1]:
                lowest[surface] = (cost, r)
                break


VOICED = dict(zip("かきくけこさしすせそたちつてとはひふへほ", "がぎぐげござじずぜぞだぢづでどばびぶべぼ"))


def phrase_split(word, reading, lowest, particles):
    """(splits, spelled, inside): whether word is a sequence of ipadic words joined by a particle
    (外に, 木の下, 降って), whether such a sequence, each word read as the dictionary reads it (its
    first kana may be voiced), spells reading, and whether a word follows the particle (木の下, not
    大切に). A particle joins what stands before it when that holds a kanji (外 + に) or is a verb
    form with okurigana (降っ + て), or it opens the word (を回って); a word with a kanji or the end
    of the phrase follows it."""
    phrase, conjunctive = particles
    n = len(word)
    through_particle = spelled = inside = False
    # A state: position in word, position in reading (-1 once it no longer matches), whether a
    # particle was passed, and the piece before: "start", "kana", "kanji", "okurigana" or "particle".
    seen = set()
    stack = [(0, 0, False, "start")]
    while stack:
        state = stack.pop()
        if state in seen:
            continue
        seen.add(state)
        i, r, passed, before = state
        if i == n:
            through_particle = through_particle or passed
            spelled = spelled or (passed and r == len(reading))
            continue
        for j in range(i + 1, n + 1):
            piece = word[i:j]
            if (i, j) == (0, n):
                continue
            joins = (piece in phrase and before != "kana") or (before == "okurigana" and piece in conjunctive)
            has_kanji = any(is_kanji(c) for c in piece)
            if before == "particle" and not has_kanji and not joins:
                continue
            if not joins and piece not in lowest:
                continue
            inside = inside or (before == "particle" and has_kanji)
            own = piece if joins else lowest[piece][1]
            nr = -1
            if r >= 0:
                voiced = VOICED.get(own[0], own[0]) + own[1:]
                if reading.startswith(own, r) or reading.startswith(voiced, r):
                    nr = r + len(own)
            if joins:
                kind = "particle"
            elif not has_kanji:
                kind = "kana"
            else:
                kind = "okurigana" if is_hiragana(piece[-1]) else "kanji"
            stack.append((j, nr, passed or joins, kind))
    return through_particle, spelled, inside


def suffix_readings(ipadic):
    """surface -> the reading of its lowest-cost suffix entry (名詞,接尾: 日 び, 手 しゅ), in
    hiragana: what MeCab reads a suffix as after the noun it ends."""
    best = {}
    for e in ipadic:
        if e[2] == "名詞" and e[3] == "接尾" and kana_reading(e[5]):
            if e[0] not in best or e[1] < best[e[0]][0]:
                best[e[0]] = (e[1], to_hiragana(e[5]))
    return {s: r for s, (_c, r) in best.items()}


def reading_as_noun_and_suffix(head, readings, lowest, suffixes):
    """Of readings, the first that head's words spell as ipadic reads them when head is a word of
    ipadic and a suffix after it (夏日 なつ + び, 満期日 まんき + び), or None: the reading MeCab gives
    the word it does not hold whole."""
    spelled = {lowest[head[:k]][1] + suffixes[head[k:]] for k in range(1, len(head))
               if head[:k] in lowest and head[k:] in suffixes}
    return next((r for r in readings if r in spelled), None)


def to_katakana(text):
    return "".join(chr(ord(c) + 0x60) if is_hiragana(c) else c for c in text)


def choose_readings(ipadic, common, bases=None, known=None, edict_first=None):
    """surface -> (cost, reading): its lowest-cost entry, but ranked after the others, in this order:
    a lone kanji's name reading (見 ミル is a place), a verb or adjective stem without its okurigana
    (見 of 見る: a word of its own only when nothing else reads it), a reading edict does not count
    among the word's common ones, a stem entry, a person's name, a dependent or affix entry (書き
    がき of 箇条書き), a verb form read otherwise than a noun of the same spelling that edict knows
    (降り おり after the noun ふり), and a noun spelt like a verb form with its okurigana in a reading
    that edict does not know (着い つい, not the noun ちゃくい). Of the forms of two adjectives spelt
    alike (甘かっ あまかっ and うまかっ), the one whose dictionary form costs less: ipadic gives the
    other forms of such adjectives nearly the same cost whatever the word's use."""
    bases = bases if bases is not None else base_readings(ipadic)
    base_cost = {}
    for e in ipadic:
        if e[2] == "形容詞" and e[8] == "基本形" and e[0] == e[4] and kana_reading(e[5]):
            key = (e[4], e[7], to_hiragana(e[5]))
            base_cost[key] = min(base_cost.get(key, e[1]), e[1])
    form_readings = {}
    for e in ipadic:
        if e[2] == "形容詞" and is_inflected(e) and kana_reading(e[5]):
            form_readings.setdefault((e[0], e[4], e[7], e[8]), set()).add(e[5])
    known = known or {}
    edict_first = edict_first or {}
    verb_forms = {e[0] for e in ipadic if is_inflected(e) and is_hiragana(e[0][-1])}
    # Readings of nouns with okurigana that edict knows (降り ふり): a verb form of the same spelling
    # in another reading (降り おり of 降りる) comes after them. A voiced reading is the noun as the
    # end of a compound (立て だて of 二本立て), not the word itself.
    voiced_kana = set(VOICED.values())
    noun_readings = {}
    for e in ipadic:
        r = to_hiragana(e[5])
        if e[2] == "名詞" and e[3] not in ("接尾", "非自立", "固有名詞") and e[0] in verb_forms \
                and r in known.get(e[0], ()) and r[:1] not in voiced_kana:
            noun_readings.setdefault(e[0], set()).add(r)

    def rank(entry):
        surface, cost, pos1, pos2, _base, _reading, pos3 = entry[:7]
        inflected = is_inflected(entry)
        bare = inflected and not is_hiragana(surface[-1])
        person = pos3 == "人名"
        proper = pos2 == "固有名詞" and len(surface) == 1
        affix = pos1 == "接頭詞" or pos2 in ("接尾", "非自立")
        noun_over_form = (pos1 == "名詞" and surface in verb_forms
                          and to_hiragana(entry[5]) not in known.get(surface, ()))
        form_against_noun = (inflected and surface in noun_readings
                             and to_hiragana(entry[5]) not in noun_readings[surface])
        synthetic = entry[6] == STEM_ENTRY
        homograph = cost
        if len(form_readings.get((surface, entry[4], entry[7], entry[8]), ())) > 1:
            homograph = base_cost.get((entry[4], entry[7], base_reading_of(entry, bases)), cost)
        return (proper, bare, uncommon_entry(entry, common, bases), synthetic, person, affix, form_against_noun,
                noun_over_form, homograph, cost)

    lowest = {}
    for entry in ipadic:
        surface, reading = entry[0], entry[5]
        if not kana_reading(reading):
            continue
        r = rank(entry)
        if surface not in lowest or r < lowest[surface][0]:
            lowest[surface] = (r, entry)
    lowest = {s: (e[1], to_hiragana(e[5])) for s, (_r, e) in lowest.items()}
    # A word whose every ipadic reading is unknown to edict's common entries takes edict's.
    for surface, (cost, reading) in list(lowest.items()):
        if len(surface) > 1 and surface in common and reading not in common[surface]:
            lowest[surface] = (cost, common[surface][0])
    # A word that ipadic knows only as a proper noun of no kind (固有名詞,一般) and edict as a word of
    # the language reads as the word (港町 みなとまち, not みなとちょう): edict holds no names. The
    # names of people and places stay (芳樹 よしき, not the word ほうじゅ).
    names_only = ({e[0] for e in ipadic if e[3] == "固有名詞" and e[6] == "一般"}
                  - {e[0] for e in ipadic if e[3] != "固有名詞" or e[6] != "一般"})
    for surface, (cost, reading) in list(lowest.items()):
        if len(surface) > 1 and surface in names_only and surface in known and reading not in known[surface]:
            lowest[surface] = (cost, edict_first.get(surface) or sorted(known[surface])[0])
    return lowest


def name_only_kanji(ipadic):
    """Lone kanji that ipadic knows only as names (智 さとし, 修 おさむ)."""
    names, words = set(), set()
    for e in ipadic:
        if len(e[0]) == 1 and is_kanji(e[0]):
            (names if e[3] == "固有名詞" else words).add(e[0])
    return names - words


def single_kanji_words(ipadic):
    """kanji -> what ipadic reads it as a word of its own, for the unit table's default: its
    lowest-cost entry, an inflected form, a person's name or an affix only when nothing else reads
    it."""
    best = {}
    for entry in ipadic:
        surface, cost, pos1, pos2, _base, reading, pos3 = entry[:7]
        if len(surface) != 1 or not is_kanji(surface) or not kana_reading(reading):
            continue
        rank = (is_inflected(entry), pos3 == "人名", pos1 == "接頭詞" or pos2 in ("接尾", "非自立"), cost)
        if surface not in best or rank < best[surface][0]:
            best[surface] = (rank, to_hiragana(reading))
    return {s: r for s, (_rank, r) in best.items()}


def separators_after_kanji_only(word, reading):
    """A hand-segmented reading with "_" only after the readings of kanji: the engine gives a kana
    of the word its own kana and skips a "_" only before it, so 二か月 に_か_げつ would leave 月
    without a reading; it becomes に_かげつ."""
    if "_" not in reading:
        return reading
    out, r = "", 0
    for i, c in enumerate(word):
        if is_kanji(c):
            end = reading.find("_", r)
            end = len(reading) if end < 0 else end
            out += reading[r:end]
            r = end + 1 if end < len(reading) else end
            if i + 1 < len(word):
                out += "_"
        elif r < len(reading) and to_hiragana(reading[r]) == to_hiragana(c):
            out += reading[r]
            r += 1
            if r < len(reading) and reading[r] == "_":
                r += 1
        else:
            return reading  # not aligned as expected: left as written
    return out + reading[r:] if r < len(reading) else out


def unit_rows(kanjidic, ipadic_single, data_dir):
    rows = []
    seen = set()

    def add(key, value):
        if key not in seen and cp932(key) is not None and cp932(value) is not None:
            seen.add(key)
            rows.append((key, value))

    # Hand-written rows first: unit symbols and the characters that do not read as themselves.
    for key, value, _ in read_table(os.path.join(data_dir, "unit_symbols.tsv")):
        add(key, value)
    for key, value, _ in read_table(os.path.join(data_dir, "identity_rows.tsv")):
        add(key, key if value == "=" else value)
    # Every kana, the prolonged-sound mark, ASCII and full-width alphanumerics and the JIS symbols.
    for o in list(range(0x3041, 0x3094)) + list(range(0x30A1, 0x30F7)):
        add(chr(o), chr(o))
    add("ー", "ー")
    for o in range(0x21, 0x7F):
        add(chr(o), chr(o))
    for o in list(range(0xFF10, 0xFF1A)) + list(range(0xFF21, 0xFF3B)) + list(range(0xFF41, 0xFF5B)):
        add(chr(o), chr(o))
    for lead, lo, hi in ((0x81, 0x41, 0xAC), (0x81, 0xB8, 0xBF), (0x81, 0xC8, 0xCE), (0x81, 0xDA, 0xE8),
                         (0x81, 0xF0, 0xF7), (0x81, 0xFC, 0xFC)):
        for t in range(lo, hi + 1):
            if t == 0x7F:
                continue
            try:
                c = bytes([lead, t]).decode("cp932")
            except UnicodeDecodeError:
                continue
            if not is_kanji(c) and c != "ー":
                add(c, c)
    # A default reading for each kanji: what ipadic reads it as a word of its own when that is one
    # of its kanjidic readings, else its first on-reading, else its first kun-reading.
    for kanji, (on, kun) in sorted(kanjidic.items()):
        own = ipadic_single.get(kanji)
        if own and (own in on or own in kun):
            add(kanji, own)
        elif on:
            add(kanji, on[0])
        elif kun:
            add(kanji, kun[0])
    return rows


# The lookup image of the six, written by the segmenter beside them.
IMAGE_NAME = "reading_dictionaries.image"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--segmenter", required=True)
    ap.add_argument("--ipadic", default="/usr/share/mecab/dic/ipadic")
    ap.add_argument("--kanjidic", default="/usr/share/edict/kanjidic")
    ap.add_argument("--edict", default="/usr/share/edict/edict")
    ap.add_argument("--data", default=os.path.join(os.path.dirname(HERE), "data", "reading"))
    ap.add_argument("--time-file", help="file that receives the run time in seconds")
    ap.add_argument("--report", help="file that receives the words left out, with the reason")
    args = ap.parse_args()
    start = time.monotonic()
    os.makedirs(args.out, exist_ok=True)
    staging = tempfile.mkdtemp(prefix=".reading-dictionaries-", dir=args.out)
    try:
        generate(args, staging, start)
        names = [n + ext for n in DICTIONARY_NAMES for ext in ("", ".index", ".text")] + [IMAGE_NAME]
        missing = [n for n in names if not os.path.exists(os.path.join(staging, n))]
        if missing:
            sys.exit("gen_reading_dicts: not written: " + " ".join(missing))
        for n in names:
            os.replace(os.path.join(staging, n), os.path.join(args.out, n))
    finally:
        shutil.rmtree(staging, ignore_errors=True)
    elapsed = time.monotonic() - start
    print("gen_reading_dicts: done in %.1f s" % elapsed)
    if args.time_file:
        with open(args.time_file, "w") as f:
            f.write("%.2f\n" % elapsed)


def generate(args, out, start):
    """Writes the five tables and the word list into out, then has the segmenter write
    dictionary.txt and every index file there."""
    ipadic = read_ipadic(args.ipadic)
    kanjidic = read_kanjidic(args.kanjidic)
    edict, common, known, in_use = read_edict(args.edict)
    if not ipadic or not kanjidic:
        sys.exit("gen_reading_dicts: no ipadic entries or no kanjidic readings found")

    particles = particles_of(ipadic)
    suru_nouns = {e[0] for e in ipadic if e[2] == "名詞" and e[3] == "サ変接続"}
    readings_of = {}
    for e in ipadic:
        readings_of.setdefault(e[0], set()).add(to_hiragana(e[5]))
    surfaces = {e[0] for e in ipadic}
    words_ipadic = without_noun_particle_forms(ipadic, common, particles)
    lowest = choose_readings(words_ipadic + stem_entries(ipadic, args.data), common, base_readings(ipadic),
                             known, edict)
    prefer_phrase_readings(lowest, ipadic, particles)

    onyomi = Output(out, "onyomi.txt")
    kunyomi = Output(out, "kunyomi.txt")
    context = Output(out, "bunmyakuizon.txt")
    for kanji, (on, kun) in sorted(kanjidic.items()):
        if on:
            onyomi.add(kanji, on[0])
        if kun:
            kunyomi.add(kanji, kun[0])
        for r in on[1:] + kun[1:]:
            context.add(kanji, r)

    units = Output(out, "unit_table.txt")
    ipadic_single = single_kanji_words(ipadic)
    for key, value in unit_rows(kanjidic, ipadic_single, args.data):
        units.add(key, value)

    gobi = Output(out, "gobi.txt")
    for e in gobi_entries(ipadic):
        gobi.add(e, e)

    # The words, unsegmented: the segmenter splits each reading over its word's characters.
    # Hand-written rows win: the counters after each numeral with their sound changes (三本
    # さん_ぼん), then the preferred readings.
    hand = []
    counters = os.path.join(args.data, "numerals", "counters.tsv")
    if os.path.exists(counters):
        hand += [("numerals/counters.tsv", k, v, n) for k, v, n in read_table(counters)]
    hand += [("preferred_readings.tsv", k, v, n)
             for k, v, n in read_table(os.path.join(args.data, "preferred_readings.tsv"))]
    words = {}
    # A lone kanji known only as a name is read as the common word edict knows, or else by its
    # first on-reading (智 ち, not さとし), so that MeCab's name reading does not stand for it.
    names_only = name_only_kanji(ipadic)
    for surface, (_cost, reading) in lowest.items():
        if surface in names_only:
            own = common.get(surface) or kanjidic.get(surface, ((), ()))[0]
            if not own:
                continue
            reading = own[0]
        if dictionary_word(surface) and not particle_before_kanji(surface, particles, known):
            words[surface] = reading
    # The preferred readings of words of two characters or more, which compounds of them follow.
    preferred = {word: reading.replace("_", "") for table, word, reading, _n in hand
                 if table == "preferred_readings.tsv" and len(word) > 1}

    def own_reading(word):
        return preferred.get(word) or words.get(word) or edict.get(word)

    def spelled_by_its_words(head, reading):
        """head begins with a word of the preferred readings and the two words spell reading as the
        dictionary reads them (日本代表 にほん + だいひょう)."""
        for k in range(1, len(head)):
            first, second = preferred.get(head[:k]), own_reading(head[k:])
            if first and second and reading == first + second:
                return True
        return False

    suffixes = suffix_readings(ipadic)
    from_edict = 0
    for head, reading in edict.items():
        # Of the readings of a headword that ipadic lacks and edict counts none of common, the one
        # that MeCab's reading of it as a noun and a suffix spells (夏日 なつび, not かじつ; 満期日
        # まんきび): edict's order of such readings is only that of the kana.
        if head not in surfaces and head not in common and len(in_use.get(head, ())) > 1:
            reading = reading_as_noun_and_suffix(head, sorted(in_use[head]), lowest, suffixes) or reading
        # Of the readings of a headword that edict counts none of common, the one that reads its
        # first word as the preferred readings do (日本代表 にほんだいひょう, as 日本 にほん).
        if head not in common and len(known.get(head, ())) > 1 and not spelled_by_its_words(head, reading):
            reading = next((r for r in sorted(known[head]) if spelled_by_its_words(head, r)), reading)
        # A phrase that ipadic reads word by word stays out unless edict counts it common (実は,
        # 既に): its own reading would win over the words' (外に ほかに over 外 + に, 降って くだって
        # over 降っ + て), and where it reads as its words it only takes their place in the cut
        # (山の頂 + 上 over 山の + 頂上).
        # So does a サ変 noun with a form of する that edict reads otherwise (説明し ときあかし
        # over 説明 + し).
        # And so does a kana before a word that reads as the two (ら行 らぎょう would take the ら of
        # から行われる).
        if head not in words and head not in surfaces and not (
                head not in common and any(is_hiragana(c) for c in head)
                and phrase_reads_as_its_words_or_otherwise(head, reading, lowest, particles)) and not (
                head[:-1] in suru_nouns and head[-1] in "さしすせ"
                and reading != lowest[head[:-1]][1] + head[-1]) and not (
                head not in common and is_hiragana(head[0])
                and reading[1:] in readings_of.get(head[1:], ()) and reading[:1] == head[0]):
            words[head] = reading
            from_edict += 1
    # So does an ipadic word that edict knows in several readings (日本新記録).
    for word in words:
        if word not in common and len(known.get(word, ())) > 1 and not spelled_by_its_words(word, words[word]):
            words[word] = next((r for r in sorted(known[word]) if spelled_by_its_words(word, r)), words[word])
    # A noun of a verb's continuative form (仰向け, 吸込み) is also written without its last kana in
    # compounds and older text (仰向, 吸込口), read the same.
    renyo = {e[0] for e in ipadic if e[2] == "動詞" and e[8] == "連用形"}
    nouns = {e[0] for e in ipadic if e[2] == "名詞"}
    for word, reading in list(words.items()):
        short = word[:-1]
        if (len(word) >= 3 and is_hiragana(word[-1]) and all(is_kanji(c) for c in short) and word in renyo
                and (word in nouns or word in edict) and short not in words and short not in edict
                and short not in surfaces and reading.replace("_", "").endswith(word[-1])):
            words[short] = reading
    # UniDic's words that ipadic and edict lack, and its usual reading of words they know in several
    # readings (data/reading/unidic_readings.tsv): the latter replaces the choice above only where
    # it is one of the readings ipadic or edict give the word.
    from_unidic = usual_from_unidic = 0
    unidic_table = os.path.join(args.data, "unidic_readings.tsv")
    if os.path.exists(unidic_table):
        for word, reading, _n in read_table(unidic_table):
            if not dictionary_word(word) or not kana_reading(reading):
                continue
            if word not in words and word not in surfaces and word not in known:
                words[word] = reading
                from_unidic += 1
            elif word in words and words[word].replace("_", "") != reading and (
                    reading in readings_of.get(word, ()) or reading in known.get(word, ())):
                words[word] = reading
                usual_from_unidic += 1
    # Words that would shadow a common word and particle (the greeting 今日は over 今日 + は).
    left_out = os.path.join(args.data, "left_out_words.tsv")
    if os.path.exists(left_out):
        for word, _reason, _n in read_table(left_out):
            words.pop(word, None)
    for table, word, reading, n in hand:
        if not dictionary_word(word) or not kana_reading(reading.replace("_", "")):
            sys.exit("%s:%d: %s is not a kanji word with a kana reading" % (table, n, word))
        words[word] = separators_after_kanji_only(word, reading)
    word_lines = []
    for word in sorted(words):
        k, v = cp932(word), cp932(words[word])
        if k is None or v is None or len(k) >= MAX_FIELD_BYTES or len(v) >= MAX_FIELD_BYTES:
            continue
        word_lines.append(k + b"\t" + v + b"\n")
    words_path = os.path.join(out, "dictionary_words.txt")
    with open(words_path, "wb") as f:
        f.write(b"".join(word_lines))

    outputs = [onyomi, kunyomi, context, units, gobi]
    for o in outputs:
        o.write()
    read_time = time.monotonic() - start
    print("gen_reading_dicts: %d ipadic entries, %d kanji, %d words (%d from edict, %d from unidic, %d "
          "readings from unidic), %d endings, %d unit rows (%.1f s)"
          % (len(ipadic), len(kanjidic), len(word_lines), from_edict, from_unidic, usual_from_unidic,
             len(gobi.lines), len(units.lines), read_time))
    sys.stdout.flush()
    nanori = Output(out, "nanori.txt")
    for kanji, names in sorted(read_nanori(args.kanjidic).items()):
        for r in names:
            nanori.add(kanji, r)
    nanori.write()
    rc = subprocess.call([args.segmenter, out, words_path] + ([args.report] if args.report else []))
    if rc != 0:
        sys.exit("gen_reading_dicts: segment_readings failed (%d)" % rc)


if __name__ == "__main__":
    main()

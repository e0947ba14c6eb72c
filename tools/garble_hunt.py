#!/usr/bin/env python3
"""Hunts text that Yomikit garbles or leaves unread, on documents made of the dictionaries' own words.

Takes words of the generated main dictionary (build/PlugIn/dictionary.txt) and of edict, puts each in
contexts where the word search and the word matcher meet it (after a katakana word, after a prefix
kanji, after digits and kanji numerals, before particles, punctuation and suffix kanji, between kana
words, in mixed words like 省エネ…), writes documents of one such sentence a paragraph and runs
Yomikit on them in both modes (kana document and ruby document), with MeCab and without. Every
output is checked mechanically; a finding is one of:

  kanji kept      a kanji stands in the kana document (whether or not the run log reports it)
  unreported      the kana document keeps more kanji than the run log reports
  separator       "_" or "|?|" reaches the kana document or a ruby's reading
  text lost       the ruby document with its rubies taken off is not the input
  no ruby         a kanji of the ruby document has no ruby
  empty rt        a ruby whose reading is empty
  foreign rt      a ruby of one kanji whose reading is no reading of that kanji (nor a voiced,
                  geminate or long-vowel form of one): a neighbour's reading, or a reading twice
  empty kanji     in the run log, a kanji without a reading that does not follow a kanji of its
                  word (the silent kanji of a word read as a whole, 今日 きょう_, follow one)
  kana reading    in the run log, a kana character that carries more than its own reading

Not part of CI (the text-kept test runs a sample of the same checks). From the repository root:

  python3 tools/garble_hunt.py                      # 600 words a context, seed 1
  python3 tools/garble_hunt.py --words 2000 --seed 3 --show 5
  python3 tools/garble_hunt.py --contexts 'エネ{}' '{}の' --mecab without

Prints, for each kind of finding, its count in each run (mode, MeCab) and the first examples
(sentence, kana document or ruby, and the records of the run log).
"""

import argparse
import collections
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
EDICT = Path("/usr/share/edict/edict")
KANJIDIC = Path("/usr/share/edict/kanjidic")

# Where the words stand: {} is the word.
CONTEXTS = [
    "{}の", "{}は", "{}を", "{}が", "{}に", "{}へ", "{}で", "{}と", "{}も", "{}。", "{}、", "「{}」", "{}です",
    "エネ{}の", "ガス{}が", "データ{}を", "省エネ{}の", "再エネ{}は", "脱炭素{}を", "省{}の", "再{}が", "新{}を",
    "各{}の", "全{}は", "非{}で", "第三{}の", "３{}の", "１２{}を", "二{}の", "三十{}が", "五百{}は",
    "とても{}です", "その{}について", "{}データの", "{}性の", "{}化が", "{}的な", "{}中に", "日本{}の",
]
KANJI = re.compile(r"[\u4e00-\u9fff\u3005\u3006\u3007]")
RUBY = re.compile(r"<ruby><rb>(.*?)</rb><rt>(.*?)</rt></ruby>")
SILENT = '<span silent="1">\u3000</span>'
MAX_JOBS = 3  # the machine is shared

VOICED = dict(zip("がぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽ", "かきくけこさしすせそたちつてとはひふへほはひふへほ"))
VOWEL_OF = {}
for row, vowel in (("あかさたなはまやらわがざだばぱぁゃ", "あ"), ("いきしちにひみりぎじぢびぴぃ", "い"),
                   ("うくすつぬふむゆるぐずづぶぷぅゅ", "う"), ("えけせてねへめれげぜでべぺぇ", "え"),
                   ("おこそとのほもよろをごぞどぼぽぉょ", "お")):
    for ch in row:
        VOWEL_OF[ch] = vowel


def hiragana(text):
    return "".join(chr(ord(c) - 0x60) if "\u30a1" <= c <= "\u30f6" else c for c in text)


def read_table(path, encoding="cp932"):
    rows = []
    with open(path, encoding=encoding, errors="replace") as f:
        for line in f:
            parts = line.rstrip("\r\n").split("\t")
            if len(parts) >= 2 and parts[0] and parts[1]:
                rows.append((parts[0], parts[1]))
    return rows


def is_kanji(ch):
    return bool(KANJI.fullmatch(ch))


def kanji_like(ch):
    """A character that takes a kanji's share of a word's reading (々, ゝ of いすゞ, ヶ)."""
    return is_kanji(ch) or (len(ch) == 1 and ch in "ゝゞヽヾヶヵ〆")


def split_value(key, value):
    """(character, reading) pairs of a dictionary value: "_" ends a kanji's reading, every other
    character of the word takes one character of the reading."""
    out, e = [], 0
    for ch in key:
        if is_kanji(ch):
            end = e
            while end < len(value) and value[end] not in "_ ":
                end += 1
            out.append((ch, value[e:end]))
            e = end + 1 if end < len(value) and value[end] == "_" else end
        else:
            if e < len(value) and value[e] == "_":
                e += 1
            out.append((ch, value[e:e + 1]))
            e += 1
    return out


def kanji_readings(plugin):
    """Kanji -> the readings it takes: kanjidic's (stems and whole kun-readings), the reading
    dictionaries' single kanji, and its share of every word of the main dictionary."""
    readings = collections.defaultdict(set)
    if KANJIDIC.exists():
        with open(KANJIDIC, encoding="euc-jp", errors="replace") as f:
            for line in f:
                if line.startswith("#"):
                    continue
                fields = line.split(" ")
                for field in fields[1:]:
                    if field.startswith("T"):
                        break  # name readings follow
                    r = hiragana(field.strip("-"))
                    if r and all("\u3041" <= c <= "\u3096" or c == "." for c in r):
                        readings[fields[0]].add(r.split(".")[0])
                        readings[fields[0]].add(r.replace(".", ""))
    for name in ("onyomi.txt", "kunyomi.txt", "bunmyakuizon.txt", "unit_table.txt"):
        for key, value in read_table(plugin / name):
            if len(key) == 1:
                readings[key].add(hiragana(value).replace("_", ""))
    for key, value in read_table(plugin / "dictionary.txt"):
        pairs = split_value(key, value)
        for i, (ch, r) in enumerate(pairs):
            silent_next = i + 1 < len(pairs) and is_kanji(pairs[i + 1][0]) and not pairs[i + 1][1]
            if r and is_kanji(ch) and not silent_next:
                readings[ch].add(hiragana(r))
    return readings


def long_vowel_forms(r):
    """The reading with each ー read as う, い or the vowel before it."""
    forms = [""]
    for c in r:
        if c == "ー":
            nxt = []
            for f in forms:
                for v in {"う", "い", VOWEL_OF.get(f[-1:], "う")}:
                    nxt.append(f + v)
            forms = nxt[:16]
        else:
            forms = [f + c for f in forms]
    return forms


def plausible(kanji, rt, readings):
    known = readings.get(kanji, set())
    for r in long_vowel_forms(hiragana(rt)):
        heads = {r, VOICED.get(r[:1], r[:1]) + r[1:]}
        for h in list(heads):
            if h.endswith("っ"):
                heads.update(h[:-1] + k for k in "つくちきりい")
        if heads & known:
            return True
    return False


def edict_words():
    words = []
    if not EDICT.exists():
        return words
    with open(EDICT, encoding="euc-jp", errors="replace") as f:
        for line in f:
            head = line.split(" ", 1)[0]
            if "[" in line and KANJI.search(head) and len(head) <= 6 and encodable(head):
                words.append(head)
    return words


def encodable(text):
    try:
        text.encode("cp932")
        return True
    except UnicodeEncodeError:
        return False


def main_dictionary_words(plugin):
    return [key for key, _ in read_table(plugin / "dictionary.txt") if KANJI.search(key) and len(key) <= 8]


def write_document(path, paragraphs):
    body = "".join("<p>%s</p>\r\n" % p.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
                   for p in paragraphs)
    with open(path, "wb") as f:
        f.write(('<?xml version="1.0" encoding="Shift_JIS"?>\r\n<NolixDocument version="2.5">\r\n<body>\r\n'
                 + body + "</body>\r\n</NolixDocument>\r\n").encode("cp932"))


def paragraphs_of(text):
    return re.findall(r"<p>(.*?)</p>", text, re.S)


def log_runs(text):
    """The run log's record lists: (text of the run, [(surface, reading)])."""
    runs = []
    for block in text.split("After PostProccessing\n")[1:]:
        lines = block.split("\n")
        records = []
        for line in lines[1:]:
            m = re.match(r'sumi="(.*)"\twaka="(.*)"\tflag=', line)
            if not m:
                break
            records.append((m.group(1), m.group(2)))
        runs.append((lines[0][2:], records))
    return runs


def log_findings(records):
    """The run log's faults in one run's records."""
    found = []
    for i, (surface, reading) in enumerate(records):
        before = records[i - 1] if i > 0 else ("", " ")
        if "_" in reading or "|?|" in reading:
            found.append(("separator", surface, reading))
        if is_kanji(surface) and surface != "々" and not reading and not kanji_like(before[0]):
            found.append(("empty kanji", surface, before[0]))
        if len(surface) == 1 and ("\u3041" <= surface <= "\u30fa") and not kanji_like(surface) and len(reading) > 1:
            found.append(("kana reading", surface, reading))
    return found


def run_yomikit(yomikit, folder, paragraphs, mode, with_mecab):
    folder.mkdir(parents=True, exist_ok=True)
    doc = folder / "doc.ndm"
    write_document(doc, paragraphs)
    env = dict(os.environ, YOMIKIT_ANSWER_MECAB="no", YOMIKIT_ANSWER_UTF8="no")
    if not with_mecab:
        env.update(YOMIKIT_MECAB="", YOMIKIT_ANSWER_MECAB="yes")
    args = [str(yomikit), "-i", str(doc)] + (["-makeHiraNDM"] if mode == "kana" else [])
    run = subprocess.run(args, cwd=folder, env=env, capture_output=True)
    if run.returncode != 0:
        raise SystemExit(f"Yomikit failed with status {run.returncode} in {folder}")
    out = folder / ("doc.hira.ndm" if mode == "kana" else "doc_ruby.ndm")
    document = out.read_bytes().decode("cp932")
    log = (folder / "doc_log.txt").read_bytes().decode("cp932", errors="replace")
    return document, log, run.stderr.decode("cp932", errors="replace")


def check_run(yomikit, folder, paragraphs, mode, with_mecab, readings):
    """Findings of one run: [(kind, sentence, detail)]."""
    document, log, _ = run_yomikit(yomikit, folder, paragraphs, mode, with_mecab)
    got = paragraphs_of(document)
    findings = []
    if len(got) != len(paragraphs):
        return [("text lost", "(document)", f"{len(got)} paragraphs for {len(paragraphs)}")]
    records_of = collections.defaultdict(list)
    for text, records in log_runs(log):
        records_of[text].append(records)
    if mode == "kana":
        kept = 0
        for sentence, kana in zip(paragraphs, got):
            left = KANJI.findall(kana.replace("々", ""))
            kept += len(KANJI.findall(kana))
            if left:
                findings.append(("kanji kept", sentence, kana))
            if "_" in kana or "|?|" in kana:
                findings.append(("separator", sentence, kana))
        reported = sum(1 for line in log.split("\n") if line.startswith("かなに変換できなかった漢字: ") and " 行目 「" in line)
        if reported != kept:
            findings.append(("unreported", "(document)", f"{kept} kanji kept, {reported} reported"))
    else:
        for sentence, ruby in zip(paragraphs, got):
            plain = RUBY.sub(lambda m: m.group(1), ruby).replace(SILENT, "")
            if plain != sentence.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;"):
                findings.append(("text lost", sentence, ruby))
            outside = RUBY.sub("", ruby)
            if KANJI.search(outside.replace("々", "")):
                findings.append(("no ruby", sentence, ruby))
            for rb, rt in RUBY.findall(ruby):
                if not rt:
                    findings.append(("empty rt", sentence, ruby))
                elif "_" in rt or "|?|" in rt:
                    findings.append(("separator", sentence, ruby))
                elif len(rb) == 1 and is_kanji(rb) and rb not in "々〇" and not plausible(rb, rt, readings):
                    findings.append(("foreign rt", sentence, f"{rb}/{rt}: {ruby}"))
    seen = set()
    for sentence in paragraphs:
        for text in {t for t in records_of if t and t in sentence} - seen:
            seen.add(text)
            for records in records_of[text]:
                for kind, surface, detail in log_findings(records):
                    shown = " ".join(f"{s}/{r}" if s else "|" for s, r in records)
                    findings.append((kind, text, f"{surface} {detail}: {shown}"))
    return findings


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--plugin", default=str(ROOT / "build" / "PlugIn"))
    parser.add_argument("--words", type=int, default=600, help="words of each source put in each context")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--contexts", nargs="+", default=CONTEXTS, help="contexts, {} standing for the word")
    parser.add_argument("--modes", nargs="+", choices=("kana", "ruby"), default=("kana", "ruby"))
    parser.add_argument("--mecab", nargs="+", choices=("with", "without"), default=("with", "without"))
    parser.add_argument("--show", type=int, default=3, help="examples shown of each kind and run")
    parser.add_argument("--keep", help="folder that keeps the documents and outputs")
    parser.add_argument("--list", help="file that receives every finding, one a line")
    args = parser.parse_args()

    plugin = Path(args.plugin)
    yomikit = plugin / "Yomikit"
    if not yomikit.exists():
        sys.exit(f"{yomikit} is not built")
    rng = random.Random(args.seed)
    sources = {"dictionary": main_dictionary_words(plugin), "edict": edict_words()}
    readings = kanji_readings(plugin)
    sentences = []
    for context in args.contexts:
        for name, words in sources.items():
            for word in rng.sample(words, min(args.words, len(words))):
                sentences.append(context.format(word))
    sentences = list(dict.fromkeys(sentences))
    print(f"{len(sentences)} sentences ({', '.join(f'{len(w)} words of {n}' for n, w in sources.items())},"
          f" {len(args.contexts)} contexts)")

    work = Path(args.keep) if args.keep else Path(tempfile.mkdtemp(prefix="garble_hunt_"))
    chunk = 4000
    jobs = []
    with concurrent.futures.ThreadPoolExecutor(MAX_JOBS) as pool:
        for mode in args.modes:
            for mecab in args.mecab:
                for c in range(0, len(sentences), chunk):
                    folder = work / f"{mode}-{mecab}-{c // chunk}"
                    jobs.append(((mode, mecab), pool.submit(check_run, yomikit, folder, sentences[c:c + chunk],
                                                            mode, mecab == "with", readings)))
        results = collections.defaultdict(list)
        for key, job in jobs:
            results[key].extend(job.result())
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)

    kinds = sorted({kind for found in results.values() for kind, _, _ in found})
    print("\n%-12s" % "finding" + "".join("%16s" % f"{m}/{c} MeCab" for m, c in results))
    for kind in kinds:
        print("%-12s" % kind + "".join("%16d" % len({s for k, s, _ in found if k == kind}) for found in results.values()))
    print("(sentences with the finding; a run log finding counts the runs' texts)")
    for key, found in results.items():
        for kind in kinds:
            examples = [(s, d) for k, s, d in found if k == kind][:args.show]
            if examples:
                print(f"\n{kind}, {key[0]} mode, {key[1]} MeCab:")
                for s, d in examples:
                    print(f"  {s}\n      {d}")
    if args.list:
        with open(args.list, "w", encoding="utf-8") as f:
            for key, found in results.items():
                for kind, s, d in found:
                    f.write(f"{key[0]}\t{key[1]}\t{kind}\t{s}\t{d}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())

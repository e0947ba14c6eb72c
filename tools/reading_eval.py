#!/usr/bin/env python3
"""Measures Yomikit's reading quality on the evaluation set of data/reading_eval.

Every sentence becomes one paragraph of an NDM document (CP932, as the editor writes it); Yomikit
writes its kana document with -makeHiraNDM, and each paragraph is compared with the sentence's hand-
checked braille kana reading. Printed:

  - the share of sentences whose kana text matches exactly with blanks ignored,
  - the share that also matches in its blanks, and how many blanks were missing or extra,
  - the same share (blanks ignored) for MeCab's own pronunciation field on the same sentences,
    each morpheme's pronunciation in hiragana (katakana words, digits and symbols as written).

Usage: reading_eval.py [--yomikit PATH] [--mecab PATH] [--dicdir DIR] [--set FILE] [--diffs]
The defaults are the build's installation folder (build/PlugIn). Exit status 0 when the run was
made, 2 when Yomikit, MeCab or its Shift_JIS dictionary is missing.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def read_set(path):
    pairs = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 2:
                sys.exit(f"{path}:{number}: expected a sentence and its reading separated by a TAB")
            pairs.append((fields[0], fields[1]))
    return pairs


def xml_escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def xml_unescape(text):
    return text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", '"').replace("&amp;", "&")


def yomikit_readings(yomikit, sentences, work):
    doc = os.path.join(work, "eval.ndm")
    body = "".join(f"<p>{xml_escape(s)}</p>\r\n" for s in sentences)
    text = ('<?xml version="1.0" encoding="Shift_JIS"?>\r\n<NolixDocument version="2.5">\r\n<body>\r\n'
            + body + "</body>\r\n</NolixDocument>\r\n")
    with open(doc, "wb") as f:
        f.write(text.encode("cp932"))
    env = dict(os.environ, YOMIKIT_ANSWER_MECAB="no", YOMIKIT_ANSWER_UTF8="no")
    run = subprocess.run([yomikit, "-i", doc, "-makeHiraNDM"], cwd=work, env=env,
                         capture_output=True)
    out = os.path.join(work, "eval.hira.ndm")
    if run.returncode != 0 or not os.path.exists(out):
        sys.stderr.write(run.stderr.decode("utf-8", "replace"))
        sys.exit(f"Yomikit failed with status {run.returncode}")
    with open(out, "rb") as f:
        kana = f.read().decode("cp932", "replace")
    paragraphs = [xml_unescape(p) for p in re.findall(r"<p>(.*?)</p>", kana, re.S)]
    if len(paragraphs) != len(sentences):
        sys.exit(f"the kana document holds {len(paragraphs)} paragraphs for {len(sentences)} sentences")
    return paragraphs


def to_hiragana(text):
    return "".join(chr(ord(c) - 0x60) if "\u30a1" <= c <= "\u30f6" else c for c in text)


def is_katakana_word(text):
    return all("\u30a0" <= c <= "\u30ff" for c in text)


def mecab_readings(mecab, dicdir, sentences, work):
    src = os.path.join(work, "mecab_in.txt")
    with open(src, "wb") as f:
        f.write("".join(s + "\n" for s in sentences).encode("cp932"))
    run = subprocess.run([mecab, "-d", dicdir, src], capture_output=True)
    if run.returncode != 0:
        sys.exit("MeCab failed: " + run.stderr.decode("utf-8", "replace"))
    readings, words = [], []
    for line in run.stdout.decode("cp932", "replace").splitlines():
        if line == "EOS":
            readings.append(" ".join(words))
            words = []
            continue
        surface, _, features = line.partition("\t")
        fields = features.split(",")
        has_kana_or_kanji = any("\u3040" <= c <= "\u30ff" or "\u4e00" <= c <= "\u9fff" or c == "\u3005"
                                for c in surface)
        if is_katakana_word(surface) or not has_kana_or_kanji or len(fields) < 9 or fields[8] == "*":
            words.append(surface)
        else:
            words.append(to_hiragana(fields[8]))
    return readings


def blank_positions(text):
    """Positions (in the text without blanks) after which a blank stands."""
    positions, count = set(), 0
    for c in text:
        if c == " ":
            positions.add(count)
        else:
            count += 1
    return positions


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    plugin = os.path.join(ROOT, "build", "PlugIn")
    parser.add_argument("--yomikit", default=os.path.join(plugin, "Yomikit"))
    parser.add_argument("--mecab", default=shutil.which("mecab") or "/usr/bin/mecab")
    parser.add_argument("--dicdir", default=os.path.join(plugin, "MeCab", "dic", "ipadic"))
    parser.add_argument("--set", default=os.path.join(ROOT, "data", "reading_eval", "sentences.tsv"))
    parser.add_argument("--diffs", action="store_true", help="list every sentence that does not match")
    args = parser.parse_args()

    for path, what in ((args.yomikit, "Yomikit"), (args.mecab, "MeCab")):
        if not os.access(path, os.X_OK):
            print(f"{what} not found: {path}", file=sys.stderr)
            return 2
    if not os.path.exists(os.path.join(args.dicdir, "sys.dic")):
        print(f"MeCab's Shift_JIS dictionary not found: {args.dicdir}", file=sys.stderr)
        return 2

    pairs = read_set(args.set)
    sentences = [s for s, _ in pairs]
    with tempfile.TemporaryDirectory(prefix="reading_eval_") as work:
        ours = yomikit_readings(os.path.abspath(args.yomikit), sentences, work)
        theirs = mecab_readings(args.mecab, args.dicdir, sentences, work)

    n = len(pairs)
    exact = exact_blanks = mecab_exact = 0
    missing = extra = 0
    for (sentence, expected), got, base in zip(pairs, ours, theirs):
        ok = got.replace(" ", "") == expected.replace(" ", "")
        if ok:
            exact += 1
            want, have = blank_positions(expected), blank_positions(got)
            missing += len(want - have)
            extra += len(have - want)
            if want == have:
                exact_blanks += 1
        if base.replace(" ", "") == expected.replace(" ", ""):
            mecab_exact += 1
        if args.diffs and (not ok or blank_positions(expected) != blank_positions(got)):
            print(f"{sentence}\n  expected {expected}\n  yomikit  {got}\n  mecab    {base}")

    def share(k):
        return f"{k}/{n} = {100.0 * k / n:.1f}%"

    print(f"sentences: {n}")
    print(f"Yomikit kana document, exact (blanks ignored): {share(exact)}")
    print(f"Yomikit kana document, exact with blanks:      {share(exact_blanks)}"
          f" (in the matching sentences {missing} blanks missing, {extra} extra)")
    print(f"MeCab pronunciation field, exact (blanks ignored): {share(mecab_exact)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

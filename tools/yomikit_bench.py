#!/usr/bin/env python3
"""Times Yomikit's whole run on a large generated document against MeCab's run on the same text.

The document is made of paragraphs of the evaluation sentences (data/reading_eval/sentences.tsv),
shuffled with a fixed seed and repeated until the text reaches the size asked for, written in
Shift_JIS as the editor writes it. For each size the program reports:

  - Yomikit's whole run with -makeHiraNDM (wall-clock seconds, and the largest resident set of the
    run's processes),
  - MeCab's run over the same paragraphs, one a line, as Yomikit hands them to it,
  - Yomikit's own time (the whole run less MeCab's) and its ratio to MeCab's time (target: 1.0 or
    less), and the text's speed in kilobytes of Shift_JIS per second.

Usage: yomikit_bench.py [--sizes 0.5,1] [--yomikit PATH] [--mecab PATH] [--dicdir DIR]
Sizes are in megabytes of Shift_JIS text; the defaults use the build's installation folder. The
documents are written to a temporary folder that is removed afterwards.
"""

import argparse
import os
import random
import resource
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PLUGIN = os.path.join(ROOT, "build", "PlugIn")


def sentences():
    path = os.path.join(ROOT, "data", "reading_eval", "sentences.tsv")
    with open(path, encoding="utf-8") as f:
        return [line.split("\t", 1)[0] for line in f if line.strip() and not line.startswith("#")]


def paragraphs(size_bytes):
    pool = sentences()
    rng = random.Random(7)
    out, total = [], 0
    while total < size_bytes:
        rng.shuffle(pool)
        for i in range(0, len(pool), 3):
            text = "".join(pool[i:i + 3])
            out.append(text)
            total += len(text.encode("cp932", "replace"))
            if total >= size_bytes:
                break
    return out


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def timed(args, **kw):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, **kw)
    seconds = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return seconds, max(before.ru_maxrss, after.ru_maxrss)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--sizes", default="0.5,1")
    ap.add_argument("--yomikit", default=os.path.join(PLUGIN, "Yomikit"))
    ap.add_argument("--mecab", default=shutil.which("mecab") or "/usr/bin/mecab")
    ap.add_argument("--dicdir", default=os.path.join(PLUGIN, "MeCab", "dic", "ipadic"))
    a = ap.parse_args()
    for need in (a.yomikit, a.mecab, os.path.join(a.dicdir, "sys.dic")):
        if not os.path.exists(need):
            print("missing: " + need, file=sys.stderr)
            return 2

    print(f"{'MB':>5} {'Yomikit s':>10} {'MeCab s':>8} {'own s':>7} {'own/MeCab':>9} {'KB/s':>7} {'peak MB':>8}")
    for size in (float(s) for s in a.sizes.split(",")):
        work = tempfile.mkdtemp(prefix="yomikit_bench_")
        try:
            paras = paragraphs(int(size * 1024 * 1024))
            doc = os.path.join(work, "bench.ndm")
            body = "".join(f"<p>{escape(p)}</p>\n" for p in paras)
            with open(doc, "wb") as f:
                f.write(("<?xml version=\"1.0\" encoding=\"shift_jis\"?>\n<NolixDocument version=\"2.5\"><body>\n"
                         + body + "</body></NolixDocument>\n").encode("cp932", "replace"))
            phrases = os.path.join(work, "phrases.txt")
            with open(phrases, "wb") as f:
                f.write("".join(p + "\n" for p in paras).encode("cp932", "replace"))
            text_bytes = os.path.getsize(phrases)

            whole, peak = timed([a.yomikit, "-i", doc, "-makeHiraNDM"], cwd=work)
            mecab, _ = timed([a.mecab, "-d", a.dicdir, phrases, "-o", os.path.join(work, "mecab.txt")])
            own = max(whole - mecab, 0.0)
            print(f"{text_bytes / 1048576:5.2f} {whole:10.2f} {mecab:8.2f} {own:7.2f} {own / mecab:9.2f} "
                  f"{text_bytes / 1024 / whole:7.0f} {peak / 1024:8.1f}")
        finally:
            shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Times Yomikit against MeCab on the same text, and how Yomikit's time grows with a paragraph's size.

Three measurements, each printed as the figure it is judged by:
  1. Whole document (default 1 MB of Shift_JIS text): Yomikit's whole -makeHiraNDM run and MeCab's run
     over the same paragraphs (one a line, as Yomikit hands them to it), side by side, three repeats;
     printed as Yomikit's time / MeCab's time (wall clock and CPU), with the peak memory of the Yomikit
     run (the largest resident set of Yomikit and the MeCab it waits for, from wait4).
  2. One paragraph: the CPU time of Yomikit's whole run on a one-paragraph document beside MeCab's on
     that paragraph, printed as Yomikit CPU - MeCab CPU (the least of several runs each).
  3. Shapes: one paragraph of n, 2n and 4n bytes of each shape (kanji sentences, kana with ー, ASCII
     words, one run of ASCII letters, silent spaces, rubies) in the kana and the ruby mode, and one
     line of anchors of 20 times those sizes for -LinkNameToSpanID; printed as CPU seconds above a run on an empty paragraph and the ratios
     t(2n)/t(n) and t(4n)/t(2n): about 2 is linear, 4 is quadratic.

The document's paragraphs are the evaluation sentences (data/reading_eval/sentences.tsv), shuffled
with a fixed seed and repeated until the text reaches the size asked for, written in Shift_JIS as the
editor writes it. Runs one process at a time; run it under `nice` on a shared machine.

Usage: yomikit_bench.py [--size MB] [--repeats N] [--shape-bytes N] [--only whole,paragraph,shapes]
                        [--quick] [--yomikit PATH] [--mecab PATH] [--dicdir DIR]
--quick is a smoke run: 0.05 MB, one repeat, shapes of 1 KB.
"""

import argparse
import os
import random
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
    """Paragraphs of three evaluation sentences each, until the text holds size_bytes of Shift_JIS."""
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


def write_document(path, paras, markup=False):
    """An NDM document in Shift_JIS with one <p> per paragraph; markup paragraphs are not escaped."""
    body = "".join(f"<p>{p if markup else escape(p)}</p>\r\n" for p in paras)
    with open(path, "wb") as f:
        f.write(("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<NolixDocument version=\"2.5\">\r\n<body>\r\n"
                 + body + "</body>\r\n</NolixDocument>\r\n").encode("cp932", "replace"))


def run(args, cwd):
    """Runs a program to its end: (wall seconds, CPU seconds, peak resident kilobytes), from wait4."""
    env = dict(os.environ, YOMIKIT_ANSWER_MECAB="no", YOMIKIT_ANSWER_UTF8="no")
    start = time.monotonic()
    proc = subprocess.Popen(args, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.monotonic() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        raise SystemExit(f"{args[0]} failed with status {proc.returncode}")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def yomikit(a, work, name, paras, options, markup=False):
    folder = os.path.join(work, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    doc = os.path.join(folder, "doc.ndm")
    write_document(doc, paras, markup)
    return run([a.yomikit, "-i", doc] + options, folder)


def mecab(a, work, paras):
    phrases = os.path.join(work, "phrases.txt")
    with open(phrases, "wb") as f:
        f.write("".join(p + "\n" for p in paras).encode("cp932", "replace"))
    return run([a.mecab, "-d", a.dicdir, phrases, "-o", os.path.join(work, "mecab.txt")], work)


def median(values):
    return sorted(values)[len(values) // 2]


def whole_document(a, work):
    paras = paragraphs(int(a.size * 1024 * 1024))
    size = sum(len(p.encode("cp932", "replace")) for p in paras) / 1048576
    print(f"Whole document: {size:.2f} MB in {len(paras)} paragraphs, -makeHiraNDM, {a.repeats} repeat(s)")
    print(f"  {'run':>3} {'Yomikit s':>9} {'MeCab s':>8} {'wall ratio':>10} {'Yomikit CPU':>11} {'MeCab CPU':>9} "
          f"{'CPU ratio':>9} {'peak MB':>8} {'MeCab MB':>8}")
    walls, cpus, peaks = [], [], []
    for i in range(a.repeats):
        yw, yc, yr = yomikit(a, work, "whole", paras, ["-makeHiraNDM"])
        mw, mc, mr = mecab(a, work, paras)
        walls.append(yw / mw)
        cpus.append(yc / mc)
        peaks.append(yr)
        print(f"  {i + 1:3d} {yw:9.2f} {mw:8.2f} {yw / mw:10.2f} {yc:11.2f} {mc:9.2f} {yc / mc:9.2f} "
              f"{yr / 1024:8.1f} {mr / 1024:8.1f}")
    print(f"  Yomikit / MeCab (median): wall {median(walls):.2f}, CPU {median(cpus):.2f}; "
          f"peak memory {max(peaks) / 1024:.1f} MB")


def one_paragraph(a, work):
    para = paragraphs(1)[:1]
    runs = max(3, a.repeats)
    ycpu = min(yomikit(a, work, "paragraph", para, ["-makeHiraNDM"])[1] for _ in range(runs))
    mcpu = min(mecab(a, work, para)[1] for _ in range(runs))
    print(f"One paragraph ({len(para[0].encode('cp932'))} bytes), least of {runs} runs: Yomikit CPU {ycpu:.3f} s, "
          f"MeCab CPU {mcpu:.3f} s, Yomikit CPU - MeCab CPU {ycpu - mcpu:.3f} s")


def repeated(unit, size):
    """The unit repeated to at least size bytes of Shift_JIS."""
    n = len(unit.encode("cp932"))
    return unit * max(1, -(-size // n))


def paragraph_shapes():
    """(name, builder of a paragraph of about n bytes in markup)."""
    pool = sentences()

    def kanji(n):
        out, total, i = [], 0, 0
        while total < n:
            out.append(pool[i % len(pool)])
            total += len(out[-1].encode("cp932", "replace"))
            i += 1
        return escape("".join(out))

    return [
        ("kanji", kanji),
        ("kana with ー", lambda n: repeated("コーヒーとケーキをたべてスーパーでセーターをかった。", n)),
        ("ASCII words", lambda n: repeated("Unix workstation and the terminal server ", n)),
        ("ASCII run", lambda n: repeated("abcdefghijklmnopqrstuvwxyz", n)),
        ("silent spaces", lambda n: repeated("雨が<span silent=\"1\">　</span>降って<span silent=\"1\"> </span>きた。", n)),
        ("rubies", lambda n: repeated("<ruby><rb>因数分解</rb><rt>いんすうぶんかい</rt></ruby>と<ruby><rb>旭川</rb>"
                                      "<rt>あさひかわ</rt></ruby>の話。", n)),
    ]


def anchors_line(n):
    parts, i, total = [], 0, 0
    while total < n:
        part = f'<a name="n{i}"><span id="s{i}">w</span></a><a href="#n{i // 2}">l</a> '
        parts.append(part)
        total += len(part)
        i += 1
    return "<p>" + "".join(parts) + "</p>\r\n"


def anchors_run(a, work, line):
    folder = os.path.join(work, "anchors")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    with open(os.path.join(folder, "a.xhtml"), "w", encoding="ascii") as f:
        f.write(line)
    return run([a.yomikit, "-LinkNameToSpanID", folder], work)[1]


def shapes(a, work):
    n = a.shape_bytes
    print(f"Shapes: one paragraph of n, 2n, 4n bytes (n = {n}); CPU seconds above an empty paragraph")
    print(f"  {'shape':<14} {'mode':<5} {'t(n)':>7} {'t(2n)':>7} {'t(4n)':>7} {'2n/n':>5} {'4n/2n':>5}")

    def line(name, mode, times):
        r1 = times[1] / times[0] if times[0] > 0.005 else float("nan")
        r2 = times[2] / times[1] if times[1] > 0.005 else float("nan")
        print(f"  {name:<14} {mode:<5} {times[0]:7.2f} {times[1]:7.2f} {times[2]:7.2f} {r1:5.2f} {r2:5.2f}")

    for mode, options in (("kana", ["-makeHiraNDM"]), ("ruby", [])):
        base = min(yomikit(a, work, "shape", [""], options, markup=True)[1] for _ in range(3))
        for name, build in paragraph_shapes():
            times = [max(yomikit(a, work, "shape", [build(k * n)], options, markup=True)[1] - base, 0.0)
                     for k in (1, 2, 4)]
            line(name, mode, times)
    base = anchors_run(a, work, "<p></p>\r\n")
    # An anchor costs far less than a character of text: its line is 20 times longer.
    line("anchors x20", "link", [max(anchors_run(a, work, anchors_line(20 * k * n)) - base, 0.0) for k in (1, 2, 4)])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--size", type=float, default=1.0, help="megabytes of the whole document")
    ap.add_argument("--repeats", type=int, default=3)
    ap.add_argument("--shape-bytes", type=int, default=20000, help="n of the shapes")
    ap.add_argument("--only", default="whole,paragraph,shapes")
    ap.add_argument("--quick", action="store_true", help="a smoke run: small sizes, one repeat")
    ap.add_argument("--yomikit", default=os.path.join(PLUGIN, "Yomikit"))
    ap.add_argument("--mecab", default=shutil.which("mecab") or "/usr/bin/mecab")
    ap.add_argument("--dicdir", default=os.path.join(PLUGIN, "MeCab", "dic", "ipadic"))
    a = ap.parse_args()
    if a.quick:
        a.size, a.repeats, a.shape_bytes = 0.05, 1, 1000
    for need in (a.yomikit, a.mecab, os.path.join(a.dicdir, "sys.dic")):
        if not os.path.exists(need):
            print("missing: " + need, file=sys.stderr)
            return 2
    a.yomikit = os.path.abspath(a.yomikit)
    parts = {"whole": whole_document, "paragraph": one_paragraph, "shapes": shapes}
    work = tempfile.mkdtemp(prefix="yomikit_bench_")
    try:
        for part in a.only.split(","):
            if part not in parts:
                print("unknown part: " + part, file=sys.stderr)
                return 2
            parts[part](a, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Mutation fuzzing of the document programs: NDMtoBraille, NDMX, boxswap and Yomikit.

Takes the shipped example documents (examples/**/*.ndm, and the NDMX form of each, made by NDMX
from the unmutated example) and documents of the reading evaluation sentences
(data/reading_eval/*.tsv), mutates them (spans cut, repeated or truncated, markup snippets
inserted, styles changed, tags swapped), runs each program on each mutated document and reports:

  crash      the program was killed by a signal or ended with an unexpected status
  sanitizer  AddressSanitizer / UndefinedBehaviorSanitizer / LeakSanitizer wrote a report
  timeout    the run took longer than --timeout seconds (hostile input should take linear time)
  changed    the input document is not the same after the run
  lost       the run reported success, but output is missing, not well-formed, or text of the
             input is not in it (and the converter's message log names nothing as left out); for
             Yomikit's ruby document: its text with the readings (<rt>) and the silent separators
             taken off is not the input's
  blanks     Yomikit's ruby document holds its text, but a blank between two characters went or
             came (white space holding a line break is layout and is not judged)

Yomikit runs in both modes, the ruby document and the kana document (-makeHiraNDM), with MeCab;
a MeCab that fails makes the run fail (the question is answered no), UTF-8 documents are converted.

Not part of CI. Run it against the sanitizer build, from the repository root:

  bash tools/setup.sh --sanitize            # builds build-sanitize/PlugIn
  python3 tools/fuzz_documents.py           # 300 documents, seed 1, all programs
  python3 tools/fuzz_documents.py --count 2000 --seed 7 --keep /tmp/fuzz-findings
  python3 tools/fuzz_documents.py --programs Yomikit --count 3000 --jobs 3

Each finding is printed with the program, the kind and the mutated document's file; with --keep the
documents of the findings are copied into that folder so that they can be run again by hand.
"""

import argparse
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

SNIPPETS = [
    "<!-- note -->", "<?pi x?>", "<![CDATA[あい]]>", "<u>した</u>", "あいう", "<p>", "</p>", "<p>なか</p>",
    "<box><mblock>", "</mblock></box>", "<mblock>", "</mblock>", "<br/>", "<char>Space</char>", "<char/>",
    " " * 3000, "\u3000" * 3000, "\n    ", "&amp;", "&#x3042;", "\u2212", "\uff5e", "ABC", "1,000", "。」",
    "<b><i>x</i></b>", "<i></i>", "<box style=\"eqno\">(1)</box>", "<box style=\"文中数式番号\">2</box>",
    "<mblock><munit>frac<mlink type=\"upper\"><munit>1</munit></mlink>"
    "<mlink type=\"under\"><munit>2</munit></mlink></munit></mblock>",
    "<munit>x</munit>", "<munit></munit>", "<munit>Tab</munit>", "<mlink type=\"rsup\"><munit>2</munit></mlink>",
    "<marray type=\"parenthesis\"><melem><munit>1</munit><munit>Tab</munit><munit>2</munit></melem></marray>",
    "<marray type=\"curly\" rightpar=\"empty\"><melem><munit>a</munit></melem></marray>",
    "</body><body><p>に</p>", "<section><contents><p>か</p></contents></section>",
]
STYLES = ["大見出し", "中見出し", "小見出し", "begin.大見出し", "end.大見出し", "ページ番号", "表", "begin.表",
          "end.表", "キャプション付きの図", "Header1", "Header7", "DocTitle", "Text", "見出し", ""]
TAG = re.compile(rb"<[^<>]{1,80}>")


def encode_like(text, data):
    """The snippet in the document's own encoding, so that a Shift_JIS document stays Shift_JIS."""
    return text.encode("cp932" if declared_encoding(data) == "cp932" else "utf-8", errors="xmlcharrefreplace")


def declared_encoding(data):
    m = re.match(rb"<\?xml[^>]*encoding=[\"']([^\"']+)", data)
    name = m.group(1).decode("ascii", "replace").lower() if m else "utf-8"
    return "cp932" if name in ("shift_jis", "shift-jis", "sjis", "windows-31j", "cp932", "x-sjis") else "utf-8"


def mutate(data, rng):
    data = bytearray(data)
    for _ in range(rng.randint(1, 3)):
        kind = rng.randrange(7)
        n = len(data)
        a = rng.randrange(n + 1)
        b = min(n, a + rng.randint(1, 200))
        if kind == 0 and n:
            del data[a:b]
        elif kind == 1 and n:
            data[a:a] = data[a:b] * rng.randint(2, 200)
        elif kind == 2:
            data[a:a] = encode_like(rng.choice(SNIPPETS), bytes(data))
        elif kind == 3:
            tags = list(TAG.finditer(data))
            if tags:
                t = rng.choice(tags)
                data[t.end():t.end()] = encode_like(rng.choice(SNIPPETS), bytes(data))
        elif kind == 4:
            styles = list(re.finditer(rb'style="[^"]*"', data))
            if styles:
                s = rng.choice(styles)
                data[s.start():s.end()] = encode_like('style="%s"' % rng.choice(STYLES), bytes(data))
        elif kind == 5:
            tags = list(TAG.finditer(data))
            if len(tags) >= 2:
                x, y = sorted(rng.sample(tags, 2), key=lambda m: m.start())
                if x.end() <= y.start():
                    data[x.start():y.end()] = y.group() + data[x.end():y.start()] + x.group()
        elif kind == 6 and n:
            del data[rng.randrange(n):]
    return bytes(data)


XML_DECLARATION = re.compile(r"<\?xml\s+version=([\"'])[0-9.]+\1(\s+encoding=([\"'])[A-Za-z][A-Za-z0-9._-]*\3)?"
                             r"(\s+standalone=([\"'])(yes|no)\5)?\s*\?>")


def parse(data):
    """The document as a tree, or None when it is not well-formed (a broken XML declaration
    included: the parser is handed the document without it)."""
    try:
        text = data.decode(declared_encoding(data))
        if text.startswith("<?xml"):
            declaration = XML_DECLARATION.match(text)
            if declaration is None:
                return None
            text = text[declaration.end():]
        return ET.fromstring(text)
    except (ValueError, ET.ParseError):
        return None


# Characters that the conversion of a UTF-8 document into CP932 writes as another character of the
# same look, one way, beyond those that Python's own codec maps so; a character outside CP932
# becomes "?".
CP932_ONE_WAY = {"\u2212": "\uff0d", "\u301c": "\uff5e", "\u2016": "\u2225", "\u00a2": "\uffe0",
                 "\u00a3": "\uffe1", "\u00ac": "\uffe2", "\u2014": "\u2015"}


def as_cp932(text):
    """The text as it reads once written in CP932."""
    out = []
    for ch in text:
        try:
            out.append(ch.encode("cp932").decode("cp932"))
        except UnicodeEncodeError:
            out.append(CP932_ONE_WAY.get(ch, "?"))
    return "".join(out)


def kana_count(text):
    return sum(1 for ch in text if "\u3041" <= ch <= "\u30ff")


def paragraph_kana(tree):
    """Kana that stand directly in the body's paragraphs (page numbers aside): the walk converts
    every one of them in order."""
    total = 0
    for body in tree.iter("body"):
        for p in body.iter("p"):
            if p.get("style") == "ページ番号":
                continue
            total += kana_count(p.text or "") + sum(kana_count(c.tail or "") for c in p)
    return total


def body_kana(tree):
    return sum(kana_count("".join(body.itertext())) for body in tree.iter("body"))


PROGRAMS = ("NDMtoBraille", "NDMX", "boxswap", "Yomikit")
MAX_JOBS = 3  # the machine is shared


def base_text(tree):
    """The text of the document as a reader of its base text sees it: the readings of rubies
    (<rt>, <rp>) and the silent separators (<span silent="1">) left out, every other text kept."""
    parts = []

    def walk(e):
        silent = e.tag in ("rt", "rp") or (e.tag == "span" and e.get("silent") == "1")
        if not silent:
            parts.append(e.text or "")
            for c in e:
                walk(c)
                parts.append(c.tail or "")
    walk(tree)
    return "".join(parts)


def split_blanks(text):
    """The characters of the text other than ASCII white space, and before each of them what
    stands between it and the one before: "" nothing, " " blanks, "layout" white space holding a
    line break (indentation, lines joined or broken)."""
    chars, gaps = [], []
    for m in re.finditer(r"([ \t\r\n]*)([^ \t\r\n])", text):
        space = m.group(1)
        chars.append(m.group(2))
        gaps.append("layout" if ("\n" in space or "\r" in space) else (" " if space else ""))
    return "".join(chars), gaps


def text_lost(wanted, got):
    """What the output's base text lost or gained against the input's, or None: every character
    other than white space must stand in order, and a blank between two characters must stay a
    blank (white space holding a line break is layout and may go or come)."""
    wanted_chars, wanted_gaps = split_blanks(wanted)
    got_chars, got_gaps = split_blanks(got)
    if wanted_chars != got_chars:
        return ("lost", "ruby: base text differs " + first_difference(wanted_chars, got_chars))
    for i, (w, g) in enumerate(zip(wanted_gaps, got_gaps)):
        if "layout" not in (w, g) and w != g:
            where = wanted_chars[max(0, i - 10):i + 10]
            return ("blanks", "ruby: a blank %s before character %d: %r" % ("lost" if w else "added", i, where))
    return None


def first_difference(a, b):
    i = 0
    while i < min(len(a), len(b)) and a[i] == b[i]:
        i += 1
    return "at %d: input %r, output %r" % (i, a[max(0, i - 10):i + 20], b[max(0, i - 10):i + 20])


class Runner:
    def __init__(self, plugin, timeout):
        self.plugin = plugin
        self.timeout = timeout

    def run(self, program, args, cwd):
        env = dict(os.environ, ASAN_OPTIONS="detect_leaks=1:abort_on_error=0",
                   UBSAN_OPTIONS="print_stacktrace=1", YOMIKIT_ANSWER_MECAB="no", YOMIKIT_ANSWER_UTF8="yes")
        try:
            r = subprocess.run([str(self.plugin / program)] + args, cwd=cwd, env=env, capture_output=True,
                               timeout=self.timeout)
        except subprocess.TimeoutExpired:
            return None, ""
        return r.returncode, (r.stdout + r.stderr).decode("utf-8", "replace")


SANITIZER = re.compile(r"ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: UndefinedBehaviorSanitizer")


def check_yomikit(runner, doc, work):
    """Runs Yomikit in both modes on a copy of the document; returns a list of (kind, detail)."""
    findings = []
    cwd = work / "cwd"
    shutil.rmtree(cwd, ignore_errors=True)
    cwd.mkdir()
    data = doc.read_bytes()
    copy = cwd / ("doc" + doc.suffix)
    copy.write_bytes(data)
    tree = parse(data)
    for mode, option, out in (("ruby", [], cwd / ("doc_ruby" + doc.suffix)),
                              ("kana", ["-makeHiraNDM"], cwd / ("doc.hira" + doc.suffix))):
        status, text = runner.run("Yomikit", ["-i", str(copy)] + option, cwd)
        if status is None:
            findings.append(("timeout", "%s: over %ss" % (mode, runner.timeout)))
            continue
        if SANITIZER.search(text):
            findings.append(("sanitizer", "%s: %s" % (mode, SANITIZER.search(text).group(0))))
        if status not in (0, 255):
            findings.append(("crash", "%s: status %d" % (mode, status)))
        # Refusals of documents that Python's parser reads are counted apart.
        findings.append(("status", "%s %d%s" % (mode, status, " well-formed" if status and tree is not None else "")))
        if copy.read_bytes() != data:
            findings.append(("changed", "%s: the input was changed" % mode))
            copy.write_bytes(data)
        if status != 0:
            continue
        if not out.is_file():
            findings.append(("lost", "%s: success without output" % mode))
            continue
        if tree is None:
            continue  # the input itself is not well-formed XML for Python: the output is not judged
        out_tree = parse(out.read_bytes())
        if out_tree is None:
            findings.append(("lost", "%s: output is not well-formed" % mode))
            continue
        if mode == "ruby":
            wanted, got = base_text(tree), base_text(out_tree)
            if declared_encoding(data) == "utf-8" and declared_encoding(out.read_bytes()) == "cp932":
                wanted = as_cp932(wanted)  # a UTF-8 document is converted into CP932
            lost = text_lost(wanted, got)
            if lost:
                findings.append(lost)
    return findings


def check(runner, program, doc, work):
    """Runs one program on one document; returns a list of (kind, detail)."""
    if program == "Yomikit":
        return check_yomikit(runner, doc, work)
    findings = []
    cwd = work / "cwd"
    shutil.rmtree(cwd, ignore_errors=True)
    cwd.mkdir()
    ndmx_input = doc.suffix == ".ndmx"
    if program == "NDMtoBraille":
        out = cwd / "out.tvx"
        status, text = runner.run(program, [str(doc), str(out), "-b"], cwd)
        ok_statuses = {0, 1}
    elif program == "NDMX":
        out = cwd / ("out.ndm" if ndmx_input else "out.ndmx")
        status, text = runner.run(program, ["-i", str(doc), "-o", str(out), "-v"], cwd)
        ok_statuses = {0, 1, 2, 3, 4, 5}
    else:
        out = cwd / "out.ndm"
        status, text = runner.run(program, [str(doc), str(out)], cwd)
        ok_statuses = {0, 1}
    if status is None:
        return [("timeout", "over %ss" % runner.timeout)]
    if SANITIZER.search(text):
        findings.append(("sanitizer", SANITIZER.search(text).group(0)))
    if status < 0 or status not in ok_statuses:
        findings.append(("crash", "status %d" % status))
    if status != 0:
        return findings
    if not out.is_file():
        return findings + [("lost", "success without output")]
    data, result = doc.read_bytes(), out.read_bytes()
    if program == "boxswap":
        if len(result) != len(data):
            findings.append(("lost", "output %d bytes, input %d" % (len(result), len(data))))
        return findings
    # Python's parser is stricter about names than the programs' own (XML 1.0 fifth edition):
    # an input it cannot read is not judged.
    tree = parse(data)
    if tree is None:
        return findings
    out_tree = parse(result)
    if out_tree is None:
        return findings + [("lost", "output is not well-formed")]
    if program == "NDMX":
        if body_kana(out_tree) < body_kana(tree):
            findings.append(("lost", "kana in body: %d of %d" % (body_kana(out_tree), body_kana(tree))))
        return findings
    log = cwd / "out.log"
    left_out = log.is_file() and "変換しなかった記述".encode("cp932") in log.read_bytes()
    printed = kana_count("".join(out_tree.itertext()))
    wanted = paragraph_kana(tree)
    if printed < wanted and not left_out:
        findings.append(("lost", "kana in braille: %d of %d" % (printed, wanted)))
    return findings


def evaluation_seeds(per_document=20):
    """Documents of the reading evaluation sentences, as the editor writes them (CP932)."""
    sentences = []
    for path in sorted((ROOT / "data" / "reading_eval").glob("*.tsv")):
        with open(path, encoding="utf-8") as f:
            for line in f:
                if line.strip() and not line.startswith("#"):
                    sentences.append(line.split("\t")[0])
    seeds = []
    for k in range(0, len(sentences), per_document):
        body = "".join("<p>%s</p>\r\n" % s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
                       for s in sentences[k:k + per_document])
        text = ('<?xml version="1.0" encoding="Shift_JIS"?>\r\n<NolixDocument version="2.5">\r\n<body>\r\n'
                + body + "</body>\r\n</NolixDocument>\r\n")
        seeds.append((".ndm", text.encode("cp932")))
    return seeds


def run_document(runner, programs, n, suffix, data, work):
    """Runs the chosen programs on one mutated document in a folder of its own; returns the
    programs run and the findings as (program, kind, detail)."""
    folder = work / ("job%05d" % n)
    folder.mkdir()
    doc = folder / ("doc%05d%s" % (n, suffix))
    doc.write_bytes(data)
    wanted = ["NDMX", "Yomikit"] if suffix == ".ndmx" else list(PROGRAMS)
    ran, findings, outcomes = [], [], []
    for program in (p for p in wanted if p in programs):
        ran.append(program)
        for kind, detail in check(runner, program, doc, folder):
            if kind == "status":
                outcomes.append("%s %s" % (program, detail))
            else:
                findings.append((program, kind, detail))
    return doc, ran, findings, outcomes


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", default=str(ROOT / "build-sanitize"), help="build folder (default build-sanitize)")
    ap.add_argument("--count", type=int, default=300, help="mutated documents (default 300)")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--timeout", type=float, default=30.0, help="seconds per run (default 30)")
    ap.add_argument("--keep", help="folder to copy the documents of findings into")
    ap.add_argument("--programs", default=",".join(PROGRAMS),
                    help="comma-separated programs to drive (default: %s)" % ",".join(PROGRAMS))
    ap.add_argument("--jobs", type=int, default=1, help="documents run at the same time (1 to %d)" % MAX_JOBS)
    args = ap.parse_args()

    programs = [p for p in args.programs.split(",") if p]
    unknown = [p for p in programs if p not in PROGRAMS]
    if unknown or not programs:
        sys.exit("unknown program %s: choose among %s" % (",".join(unknown), ",".join(PROGRAMS)))
    if not 1 <= args.jobs <= MAX_JOBS:
        sys.exit("--jobs must be between 1 and %d" % MAX_JOBS)
    plugin = Path(args.build).resolve() / "PlugIn"
    # NDMX also makes the NDMX seeds.
    for program in set(programs) | {"NDMX"}:
        if not (plugin / program).is_file():
            sys.exit("%s not found in %s: build it first (bash tools/setup.sh --sanitize)" % (program, plugin))
    runner = Runner(plugin, args.timeout)
    rng = random.Random(args.seed)
    findings = 0
    runs = {p: 0 for p in programs}
    outcomes = {}  # Yomikit's exit statuses by mode
    with tempfile.TemporaryDirectory(prefix="fuzz_documents_") as tmp:
        work = Path(tmp)
        seeds = []
        for example in sorted(ROOT.glob("examples/**/*.ndm")):
            seeds.append((example.suffix, example.read_bytes()))
            ndmx = work / "seed.ndmx"
            runner.run("NDMX", ["-i", str(example), "-o", str(ndmx), "-v"], work)
            if ndmx.is_file():
                seeds.append((".ndmx", ndmx.read_bytes()))
                ndmx.unlink()
        if not seeds:
            sys.exit("no example documents found under examples/")
        seeds += evaluation_seeds()

        def mutants():
            for n in range(args.count):
                suffix, seed = rng.choice(seeds)
                yield n, suffix, mutate(seed, rng)

        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            pending = set()
            for n, suffix, data in mutants():
                pending.add(pool.submit(run_document, runner, programs, n, suffix, data, work))
                if len(pending) < 4 * args.jobs:
                    continue
                done, pending = concurrent.futures.wait(pending, return_when=concurrent.futures.FIRST_COMPLETED)
                findings += report(done, runs, outcomes, args.keep)
            findings += report(pending, runs, outcomes, args.keep)
    print("%d documents, runs: %s, %d findings" % (args.count, ", ".join("%s %d" % kv for kv in runs.items()), findings))
    if outcomes:
        print("exit statuses: " + ", ".join("%s: %d" % kv for kv in sorted(outcomes.items())))
    return 1 if findings else 0


def report(futures, runs, outcomes, keep):
    """Prints the findings of finished documents and removes their folders; returns their number."""
    count = 0
    for future in futures:
        doc, ran, found, ended = future.result()
        for program in ran:
            runs[program] += 1
        for outcome in ended:
            outcomes[outcome] = outcomes.get(outcome, 0) + 1
        for program, kind, detail in found:
            count += 1
            print("%-12s %-9s %s  (%s)" % (program, kind, doc.name, detail), flush=True)
            if keep:
                os.makedirs(keep, exist_ok=True)
                shutil.copy(doc, keep)
        shutil.rmtree(doc.parent, ignore_errors=True)
    return count


if __name__ == "__main__":
    sys.exit(main())

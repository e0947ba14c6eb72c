#!/usr/bin/env python3
"""Runs two Yomikit builds on the same documents and compares what they write, byte for byte.

A change that must not alter Yomikit's output (speed, structure) is checked with it: the build before
the change and the build after it each run, in the kana mode (-makeHiraNDM) with MeCab and without it
(the user went on without MeCab), in the ruby mode and in the word-segmentation mode, on
  - the evaluation set: every sentence of data/reading_eval/*.tsv and data/reading_eval/heldout/*.tsv,
    one paragraph each, as one document,
  - the reading examples: examples/reading/*.ndm,
  - the paragraph shapes of yomikit_bench.py (kanji, kana with ー, ASCII words and runs, silent spaces,
    rubies), a few kilobytes each, as one document,
  - a generated document of the size asked for (the generator of yomikit_bench.py).
Every file a run leaves beside its input (the kana or ruby document, the run log, the correction
dictionary) and the run's exit status are compared; the first difference of each file that differs is
printed. Exit status 0 when everything is the same, 1 on a difference, 2 on bad arguments.

Usage: compare_outputs.py --before PLUGIN_DIR --after PLUGIN_DIR [--size MB] [--keep DIR]
A PlugIn folder holds Yomikit with its dictionaries and MeCab's dictionary (e.g. build/PlugIn, or a
copy of it taken before the change). --size 0 leaves out the generated document (default 1).
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import yomikit_bench  # noqa: E402  (the document generator)

# (name, options, environment): MeCab is left out by naming no MeCab program and answering the question.
MODES = (("kana", ["-makeHiraNDM"], {}),
         ("kana without MeCab", ["-makeHiraNDM"], {"YOMIKIT_MECAB": "", "YOMIKIT_ANSWER_MECAB": "yes"}),
         ("ruby", [], {}),
         ("words", ["-wordSegmentation"], {}))


def evaluation_paragraphs():
    paras = []
    files = sorted(glob.glob(os.path.join(ROOT, "data", "reading_eval", "*.tsv")))
    files += sorted(glob.glob(os.path.join(ROOT, "data", "reading_eval", "heldout", "*.tsv")))
    for path in files:
        with open(path, encoding="utf-8") as f:
            paras += [line.split("\t", 1)[0] for line in f if line.strip() and not line.startswith("#")]
    return paras


def inputs(work, size_mb):
    """(name, path) of every input document, written into work/inputs."""
    folder = os.path.join(work, "inputs")
    os.makedirs(folder)
    docs = []
    path = os.path.join(folder, "evaluation.ndm")
    yomikit_bench.write_document(path, evaluation_paragraphs())
    docs.append(("evaluation", path))
    path = os.path.join(folder, "shapes.ndm")
    yomikit_bench.write_document(path, [build(4000) for _, build in yomikit_bench.paragraph_shapes()], markup=True)
    docs.append(("shapes", path))
    for example in sorted(glob.glob(os.path.join(ROOT, "examples", "reading", "*.ndm"))):
        if not example.endswith(".hira.ndm"):
            docs.append((os.path.splitext(os.path.basename(example))[0], example))
    if size_mb > 0:
        path = os.path.join(folder, "generated.ndm")
        yomikit_bench.write_document(path, yomikit_bench.paragraphs(int(size_mb * 1024 * 1024)))
        docs.append(("generated", path))
    return docs


def run(plugin, input_path, options, extra_env, folder):
    """Runs Yomikit on a copy of the input in a fresh folder: the exit status and {file name: bytes}."""
    os.makedirs(folder)
    copy = os.path.join(folder, os.path.basename(input_path))
    shutil.copyfile(input_path, copy)
    env = dict(os.environ, YOMIKIT_ANSWER_MECAB="no", YOMIKIT_ANSWER_UTF8="no")
    env.update(extra_env)
    status = subprocess.run([os.path.join(plugin, "Yomikit"), "-i", copy] + options, cwd=folder, env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    files = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            files[name] = f.read()
    return status, files


def first_difference(a, b):
    """A short description of where two byte strings first differ."""
    i = next((k for k in range(min(len(a), len(b))) if a[k] != b[k]), min(len(a), len(b)))
    line = a.count(b"\n", 0, i) + 1
    start = a.rfind(b"\n", 0, i) + 1

    def show(data):
        end = data.find(b"\n", i)
        text = data[start:end if end >= 0 else len(data)][:400]
        return text.decode("cp932", "replace")

    return (f"first difference at byte {i} (line {line}); sizes {len(a)} and {len(b)}\n"
            f"      before: {show(a)}\n      after:  {show(b)}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--before", required=True, help="PlugIn folder of the build before the change")
    ap.add_argument("--after", required=True, help="PlugIn folder of the build after the change")
    ap.add_argument("--size", type=float, default=1.0, help="megabytes of the generated document (0: none)")
    ap.add_argument("--keep", help="folder to keep the inputs and outputs in (default: a temporary one)")
    a = ap.parse_args()
    a.before, a.after = os.path.abspath(a.before), os.path.abspath(a.after)
    for plugin in (a.before, a.after):
        if not os.path.exists(os.path.join(plugin, "Yomikit")):
            print("no Yomikit in " + plugin, file=sys.stderr)
            return 2

    work = a.keep or tempfile.mkdtemp(prefix="compare_outputs_")
    if a.keep:
        if os.path.exists(work) and os.listdir(work):
            print("not empty: " + work, file=sys.stderr)
            return 2
        os.makedirs(work, exist_ok=True)
    differences = 0
    try:
        for name, path in inputs(work, a.size):
            for mode, options, extra_env in MODES:
                before = run(a.before, path, options, extra_env, os.path.join(work, "before", mode, name))
                after = run(a.after, path, options, extra_env, os.path.join(work, "after", mode, name))
                same = True
                if before[0] != after[0]:
                    print(f"{name} {mode}: exit status {before[0]} before, {after[0]} after")
                    same = False
                for file in sorted(set(before[1]) | set(after[1])):
                    if file not in before[1] or file not in after[1]:
                        print(f"{name} {mode}: {file} written only {'after' if file in after[1] else 'before'}")
                        same = False
                    elif before[1][file] != after[1][file]:
                        print(f"{name} {mode}: {file} differs, {first_difference(before[1][file], after[1][file])}")
                        same = False
                if same:
                    print(f"{name} {mode}: same ({', '.join(sorted(after[1]))})")
                else:
                    differences += 1
    finally:
        if not a.keep:
            shutil.rmtree(work, ignore_errors=True)
    print("all outputs the same" if differences == 0 else f"{differences} run(s) differ")
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())

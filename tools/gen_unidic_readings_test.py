#!/usr/bin/env python3
"""Tests of the UniDic reading table's derivation on a small lexicon written here, beside small
ipadic, edict and kanjidic sources.

Usage: gen_unidic_readings_test.py
"""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(HERE, "gen_unidic_readings.py")


def lexicon_line(surface, cost, pos, goshu, kana, lemma=None):
    """A line of UniDic's lexicon: surface, context ids, cost, then the features, kana the 21st."""
    pos1, pos2, pos3 = (pos.split(",") + ["*", "*"])[:3]
    features = [pos1, pos2, pos3, "*", "*", "*", kana, lemma or surface, surface, kana, surface, kana,
                goshu, "*", "*", "*", "*", "*", "*", "体", kana, kana, kana, kana, "*", "*", "*", "0", "0"]
    return ",".join([surface, "0", "0", str(cost)] + features)


NOUN, PLACE, PERSON = "名詞,普通名詞,一般", "名詞,固有名詞,地名", "名詞,固有名詞,人名"
# The most frequent cost of a kind is its default: 5000 for Sino-Japanese nouns, 6000 for native
# ones, 5300 for places, 6500 for people (fillers of a kanji kanjidic does not list, so no row).
FILLERS = [lexicon_line("龘" * n, cost, pos, goshu, "ア" * n)
           for n in (2, 3, 4)
           for pos, goshu, cost in ((NOUN, "漢", 5000), (NOUN, "和", 6000), (PLACE, "固", 5300),
                                    (PERSON, "固", 6500))]
LEXICON = FILLERS + [
    lexicon_line("下底", 4500, NOUN, "漢", "カテイ"),             # seen: a word
    lexicon_line("上歩", 5000, NOUN, "漢", "ジョウホ"),           # two characters, not seen
    lexicon_line("囲炉裏端", 6000, NOUN, "和", "イロリバタ"),     # longer: kept unseen
    lexicon_line("中から", 6000, NOUN, "和", "チュウカラ"),       # ends in a particle
    lexicon_line("道ぐ", 4000, NOUN, "漢", "ドウグ", "道具"),     # kana in the place of a kanji
    lexicon_line("炭水", 4000, NOUN, "漢", "タンスイ"),           # a piece of 炭水化物
    lexicon_line("歐米", 4000, NOUN, "漢", "オウベイ"),           # a kanji out of the common list
    lexicon_line("佐渡島", 4300, PLACE, "固", "サドガシマ"),      # a place the corpus showed
    lexicon_line("某町", 5300, PLACE, "固", "ボウマチ"),          # ... and one it did not
    lexicon_line("天板", 5001, NOUN, "漢", "テンパン"),           # new, but two readings alike
    lexicon_line("天板", 5000, NOUN, "漢", "テンバン"),
    lexicon_line("短冊", 4500, NOUN, "漢", "タンザク"),
    lexicon_line("短冊", 6500, NOUN, "漢", "タンジャク"),
    lexicon_line("明日", 3000, NOUN, "和", "アス"),
    lexicon_line("明日", 5500, NOUN, "和", "アシタ"),
    lexicon_line("大分", 700, PLACE, "固", "オオイタ"),
    lexicon_line("大分", 2100, "副詞", "漢", "ダイブ"),
    lexicon_line("家中", 4000, NOUN, "漢", "カチュウ"),
    lexicon_line("傀儡", 5860, NOUN, "漢", "カイライ"),
    lexicon_line("傀儡", 5140, NOUN, "和", "クグツ"),
    lexicon_line("台詞", 3000, NOUN, "和", "セリフ"),
    lexicon_line("台詞", 6000, NOUN, "漢", "ダイシ"),
    lexicon_line("北条", 5000, PERSON, "固", "ホウジョウ"),
]

IPADIC = """から,1,1,10,助詞,格助詞,一般,*,*,*,から,カラ,カラ
炭水化物,1,1,100,名詞,一般,*,*,*,*,炭水化物,タンスイカブツ,タンスイカブツ
短冊,1,1,5600,名詞,一般,*,*,*,*,短冊,タンザク,タンザク
明日,1,1,5000,名詞,副詞可能,*,*,*,*,明日,アシタ,アシタ
明日,1,1,5500,名詞,副詞可能,*,*,*,*,明日,アス,アス
大分,1,1,3000,名詞,固有名詞,地域,一般,*,*,大分,オオイタ,オーイタ
大分,1,1,5600,副詞,一般,*,*,*,*,大分,ダイブ,ダイブ
家中,1,1,4900,名詞,副詞可能,*,*,*,*,家中,イエジュウ,イエジュー
家中,1,1,5900,名詞,一般,*,*,*,*,家中,カチュウ,カチュー
傀儡,1,1,5622,名詞,一般,*,*,*,*,傀儡,カイライ,カイライ
傀儡,1,1,5622,名詞,一般,*,*,*,*,傀儡,クグツ,クグツ
台詞,1,1,5615,名詞,一般,*,*,*,*,台詞,ダイシ,ダイシ
台詞,1,1,5620,名詞,一般,*,*,*,*,台詞,セリフ,セリフ
北条,1,1,7545,名詞,固有名詞,人名,姓,*,*,北条,ホウジョウ,ホージョー
北条,1,1,8573,名詞,固有名詞,一般,*,*,*,北条,キタジョウ,キタジョー
"""
EDICT = """　？？？ /EDICT test/
短冊 [たんざく] /(n) strip of paper/
短冊 [たんじゃく] /(n) strip of paper/(P)/
明日 [あした] /(n) tomorrow/(P)/
明日 [あす] /(n) tomorrow/(P)/
"""
KANJIDIC = "".join("%s 0000 U0000 G%d {kanji}\n" % (k, 8 if k in "冊詞儡" else 2)
                   for k in "下底上歩囲炉裏端中道炭水米佐渡島某町天板短冊明日大分家傀儡台詞北条")

EXPECTED = {
    "下底": "かてい", "囲炉裏端": "いろりばた", "佐渡島": "さどがしま",
    "短冊": "たんざく",   # edict's common たんじゃく gives way: ipadic and UniDic agree
    "台詞": "せりふ",     # ipadic's costs are alike; UniDic's corpus shows せりふ clearly
    "北条": "ほうじょう",  # a name, which ipadic knows only as a name
}


class Derivation(unittest.TestCase):
    def test_rows(self):
        with tempfile.TemporaryDirectory() as root:
            paths = {}
            for name, text, encoding in (("lex.csv", "\n".join(LEXICON) + "\n", "utf-8"),
                                         ("edict", EDICT, "euc_jp"), ("kanjidic", KANJIDIC, "euc_jp")):
                paths[name] = os.path.join(root, name)
                with open(paths[name], "w", encoding=encoding) as f:
                    f.write(text)
            ipadic = os.path.join(root, "ipadic")
            os.mkdir(ipadic)
            with open(os.path.join(ipadic, "Test.csv"), "wb") as f:
                f.write(IPADIC.encode("euc_jp"))
            out = os.path.join(root, "unidic_readings.tsv")
            result = subprocess.run([sys.executable, TOOL, "--unidic", paths["lex.csv"], "--ipadic", ipadic,
                                     "--edict", paths["edict"], "--kanjidic", paths["kanjidic"], "--out", out],
                                    capture_output=True, text=True)
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(out, encoding="utf-8") as f:
                rows = dict(line.rstrip("\n").split("\t") for line in f if not line.startswith("#"))
            # Left out: 上歩 (two characters not seen), 中から (a particle's end), 道ぐ (道具 spelt
            # with kana), 炭水 (a piece of 炭水化物), 歐米 (a kanji out of the list), 某町 (a place
            # not seen), 天板 (two readings alike), 明日 (edict counts both readings common), 大分
            # (a place over ipadic's adverb), 家中 (ipadic favours いえじゅう), 傀儡 (neither
            # reading clearly the usual one).
            self.assertEqual(rows, EXPECTED)

    def test_missing_lexicon(self):
        with tempfile.TemporaryDirectory() as root:
            result = subprocess.run([sys.executable, TOOL, "--unidic", os.path.join(root, "none.csv"),
                                     "--out", os.path.join(root, "out.tsv")], capture_output=True, text=True)
            self.assertNotEqual(result.returncode, 0)
            self.assertFalse(os.path.exists(os.path.join(root, "out.tsv")))


if __name__ == "__main__":
    unittest.main()

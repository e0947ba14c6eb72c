#!/usr/bin/env python3
"""Tests of the reading dictionary generator on small sources written here (EUC-JP, as Debian ships
them), with the real segmenter.

Usage: gen_reading_dicts_test.py SEGMENTER
"""
# The table derived from UniDic: a word the sources lack, a reading of theirs that takes the place
# of the generator's choice, and readings that do not (one they do not know, a phrase left out).
UNIDIC_READINGS = """# test
夏山\tなつやま
本山\tもとやま
学校\tがくこう
外に\tほかに
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATOR = os.path.join(HERE, "gen_reading_dicts.py")
DATA = os.path.join(os.path.dirname(HERE), "data", "reading")
SEGMENTER = None

IPADIC = """東京,1,1,100,名詞,固有名詞,地域,一般,*,*,東京,トウキョウ,トーキョー
日本,1,1,200,名詞,固有名詞,地域,国,*,*,日本,ニッポン,ニッポン
日本,1,1,300,名詞,固有名詞,地域,国,*,*,日本,ニホン,ニホン
今日,1,1,100,名詞,副詞可能,*,*,*,*,今日,キョウ,キョー
山田,1,1,100,名詞,固有名詞,人名,姓,*,*,山田,ヤマダ,ヤマダ
港町,1,1,100,名詞,固有名詞,一般,*,*,*,港町,ミナトチョウ,ミナトチョー
送る,1,1,100,動詞,自立,*,*,五段・ラ行,基本形,送る,オクル,オクル
送ら,1,1,100,動詞,自立,*,*,五段・ラ行,未然形,送る,オクラ,オクラ
送,1,1,50,動詞,自立,*,*,五段・ラ行,連用形,送る,オク,オク
送,1,1,90,名詞,一般,*,*,*,*,送,ソウ,ソー
た,1,1,100,助動詞,*,*,*,特殊・タ,基本形,た,タ,タ
見,1,1,50,名詞,固有名詞,地域,一般,*,*,見,ミル,ミル
見,1,1,70,動詞,自立,*,*,一段,連用形,見る,ミ,ミ
見る,1,1,70,動詞,自立,*,*,一段,基本形,見る,ミル,ミル
来,1,1,40,接頭詞,名詞接続,*,*,*,*,来,ライ,ライ
来,1,1,80,動詞,自立,*,*,カ変・来ル,連用形,来る,キ,キ
来,1,1,80,動詞,自立,*,*,カ変・来ル,未然形,来る,コ,コ
来る,1,1,80,動詞,自立,*,*,カ変・来ル,基本形,来る,クル,クル
書き,1,1,60,名詞,接尾,一般,*,*,*,書き,ガキ,ガキ
書き,1,1,90,動詞,自立,*,*,五段・カ行イ音便,連用形,書く,カキ,カキ
書く,1,1,90,動詞,自立,*,*,五段・カ行イ音便,基本形,書く,カク,カク
雪,1,1,50,名詞,一般,*,*,*,*,雪,ユキ,ユキ
雪が,1,1,40,動詞,自立,*,*,五段・ガ行,未然形,雪ぐ,ソソガ,ソソガ
雪ぐ,1,1,40,動詞,自立,*,*,五段・ガ行,基本形,雪ぐ,ソソグ,ソソグ
外,1,1,50,名詞,一般,*,*,*,*,外,ソト,ソト
実,1,1,50,名詞,一般,*,*,*,*,実,ミ,ミ
が,1,1,10,助詞,格助詞,一般,*,*,*,が,ガ,ガ
に,1,1,10,助詞,格助詞,一般,*,*,*,に,ニ,ニ
は,1,1,10,助詞,係助詞,*,*,*,*,は,ハ,ワ
の,1,1,10,助詞,格助詞,一般,*,*,*,の,ノ,ノ
木,1,1,50,名詞,一般,*,*,*,*,木,キ,キ
下,1,1,50,名詞,一般,*,*,*,*,下,シタ,シタ
木の下,1,1,40,名詞,一般,*,*,*,*,木の下,コノシタ,コノシタ
木の下,1,1,80,名詞,固有名詞,地域,一般,*,*,木の下,キノシタ,キノシタ
頂,1,1,50,名詞,一般,*,*,*,*,頂,イタダキ,イタダキ
説明,1,1,50,名詞,サ変接続,*,*,*,*,説明,セツメイ,セツメイ
行,1,1,50,名詞,一般,*,*,*,*,行,ギョウ,ギョウ
代表,1,1,50,名詞,サ変接続,*,*,*,*,代表,ダイヒョウ,ダイヒョー
智,1,1,50,名詞,固有名詞,人名,名,*,*,智,サトシ,サトシ
修,1,1,50,名詞,固有名詞,人名,名,*,*,修,オサム,オサム
と,1,1,10,助詞,格助詞,一般,*,*,*,と,ト,ト
腹,1,1,50,名詞,一般,*,*,*,*,腹,ハラ,ハラ
と腹,1,1,40,名詞,サ変接続,*,*,*,*,と腹,トフク,トフク
仰向け,1,1,50,名詞,一般,*,*,*,*,仰向け,アオムケ,アオムケ
仰向け,1,1,70,動詞,自立,*,*,一段,連用形,仰向ける,アオムケ,アオムケ
甘い,1,1,100,形容詞,自立,*,*,形容詞・アウオ段,基本形,甘い,アマイ,アマイ
甘い,1,1,300,形容詞,自立,*,*,形容詞・アウオ段,基本形,甘い,ウマイ,ウマイ
甘かっ,1,1,201,形容詞,自立,*,*,形容詞・アウオ段,連用タ接続,甘い,アマカッ,アマカッ
甘かっ,1,1,200,形容詞,自立,*,*,形容詞・アウオ段,連用タ接続,甘い,ウマカッ,ウマカッ
夏,1,1,50,名詞,一般,*,*,*,*,夏,ナツ,ナツ
日,1,1,60,名詞,接尾,一般,*,*,*,日,ビ,ビ
日,1,1,70,名詞,接尾,助数詞,*,*,*,日,ニチ,ニチ
"""
KANJIDIC = """# KANJIDIC test
東 456C U6771 トウ ひがし T1 あずま {east}
京 357E U4eac キョウ ケイ みやこ {capital}
日 467C U65e5 ニチ ジツ ひ -び -か T1 に {day}
本 4B5C U672c ホン もと {book}
代 3065 U4ee3 ダイ タイ か.わる {substitute}
表 493D U8868 ヒョウ おもて {surface}
今 3A23 U4eca コン キン いま {now}
送 4157 U9001 ソウ おく.る {send}
学 3358 U5b66 ガク まな.ぶ {study}
校 393B U6821 コウ キョウ {school}
山 3B33 U5c71 サン セン やま {mountain}
田 4544 U7530 デン た {field}
智 4352 U667a チ ちえ {wisdom}
修 3D24 U4fee シュウ おさ.める {discipline}
腹 4A22 U8179 フク はら {abdomen}
甘 3845 U7518 カン あま.い うま.い {sweet}
仰 3F4E U4ef0 ギョウ コウ あお.ぐ おお.せ {face up}
向 387E U5411 コウ む.く む.ける {yonder}
小 3E2E U5c0f ショウ ちい.さい こ- お- {little}
魚 357B U9b5a ギョ うお さかな -ざかな {fish}
夏 3246 U590f カ ゲ なつ {summer}
"""
EDICT = """　？？？ /EDICT test/
学校 [がっこう] /(n) school/(P)/
東京 [ひがしきょう] /(n) not the common reading/
港町 [みなとまち] /(n) port city/
山田 [さんでん] /(n) not a name/
見る [みる] /(v1) to see/(P)/
来る [くる] /(vk) to come/(P)/
書く [かく] /(v5k) to write/(P)/
外に [ほかに] /(adv) besides/
実は [じつは] /(adv) as a matter of fact/(P)/
木の頂 [きのいただき] /(n) treetop/
説明し [ときあかし] /(n,vs) explanation/
ら行 [らぎょう] /(n) the ra row/
智 [ち] /(n) wisdom/(P)/
日本代表 [にっぽんだいひょう] /(n) Japanese representative/
日本代表 [にほんだいひょう] /(n) Japanese representative/
小魚 [いさな] /(ok) (n) small fish/
小魚 [こざかな] /(n) small fish/
甘い [あまい] /(adj-i) sweet/(P)/
甘い [うまい] /(adj-i) delicious/(P)/
夏日 [かじつ] /(n) summer day/
夏日 [なつび] /(n) hot summer day/
本山 [ほんざん] /(n) head temple/
本山 [もとやま] /(n) Motoyama/
"""


def read_dict(path):
    entries = {}
    with open(path, "rb") as f:
        for line in f.read().decode("cp932").splitlines():
            key, _, value = line.partition("\t")
            entries.setdefault(key, []).append(value)
    return entries


class Generator(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        root = self.tmp.name
        self.ipadic = os.path.join(root, "ipadic")
        os.mkdir(self.ipadic)
        with open(os.path.join(self.ipadic, "Test.csv"), "wb") as f:
            f.write(IPADIC.encode("euc_jp"))
        self.kanjidic = os.path.join(root, "kanjidic")
        with open(self.kanjidic, "wb") as f:
            f.write(KANJIDIC.encode("euc_jp"))
        self.edict = os.path.join(root, "edict")
        with open(self.edict, "wb") as f:
            f.write(EDICT.encode("euc_jp"))
        self.out = os.path.join(root, "PlugIn")
        # The hand-written tables as they are, with a small UniDic table of the test's own.
        self.data = os.path.join(root, "data")
        shutil.copytree(DATA, self.data)
        with open(os.path.join(self.data, "unidic_readings.tsv"), "w", encoding="utf-8") as f:
            f.write(UNIDIC_READINGS)

    def tearDown(self):
        self.tmp.cleanup()

    def run_generator(self, segmenter):
        return subprocess.run([sys.executable, GENERATOR, "--out", self.out, "--segmenter", segmenter,
                               "--ipadic", self.ipadic, "--kanjidic", self.kanjidic, "--edict", self.edict,
                               "--data", self.data], capture_output=True, text=True)

    def test_dictionaries_and_their_index_files(self):
        result = self.run_generator(SEGMENTER)
        self.assertEqual(result.returncode, 0, result.stderr)
        for name in ("dictionary", "gobi", "onyomi", "kunyomi", "bunmyakuizon", "unit_table"):
            for ext in ("", ".index", ".text"):
                self.assertTrue(os.path.exists(os.path.join(self.out, name + ".txt" + ext)), name + ext)
        self.assertEqual(os.listdir(self.out).count("nanori.txt"), 0)
        words = read_dict(os.path.join(self.out, "dictionary.txt"))
        self.assertEqual(words["東京"], ["とう_きょう"])   # edict's uncommon entry does not win
        self.assertEqual(words["日本"], ["に_ほん"])       # the preferred reading
        self.assertEqual(words["今日"], ["きょう_"])       # read as a whole: 日 keeps its empty segment
        self.assertEqual(words["送る"], ["おく_る"])
        self.assertEqual(words["送"], ["そう"])            # the noun, not the verb fragment
        self.assertEqual(words["学校"], ["がっ_こう"])     # from edict
        self.assertEqual(words["山田"], ["やま_だ"])       # a person's name stays
        # A proper noun of no kind that edict knows as a word reads as the word.
        self.assertEqual([w.replace("_", "") for w in words["港町"]], ["みなとまち"])
        self.assertEqual(words["三本"], ["さん_ぼん"])     # the counter table
        self.assertEqual(words["二か月"], ["に_かげつ"])   # "_" only after the reading of a kanji
        on = read_dict(os.path.join(self.out, "onyomi.txt"))
        kun = read_dict(os.path.join(self.out, "kunyomi.txt"))
        context = read_dict(os.path.join(self.out, "bunmyakuizon.txt"))
        self.assertEqual(on["日"], ["にち"])
        self.assertEqual(kun["送"], ["おく"])
        self.assertEqual(sorted(context["日"]), ["か", "じつ", "び"])  # no name reading
        units = read_dict(os.path.join(self.out, "unit_table.txt"))
        self.assertEqual(units["山"], ["さん"])  # no word 山 of its own: the first on-reading
        self.assertEqual(units["送"], ["そう"])  # ipadic's word 送
        self.assertEqual(units["％"], ["ぱーせんと"])
        self.assertEqual(units["．"], ["."])
        self.assertEqual(units["ア"], ["ア"])
        gobi = read_dict(os.path.join(self.out, "gobi.txt"))
        for ending in ("る", "ら", "た", "ても", "では"):  # て and で with は or も, too
            self.assertEqual(gobi[ending], [ending])

    def test_stems_before_okurigana_and_phrases(self):
        result = self.run_generator(SEGMENTER)
        self.assertEqual(result.returncode, 0, result.stderr)
        words = read_dict(os.path.join(self.out, "dictionary.txt"))
        cases = [
            ("見", ["み"]),        # the verb stem, not the place name
            ("見た", ["み_た"]),   # a stem without okurigana, with the kana after it
            ("来た", ["き_た"]),   # the continuative before た
            ("来な", ["こ_な"]),   # the irrealis before ない
            ("来", ["らい"]),      # alone: the prefix, not a stem
            ("書き", ["か_き"]),   # the verb form, not the voiced suffix of 箇条書き
            ("雪が", None),        # a rare verb's form that is also 雪 + が
            ("外に", None),        # an edict phrase that reads otherwise than 外 + に
            ("実は", ["じつ_は"]),  # a phrase edict counts common stays
            ("木の頂", None),      # a phrase its words read alike would only change the cut
            ("木の下", ["き_のした"]),  # ipadic's phrase takes the reading its words spell
            ("説明し", None),      # a サ変 noun with し read otherwise than 説明 + し
            ("ら行", None),        # a kana before a word, read as the two (から行われる)
            ("日本代表", ["に_ほん_だい_ひょう"]),  # edict's reading that reads 日本 as preferred
            ("智", ["ち"]),        # a lone kanji ipadic knows only as a name: edict's common word
            ("修", ["しゅう"]),    # ... or else its first on-reading
            ("と腹", None),        # a particle's kana before a kanji, unknown to edict (と + 腹)
            ("小魚", ["こ_ざかな"]),  # of edict's readings, one not marked out of use
            ("甘かっ", ["あま_かっ"]),  # the form of the adjective whose dictionary form costs less
            ("仰向", ["あお_むけ"]),  # a continuative noun without its last kana, read the same
            ("夏山", ["なつ_やま"]),  # UniDic's word that ipadic and edict lack
            ("夏日", ["なつ_び"]),  # of edict's readings none common, the one ipadic's noun and suffix spell
            ("本山", ["もと_やま"]),  # UniDic's usual one of edict's readings (not the first, ほんざん)
            ("学校", ["がっ_こう"]),  # not a reading the sources know
            ("外に", None),        # a phrase the generator leaves out stays out
        ]
        for word, expected in cases:
            self.assertEqual(words.get(word), expected, word)

    def test_a_failed_run_leaves_the_old_dictionaries(self):
        os.makedirs(self.out)
        old = os.path.join(self.out, "onyomi.txt")
        with open(old, "wb") as f:
            f.write(b"old\n")
        result = self.run_generator("/bin/false")
        self.assertNotEqual(result.returncode, 0)
        with open(old, "rb") as f:
            self.assertEqual(f.read(), b"old\n")
        self.assertEqual(sorted(os.listdir(self.out)), ["onyomi.txt"])  # no staging folder left


if __name__ == "__main__":
    SEGMENTER = os.path.abspath(sys.argv.pop(1))
    unittest.main()

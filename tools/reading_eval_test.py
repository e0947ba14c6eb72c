#!/usr/bin/env python3
"""Tests of the reading evaluation: every set file of data/reading_eval is well formed, and the
peers' text and comparison (numerals, long vowels, particles) hold on small cases written here.

Usage: reading_eval_test.py
"""

import glob
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import reading_eval as ev  # noqa: E402


class SetFiles(unittest.TestCase):
    def test_every_file_reads_and_holds_no_sentence_twice(self):
        # the held-out files are not read by default, but no sentence may stand in both halves
        heldout = sorted(glob.glob(os.path.join(ev.SET_DIR, "heldout", "*.tsv")))
        files = sorted(glob.glob(os.path.join(ev.SET_DIR, "*.tsv"))) + heldout
        self.assertTrue(heldout)
        seen = {}
        for path in files:
            for row in ev.read_set(path):
                # names the two places only: the failure must not print the held-out sentences
                self.assertFalse(row.sentence in seen, f"{row.where} repeats {seen.get(row.sentence)}")
                seen[row.sentence] = row.where
                self.assertNotIn("  ", row.reading, row.where)
                self.assertNotIn("、 ", row.reading, row.where)
                self.assertEqual(row.reading, row.reading.strip(), row.where)
        self.assertGreater(len(seen), 250)

    def test_malformed_rows_are_refused_with_file_and_line(self):
        cases = [
            ("文。\tぶん。\n", "expected sentence, reading and genre"),
            ("文。\tぶん。\tnovel\n", "unknown genre"),
            ("文。\tぶん。\tnews\tSuffix\n", "fault class"),
            ("文。\t\tnews\n", "expected sentence, reading and genre"),
        ]
        for text, message in cases:
            with self.subTest(text=text), tempfile.NamedTemporaryFile("w", suffix=".tsv", encoding="utf-8",
                                                                       delete=False) as f:
                f.write("# comment\n\n" + text)
            try:
                with self.assertRaises(ValueError) as caught:
                    ev.read_set(f.name)
                self.assertIn(":3:", str(caught.exception))
                self.assertIn(message, str(caught.exception))
            finally:
                os.unlink(f.name)


class PeerText(unittest.TestCase):
    def test_braille_numerals(self):
        for surface, want in [("三", "3"), ("十", "10"), ("二十五", "25"), ("百八十", "180"), ("千五十", "1050"),
                              ("二〇二四", "2024"), ("２５", "25"), ("百万", "100まん"), ("千四百万", "1400まん"),
                              ("二億三千万", "2おく3000まん"), ("一万", "1まん"), ("九百万", "900まん")]:
            with self.subTest(surface=surface):
                self.assertEqual(ev.braille_numeral(surface), want)

    def test_morphemes_to_kana(self):
        M = ev.Morpheme
        cases = [
            # counted numerals in digits, the counter's pronunciation after them
            ([M("千", True, "セン", "千"), M("四百", True, "ヨンヒャク", "四百"), M("万", True, "マン", "万"),
              M("人", False, "ニン", "人")], "1400まんにん"),
            # a native reading stays kana, except before the counter つ
            ([M("三", True, "ミッ", "三"), M("日", False, "カ", "日")], "みっか"),
            ([M("二", True, "フタ", "二"), M("つ", False, "ツ", "つ")], "2つ"),
            ([M("七つ", False, "ナナツ", "七つ")], "7つ"),
            ([M("四月", False, "シガツ", "四月")], "4がつ"),
            # particles as the pronunciation gives them; を as written; 言う as いう
            ([M("猫", False, "ネコ", "猫"), M("は", False, "ワ", "は"), M("魚", False, "サカナ", "魚"),
              M("を", False, "オ", "を")], "ねこわさかなを"),
            ([M("と", False, "ト", "と"), M("言う", False, "ユー", "言う")], "という"),
            ([M("という", False, "トユウ", "という")], "という"),
            # katakana words, digits and Latin letters as written; a morpheme without pronunciation too
            ([M("USB", False, "", ""), M("メモリー", False, "メモリー", "メモリー"), M("１", True, "イチ", "一")],
             "USBメモリー1"),
        ]
        for morphemes, want in cases:
            with self.subTest(want=want):
                self.assertEqual(ev.peer_text(morphemes), want)

    def test_long_vowels_either_way(self):
        cases = [
            ("とおり", "とーり", True), ("せんせい", "せんせー", True), ("きょー", "キョウ", True),
            ("おおきな", "おーきな", True), ("ちかづく", "ちかずく", True), ("つーしん", "つうしん", True),
            ("えいが", "えーが", True), ("でえいが", "でえーが", True),
            ("かど", "かく", False), ("ひとり", "ひとりー", False), ("おばさん", "おばーさん", False),
            ("いう", "いー", False), ("ぬし", "おも", False),
        ]
        for expected, got, want in cases:
            with self.subTest(expected=expected, got=got):
                self.assertEqual(ev.same_peer(expected, got), want)

    def test_yomikit_comparisons(self):
        self.assertTrue(ev.same("きょーわ はれ", "きょーわはれ"))
        self.assertFalse(ev.same("きょーわ はれ", "きょーは はれ"))
        self.assertTrue(ev.same_ignoring_ha_he("きょーわ がっこーえ", "きょーは がっこーへ"))
        self.assertEqual(ev.blank_positions("あ い う"), {1, 2})


if __name__ == "__main__":
    unittest.main()

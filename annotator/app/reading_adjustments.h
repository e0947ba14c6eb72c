// Reading adjustments of the matcher's records from MeCab's morphemes, after the matching and before
// the word breaks: readings in context taken from MeCab, the suffix after a Latin word, the particles
// は and へ, and the lengthening う.
#pragma once

#include <string_view>

#include "annotator/reading/yomi_data.h"

namespace yomi {

// The reading adjustments of the matcher's records: particles は / へ paired with a MeCab particle
// (or ending a conjunction or greeting: または, こんにちは, or glued by MeCab to a kana word with ー)
// read わ / え, unless nothing before them ends a word or a small kana or ー follows (へへっ, はっと);
// and a う lengthening a u- or o-row kana becomes ー, except one that begins a character's reading
// (食う, 小売り, 湖 みず|うみ).
// Kanji records of a verb or adjective, or of a lone one-kanji noun, take MeCab's reading; readings
// settled by the user's corrections or a rule (ReadingOrigin), a kanji with 々 and the voiced form
// of a compound's kanji (ブドウ畑 ばたけ) stay.
// With whole_where_undivided (the ruby document, which has no word breaks to find), a run of kanji of
// one MeCab morpheme whose reading does not divide into readings of its kanji stays whole on its
// first kanji where the matcher read the word whole.
void take_mecab_readings(YomiArray& out, int n, const YomiArray& mecab, int mecab_count,
                         bool whole_where_undivided = false);
// A segment that follows a Latin word and opens with a suffix kanji standing alone reads it as the
// suffix (ing形 けい).
void read_suffix_after_latin_word(YomiArray& out, int n);
// follows_word: a word ends just before the segment (else は or へ opening it is no particle).
void adjust_readings(YomiArray& out, int n, const YomiArray& mecab, int mecab_count, bool follows_word = true);
// MeCab read a word written without its okurigana with a reading that holds it (手洗 てあらい), and the
// text writes the okurigana after it (手洗い): ours, the matcher's readings of the word's kanji, are
// MeCab's (theirs) short of that one kana.
bool short_of_written_okurigana(std::string_view ours, std::string_view theirs, std::string_view last_surface,
                                std::string_view next_surface);
// The kana of record i cannot be the particle は or へ: a small kana or ー follows it (へへっ, はっと).
bool particle_cannot_stand(const YomiArray& out, int n, int i);
// The record before i (word breaks skipped) is the particle は, read わ.
bool after_particle_wa(const YomiArray& out, int i);
// MeCab record j is a は or へ that MeCab glued to a kana word lengthened by ー (弟|はぎゃ|ー) after a
// noun, record i of out: it is the particle, and the kana word begins after it.
bool glued_particle(const YomiArray& mecab, int mecab_count, int j, const YomiArray& out, int i);

}  // namespace yomi

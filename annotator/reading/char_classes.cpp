// Character classes of CP932 text and the shared text helpers.
#include "annotator/reading/char_classes.h"

#include <stdexcept>

namespace yomi {

int sjis_char_class(std::string_view) { throw std::logic_error("not built yet: sjis_char_class"); }
int char_class_with_ascii(std::string_view) { throw std::logic_error("not built yet: char_class_with_ascii"); }
int alnum_char_kind(std::string_view) { throw std::logic_error("not built yet: alnum_char_kind"); }
int halfwidth_kana_class(std::string_view) { throw std::logic_error("not built yet: halfwidth_kana_class"); }
bool starts_with(std::string_view, std::string_view) { throw std::logic_error("not built yet: starts_with"); }
bool is_fullwidth_digit(std::string_view) { throw std::logic_error("not built yet: is_fullwidth_digit"); }
bool is_all_kanji(std::string_view) { throw std::logic_error("not built yet: is_all_kanji"); }
bool is_all_katakana(std::string_view) { throw std::logic_error("not built yet: is_all_katakana"); }
bool is_katakana_or_prolonged(std::string_view) { throw std::logic_error("not built yet: is_katakana_or_prolonged"); }
bool is_small_kana(std::string_view) { throw std::logic_error("not built yet: is_small_kana"); }
bool is_prefix_kanji_start(std::string_view) { throw std::logic_error("not built yet: is_prefix_kanji_start"); }
bool is_suffix_kanji_start(std::string_view) { throw std::logic_error("not built yet: is_suffix_kanji_start"); }
bool is_blank_record(const YomiArray&, std::size_t) { throw std::logic_error("not built yet: is_blank_record"); }
bool prefix_equals(std::string_view, std::string_view, int) { throw std::logic_error("not built yet: prefix_equals"); }
int leading_kanji_count(std::string_view) { throw std::logic_error("not built yet: leading_kanji_count"); }
int find_fullwidth_digit(std::string_view, int) { throw std::logic_error("not built yet: find_fullwidth_digit"); }
void widen_halfwidth_kana(std::string&) { throw std::logic_error("not built yet: widen_halfwidth_kana"); }
std::string replace_bytes(std::string_view, std::size_t, std::size_t, std::string_view) {
    throw std::logic_error("not built yet: replace_bytes");
}
int kana_text_char_cost(std::string_view, int, std::string_view, int) {
    throw std::logic_error("not built yet: kana_text_char_cost");
}
int split_word_reading(std::string_view, std::string_view, YomiArray&, int, int) {
    throw std::logic_error("not built yet: split_word_reading");
}

}  // namespace yomi

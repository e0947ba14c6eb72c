// Text helpers of the annotator (not built yet).
#include "annotator/app/text_helpers.h"

#include <stdexcept>

namespace yomi {

int count_japanese_letters(std::string_view) { throw std::logic_error("not built yet: count_japanese_letters"); }
int ruby_char_class(std::string_view) { throw std::logic_error("not built yet: ruby_char_class"); }
bool is_kanji_numeral_at(std::string_view, std::size_t) { throw std::logic_error("not built yet: is_kanji_numeral_at"); }
bool is_defined_sjis_char(std::string_view, std::size_t) { throw std::logic_error("not built yet: is_defined_sjis_char"); }
int preceding_context(std::string_view, std::size_t) { throw std::logic_error("not built yet: preceding_context"); }
int find_substring(std::string_view, std::size_t, std::size_t, std::string_view) { throw std::logic_error("not built yet: find_substring"); }
int find_or_end(std::string_view, std::size_t, std::string_view) { throw std::logic_error("not built yet: find_or_end"); }
int paragraph_text_start(std::string_view, std::size_t) { throw std::logic_error("not built yet: paragraph_text_start"); }
bool replace_at(std::string&, std::size_t, std::string_view, std::string_view) { throw std::logic_error("not built yet: replace_at"); }
void replace_prolonged_mark(std::string&) { throw std::logic_error("not built yet: replace_prolonged_mark"); }
bool next_token(std::string_view, std::size_t&, std::string&, std::size_t) { throw std::logic_error("not built yet: next_token"); }
int extension_position(std::string_view) { throw std::logic_error("not built yet: extension_position"); }
int utf8_sequence_length(std::string_view) { throw std::logic_error("not built yet: utf8_sequence_length"); }
std::string digits_to_fullwidth(std::string_view) { throw std::logic_error("not built yet: digits_to_fullwidth"); }
bool numeral_digit(std::string_view, std::string&) { throw std::logic_error("not built yet: numeral_digit"); }
std::int64_t file_size(const std::filesystem::path&) { throw std::logic_error("not built yet: file_size"); }
int count_lines(const std::filesystem::path&, std::ostream&) { throw std::logic_error("not built yet: count_lines"); }
int count_lines(const std::filesystem::path&) { throw std::logic_error("not built yet: count_lines"); }
bool kana_match_ignoring_voicing(std::string_view, std::string_view) { throw std::logic_error("not built yet: kana_match_ignoring_voicing"); }
int compare_kana_span(std::string_view, std::size_t, std::string_view, std::size_t, int) { throw std::logic_error("not built yet: compare_kana_span"); }
bool readings_match(std::string&, std::string_view) { throw std::logic_error("not built yet: readings_match"); }

}  // namespace yomi

// The word matcher: rules for one candidate word, MeCab span readings and character helpers.
#include "annotator/reading/word_matcher.h"

#include <stdexcept>

namespace yomi {

WordReading jword_search(std::string_view, const DictIndex&, const DictIndex&, const DictIndex&,
                         const DictIndex&, const DictIndex&, const DictIndex&, int, int, bool) {
    throw std::logic_error("not built yet: jword_search");
}

int mecab_word_reading(int, int, std::string&, YomiArray&, int) {
    throw std::logic_error("not built yet: mecab_word_reading");
}

int punctuation_class(std::string_view) { throw std::logic_error("not built yet: punctuation_class"); }

bool is_trailing_punctuation(std::string_view) {
    throw std::logic_error("not built yet: is_trailing_punctuation");
}

bool digits_to_ascii(std::string_view, std::string&) {
    throw std::logic_error("not built yet: digits_to_ascii");
}

int split_number_prefix(std::string_view, std::string&) {
    throw std::logic_error("not built yet: split_number_prefix");
}

bool mask_digit_runs(std::string_view, std::string&, std::vector<std::string>&) {
    throw std::logic_error("not built yet: mask_digit_runs");
}

bool widen_halfwidth_char(std::string&, std::size_t) {
    throw std::logic_error("not built yet: widen_halfwidth_char");
}

}  // namespace yomi

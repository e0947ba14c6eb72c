// Readings of kanji numerals, days, dates and numerals with counters.
#include "annotator/reading/numerals.h"

#include <stdexcept>

namespace yomi {

bool is_kanji_numeral(std::string_view) { throw std::logic_error("not built yet: is_kanji_numeral"); }
bool is_numeral_reading(std::string_view, std::string_view) { throw std::logic_error("not built yet: is_numeral_reading"); }
void kanji_numeral_reading(std::string_view, std::string&, int&) { throw std::logic_error("not built yet: kanji_numeral_reading"); }
bool numeral_reading(std::string_view, std::string&, int&, std::string_view) { throw std::logic_error("not built yet: numeral_reading"); }
bool day_reading(std::string_view, std::string&, int) { throw std::logic_error("not built yet: day_reading"); }
bool date_reading(std::string_view, std::string&) { throw std::logic_error("not built yet: date_reading"); }
int numeral_counter_reading(std::string_view, std::string&, const DictIndex&) {
    throw std::logic_error("not built yet: numeral_counter_reading");
}
bool numeral_word_reading(std::string_view, std::string&, const DictIndex&) {
    throw std::logic_error("not built yet: numeral_word_reading");
}
bool digit_prefixed_word_reading(std::string_view, std::string&, const DictIndex&, const DictIndex&,
                                 const DictIndex&, const DictIndex&, const DictIndex&, const DictIndex&,
                                 int&, int&) {
    throw std::logic_error("not built yet: digit_prefixed_word_reading");
}
int first_underscore_index(std::string_view) { throw std::logic_error("not built yet: first_underscore_index"); }

}  // namespace yomi

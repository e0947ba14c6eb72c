// Markup line processor: annotates one paragraph segment. It finds the runs of Japanese text and
// hands each to the run annotation, steps over markup whose content is not read (formulas, TeX,
// existing ruby, attribute values), puts converted digits back, gives English words of the
// correction dictionary their ruby and, in the kana mode, reduces the segment to kana.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace yomi {

struct AnnotationRun;
enum class AnnotationMode;

// Limits of one segment's tables; entries beyond them are left as they stand.
inline constexpr std::size_t kMaxDigitRuns = 100;
inline constexpr std::size_t kMaxExistingRubies = 200;
inline constexpr std::size_t kMaxRubyBaseBytes = 48;
inline constexpr std::size_t kMaxRubyReadingBytes = 98;

// An ASCII digit run that was widened for the reading, to be written back as it stood.
struct DigitRun {
    std::string converted;
    std::string source;
};

// A ruby the segment held before annotation: its base, its reading and the number of counted
// characters of the segment before it.
struct ExistingRuby {
    std::string base;
    std::string reading;
    int index = 0;
};

// A ruby element of a document, read as far as its form is understood: "<ruby>" or a start tag with
// attributes; its bases in "<rb>" (nested rubies give their bases) or standing bare; for each base
// the first non-empty "<rt>"; "<rp>" and blanks between the parts left out.
struct RubyElement {
    std::size_t begin = 0;
    std::size_t end = 0;          // after its own "</ruby>", nested rubies counted
    bool has_class = false;       // the start tag carries a class attribute
    bool understood = false;      // every part was one of the above and every base is text
    bool plain = false;           // exactly <ruby><rb>B</rb><rt>R</rt></ruby> with text B and R
    struct Pair {
        std::string base;
        std::string reading;      // empty when the element gives none
    };
    std::vector<Pair> pairs;
};

// Reads the ruby element whose "<ruby" is at pos; false when there is none there or it does not close.
bool read_ruby_element(std::string_view text, std::size_t pos, RubyElement& ruby);

// Position after the "</ruby>" that closes the ruby element at pos (nested rubies counted); npos
// when it does not close.
std::size_t ruby_element_end(std::string_view text, std::size_t pos);

// In the kana mode, every ruby of the segment without a class attribute that is understood but not
// plain is written as plain rubies, one per base, and a base without reading as its bare text, so
// that the kana document gets each base's reading. Rubies not understood stay as they are.
void plain_existing_rubies(std::string& segment);

// The end of the start or end tag at pos ("<" and a letter, or "</"), after its ">" and outside
// quoted attribute values; npos when there is no tag there or it does not close.
std::size_t tag_end(std::string_view text, std::size_t pos);

// The CP932 character that the numeric character reference at pos (&#28450; or &#x6F22;) stands
// for ("?" when CP932 cannot hold it), with the reference's length; "" when there is none at pos.
std::string referenced_character(std::string_view text, std::size_t pos, std::size_t& length);

// Annotates the segment in place. `phrases` is the phrases pass's output (each analysed segment is
// appended as a line and the segment stays unchanged), or null in the ruby pass.
void process_markup_line(std::string& segment, bool word_flag, AnnotationMode mode, bool level0,
                         AnnotationRun& run, std::string* phrases);

// What starts at pos: 1 a formula block (end after its "</mblock>"), 0 a double-byte character
// (end = pos), else end runs over ASCII digits and letters and the result is 2 (starts with a
// digit), 3 (starts with a letter) or 4 (empty).
int classify_token(std::string_view text, std::size_t pos, std::size_t& end);

// Byte length of the unit at pos: a double-byte character, a whole plain ruby element (its base as
// text, count = counted characters of the base) or a single byte (empty text, count 0).
std::size_t next_unit(std::string_view text, std::size_t pos, std::string& unit, int& count);

// Replaces every plain ruby of the segment by its base and records it; when one cannot be taken
// the segment is left as it was and the table is empty.
void extract_existing_rubies(std::string& segment, std::vector<ExistingRuby>& table);

// Puts the recorded rubies back over the annotated segment, in the kana mode with the long-vowel
// rule applied to their readings.
void restore_existing_rubies(std::string& segment, const std::vector<ExistingRuby>& table,
                             bool level0, AnnotationMode mode);

}  // namespace yomi

// Markup line processor: finds the runs of Japanese text in a paragraph segment and has them
// annotated, steps over markup whose content is not read, puts widened digit runs and existing
// rubies back, gives English words of the correction dictionary their ruby and, in the kana mode,
// reduces the segment to kana.
#include "annotator/app/markup_line.h"

#include <array>
#include <cctype>

#include "annotator/app/annotation_run.h"
#include "annotator/app/kana_document.h"
#include "annotator/app/ruby_markup.h"
#include "annotator/app/run_annotation.h"
#include "annotator/app/text_helpers.h"
#include "annotator/reading/char_classes.h"
#include "annotator/reading/dictionaries.h"
#include "platform/encoding.h"

namespace yomi {
namespace {

constexpr std::size_t kMaxDigitRunBytes = 10;  // a digit run of this many bytes is left in ASCII
constexpr std::size_t kMaxEnglishWordBytes = 39;

bool starts_at(std::string_view text, std::size_t pos, std::string_view s) {
    if (pos > text.size() || text.size() - pos < s.size()) return false;
    // Byte by byte: the patterns are short tags that mostly differ in their first bytes.
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (text[pos + i] != s[i]) return false;
    }
    return true;
}

bool is_double_byte_at(std::string_view text, std::size_t pos) {
    return pos < text.size() && sjis_char_len(text, pos) == 2;
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Counted characters: double-byte characters of a class above 0 other than the ideographic space.
bool counts_as_character(std::string_view c) {
    const int cls = sjis_char_class(c);
    return cls > 0 && cls != kClassIdeographicSpace;
}

int counted_characters(std::string_view text) {
    int count = 0;
    for (std::size_t p = 0; p < text.size();) {
        const std::size_t len = sjis_char_len(text, p);
        if (len == 2 && counts_as_character(text.substr(p, 2))) ++count;
        p += len;
    }
    return count;
}

// An ASCII digit or letter run written in full-width characters (3 ３, D Ｄ, d ｄ).
std::string widen_alnum(std::string_view run) {
    std::string wide;
    wide.reserve(run.size() * 2);
    for (const char ch : run) {
        wide += static_cast<char>(0x82);
        if (is_ascii_digit(ch)) {
            wide += static_cast<char>(0x4F + (ch - '0'));
        } else if (ch >= 'A' && ch <= 'Z') {
            wide += static_cast<char>(0x60 + (ch - 'A'));
        } else {
            wide += static_cast<char>(0x81 + (ch - 'a'));
        }
    }
    return wide;
}

// Full-width digits turned back to ASCII (the kana document writes them so).
std::string narrow_digits(std::string_view text) {
    std::string narrow;
    for (std::size_t p = 0; p < text.size();) {
        if (is_fullwidth_digit(text.substr(p, 2)) && sjis_char_len(text, p) == 2) {
            narrow += static_cast<char>('0' + (static_cast<unsigned char>(text[p + 1]) - 0x4F));
            p += 2;
        } else {
            const std::size_t len = sjis_char_len(text, p);
            narrow.append(text, p, len);
            p += len;
        }
    }
    return narrow;
}

std::size_t find_from(std::string_view text, std::string_view pattern, std::size_t from) {
    if (from > text.size()) return std::string_view::npos;
    return text.find(pattern, from);
}

// find_from for an occurrence that starts before limit (none past it, so that a search for a
// pattern that only matters before a known place does not read the rest of a long line).
std::size_t find_before(std::string_view text, std::string_view pattern, std::size_t from, std::size_t limit) {
    if (limit == std::string_view::npos || pattern.empty()) return find_from(text, pattern, from);
    const std::size_t window = std::min(text.size(), limit + pattern.size() - 1);
    const std::size_t at = find_from(text.substr(0, window), pattern, from);
    return at < limit ? at : std::string_view::npos;
}

// Markup sections whose content is never text to read: CDATA, comments, processing instructions.
struct OpaqueSection {
    std::string_view open;
    std::string_view close;
};
constexpr std::array<OpaqueSection, 3> kOpaqueSections = {{{"<![CDATA[", "]]>"}, {"<!--", "-->"}, {"<?", "?>"}}};

// The end of the section that opens at pos (its closing included), or npos when none opens there.
// A section that does not close runs to the end of the text.
std::size_t opaque_section_end(std::string_view text, std::size_t pos) {
    for (const OpaqueSection& section : kOpaqueSections) {
        if (!starts_at(text, pos, section.open)) continue;
        const std::size_t c = find_from(text, section.close, pos + section.open.size());
        return c == std::string_view::npos ? text.size() : c + section.close.size();
    }
    return std::string_view::npos;
}

// A numeric character reference to a kanji or kana at pos is replaced by that character in CP932,
// so that it is read with the text around it. True when it was.
bool decode_character_reference(std::string& text, std::size_t pos) {
    std::size_t length = 0;
    const std::string character = referenced_character(text, pos, length);
    if (character.size() != 2 || sjis_char_len(character, 0) != 2) return false;
    const int cls = sjis_char_class(character);
    if (cls != kClassKanji && cls != kClassHiragana && cls != kClassKatakana && cls != kClassProlonged) return false;
    text.replace(pos, length, character);
    return true;
}

bool is_xml_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// "<ruby>" or "<ruby" with attributes at pos.
bool ruby_starts_at(std::string_view text, std::size_t pos) {
    return starts_at(text, pos, "<ruby") && pos + 5 < text.size() &&
           (text[pos + 5] == '>' || is_xml_blank(text[pos + 5]));
}

std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && is_xml_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_xml_blank(s.back())) s.remove_suffix(1);
    return s;
}

// The text of an "<rp>" or "<rt>" part at pos up to its end tag; false when it holds markup or
// does not close. pos moves past the end tag.
bool read_text_part(std::string_view body, std::size_t& pos, std::string_view open, std::string_view close,
                    std::string& text) {
    const std::size_t from = pos + open.size();
    const std::size_t e = find_from(body, close, from);
    if (e == std::string_view::npos) return false;
    const std::string_view content = body.substr(from, e - from);
    if (content.find('<') != std::string_view::npos) return false;
    text = trim_blanks(content);
    pos = e + close.size();
    return true;
}

// The base of an "<rb>" part at pos: its text, nested rubies giving their bases.
bool read_ruby_element_nested(std::string_view text, std::size_t pos, RubyElement& ruby, int depth);

// Rubies nested deeper than this inside a base are not understood (the reading goes no deeper).
constexpr int kMaxRubyNesting = 4;

bool read_base_part(std::string_view body, std::size_t& pos, std::string& base, int depth) {
    std::size_t p = pos + 4;  // after "<rb>"
    while (p < body.size()) {
        if (starts_at(body, p, "</rb>")) {
            pos = p + 5;
            const std::string trimmed(trim_blanks(base));
            base = trimmed;
            return !base.empty();
        }
        if (ruby_starts_at(body, p)) {
            RubyElement inner;
            if (depth >= kMaxRubyNesting || !read_ruby_element_nested(body, p, inner, depth + 1) || !inner.understood) {
                return false;
            }
            for (const RubyElement::Pair& pair : inner.pairs) base += pair.base;
            p = inner.end;
            continue;
        }
        if (body[p] == '<') return false;
        const std::size_t len = sjis_char_len(body, p);
        base.append(body, p, len);
        p += len;
    }
    return false;
}

// The parts between a ruby's start tag and its end tag.
bool read_ruby_body(std::string_view body, std::vector<RubyElement::Pair>& pairs, int depth) {
    bool bare_open = false;  // the last pair is bare text still being read
    std::size_t p = 0;
    std::string text;
    while (p < body.size()) {
        if (is_xml_blank(body[p])) {
            ++p;
            continue;
        }
        if (starts_at(body, p, "<rp>")) {
            if (!read_text_part(body, p, "<rp>", "</rp>", text)) return false;
            bare_open = false;
        } else if (starts_at(body, p, "<rb>")) {
            std::string base;
            if (!read_base_part(body, p, base, depth)) return false;
            pairs.push_back({base, ""});
            bare_open = false;
        } else if (starts_at(body, p, "<rt>")) {
            if (!read_text_part(body, p, "<rt>", "</rt>", text) || pairs.empty()) return false;
            // A second annotation of the same base is left out.
            if (pairs.back().reading.empty()) pairs.back().reading = text;
            bare_open = false;
        } else if (body[p] == '<') {
            return false;
        } else {
            if (!bare_open) pairs.push_back({"", ""});
            bare_open = true;
            const std::size_t len = sjis_char_len(body, p);
            pairs.back().base.append(body, p, len);
            p += len;
        }
    }
    for (RubyElement::Pair& pair : pairs) {
        pair.base = std::string(trim_blanks(pair.base));
        if (pair.base.empty()) return false;
    }
    return !pairs.empty();
}

// Where pass 1 goes on after a "<span" at pos; skip_attrs are the attributes whose presence in the
// start tag makes it be stepped over whole. Pass 2 stops at the tag's closing quotation mark.
std::size_t span_rule(std::string_view seg, std::size_t pos,
                      std::initializer_list<std::string_view> skip_attrs, bool stop_at_tag_end) {
    const std::size_t s0 = pos + 5;  // after "<span"
    // Every search is bounded by the place past which its answer no longer matters: a line holds
    // many spans, and an unbounded search for what is absent would read the rest of it each time.
    const std::size_t gt = find_from(seg, "\">", s0);
    const std::size_t slash = find_before(seg, "\"/>", s0, gt);
    const std::size_t e = std::min(gt, slash);
    if (e != std::string_view::npos) {
        for (std::string_view attr : skip_attrs) {
            if (find_before(seg, attr, s0, e) != std::string_view::npos) {
                if (stop_at_tag_end) return e;
                return e == gt ? e + 2 : e + 3;
            }
        }
    }
    const std::size_t c = find_from(seg, "</span>", s0);
    if (c == std::string_view::npos) return pos + 1;
    const std::size_t y = find_before(seg, "yomi=", s0, c);
    if (y == std::string_view::npos) return pos + 1;
    if (find_before(seg, "<span", s0, y) != std::string_view::npos) return s0;
    const std::size_t q = std::min(find_before(seg, "\">", y, c), find_before(seg, "\"/>", s0, c));
    if (q != std::string_view::npos) return q + 2;
    return pos + 1;
}

// No silent separator after a run that ends in an opening bracket or punctuation, or that a
// closing bracket, punctuation, a separator or a closing tag follows.
bool separator_wanted(std::string_view seg, std::string_view run, std::size_t e) {
    static constexpr std::array<std::string_view, 11> kRunEnds = {"「", "（", "［", "【", "『", "〈",
                                                                  "〔", "《", "。", "、", "，"};
    if (run.size() >= 2) {
        const std::string_view last = run.substr(run.size() - 2);
        for (std::string_view s : kRunEnds) {
            if (last == s) return false;
        }
    }
    if (std::string_view(" )}],.:;\"!?'").find(seg[e]) != std::string_view::npos) return false;
    if (is_double_byte_at(seg, e)) {
        static constexpr std::array<std::string_view, 16> kNext = {"　", "」", "）", "］", "】", "』",
                                                                   "〉", "〕", "》", "。", "、", "，",
                                                                   "’", "”", "：", "；"};
        const std::string_view c = seg.substr(e, 2);
        for (std::string_view s : kNext) {
            if (c == s) return false;
        }
    }
    for (std::string_view s : {kSilentSeparatorAscii, kSilentSeparator, std::string_view("</span>"),
                               std::string_view("</")}) {
        if (starts_at(seg, e, s)) return false;
    }
    return true;
}

// The reading of an English word in the correction dictionary, as written, else in lower case.
bool english_reading(std::string_view word, std::string& reading) {
    if (lookup_correction_reading(word, reading) > 0) return true;
    std::string lower(word);
    for (char& ch : lower) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    return lookup_correction_reading(lower, reading) > 0;
}

// Where pass 2 goes on after the markup at pos (a "<"): content that is not text (rubies, formulas,
// TeX, recognised characters) and attribute values are stepped over.
std::size_t english_pass_past_markup(const std::string& seg, std::size_t pos) {
    const auto past_closing = [&seg, pos](std::string_view closing) {
        const std::size_t c = find_from(seg, closing, pos);
        return c == std::string::npos ? pos + 1 : c + closing.size();
    };
    if (const std::size_t section_end = opaque_section_end(seg, pos); section_end != std::string::npos) {
        return section_end;
    }
    if (starts_at(seg, pos, "</")) {
        std::size_t q = pos + 2;
        while (q < seg.size() && seg[q] >= 'a' && seg[q] <= 'z') ++q;
        return (q > pos + 2 && q < seg.size() && seg[q] == '>') ? q + 1 : pos + 1;
    }
    for (const std::string_view tag : {"<p>", "<b>", "<i>", "<u>", "<p/>", "<span>", "<span/>"}) {
        if (starts_at(seg, pos, tag)) return pos + tag.size();
    }
    if (starts_at(seg, pos, "<ruby")) {
        const std::size_t end = ruby_element_end(seg, pos);
        return end != std::string::npos ? end : past_closing("</ruby>");
    }
    if (starts_at(seg, pos, "<mblock>") || starts_at(seg, pos, "<mblock ")) return past_closing("</mblock>");
    if (starts_at(seg, pos, "<tex>")) return past_closing("</tex>");
    if (starts_at(seg, pos, "<char>") || starts_at(seg, pos, "<char ")) return past_closing("</char>");
    if (starts_at(seg, pos, "<p ")) {
        const std::size_t q = std::min(find_from(seg, "\">", pos + 3), find_from(seg, "\"/>", pos + 5));
        return q == std::string::npos ? pos + 1 : q;
    }
    if (starts_at(seg, pos, "<span ")) {
        const std::size_t next = span_rule(seg, pos, {"yomi=", "type=", "voice=", "silent=", "class="}, true);
        return next > pos ? next : pos + 1;
    }
    const std::size_t after_tag = tag_end(seg, pos);
    return after_tag != std::string::npos ? after_tag : pos + 1;
}

// The English word at pos (an ASCII letter) gets its ruby when the correction dictionary knows it:
// as written, then without a sentence's full stop (e-mail.), then its letters alone. Returns where
// pass 2 goes on.
std::size_t annotate_english_word(std::string& seg, std::size_t pos) {
    std::size_t end = pos;
    while (end < seg.size() && end - pos < kMaxEnglishWordBytes &&
           (is_ascii_letter(seg[end]) || seg[end] == '\'' || seg[end] == '-' || seg[end] == '.')) {
        ++end;
    }
    std::size_t letters_end = pos;
    while (letters_end < seg.size() && is_ascii_letter(seg[letters_end])) ++letters_end;
    std::size_t trimmed_end = end;
    while (trimmed_end > letters_end && seg[trimmed_end - 1] == '.') --trimmed_end;
    std::string reading;
    std::size_t word_end = 0;
    for (const std::size_t candidate : {end, trimmed_end, letters_end}) {
        if (english_reading(std::string_view(seg).substr(pos, candidate - pos), reading)) {
            word_end = candidate;
            break;
        }
    }
    if (word_end == 0) return letters_end;
    // The correction dictionary holds segmented readings; a ruby shows the reading whole.
    std::string shown;
    for (const char r : reading) {
        if (r != '_') shown += r;
    }
    const std::string ruby = ruby_markup(std::string_view(seg).substr(pos, word_end - pos), shown);
    seg.replace(pos, word_end - pos, ruby);
    return pos + ruby.size();
}

// Pass 2: ruby for English words that the correction dictionary knows.
void annotate_english_words(std::string& seg) {
    std::size_t pos = 0;
    while (pos < seg.size()) {
        if (is_double_byte_at(seg, pos)) {
            pos += 2;
        } else if (seg[pos] == '<') {
            pos = english_pass_past_markup(seg, pos);
        } else if (is_ascii_letter(seg[pos])) {
            pos = annotate_english_word(seg, pos);
        } else {
            ++pos;
        }
    }
}

}  // namespace

std::size_t tag_end(std::string_view text, std::size_t pos) {
    if (pos + 1 >= text.size() || text[pos] != '<') return std::string_view::npos;
    const char first = text[pos + 1];
    if (!is_ascii_letter(first) && first != '/') return std::string_view::npos;
    char quote = 0;
    for (std::size_t p = pos + 1; p < text.size();) {
        const char ch = text[p];
        if (quote != 0) {
            if (ch == quote) quote = 0;
        } else if (ch == '"' || ch == '\'') {
            quote = ch;
        } else if (ch == '>') {
            return p + 1;
        } else if (ch == '<') {
            return std::string_view::npos;
        }
        p += sjis_char_len(text, p);
    }
    return std::string_view::npos;
}

std::string referenced_character(std::string_view text, std::size_t pos, std::size_t& length) {
    if (!starts_at(text, pos, "&#")) return {};
    std::size_t p = pos + 2;
    const bool hex = p < text.size() && (text[p] == 'x' || text[p] == 'X');
    if (hex) ++p;
    char32_t value = 0;
    const std::size_t first = p;
    for (; p < text.size() && p - first < 8; ++p) {
        const char ch = text[p];
        int digit = -1;
        if (ch >= '0' && ch <= '9') digit = ch - '0';
        else if (hex && ch >= 'a' && ch <= 'f') digit = ch - 'a' + 10;
        else if (hex && ch >= 'A' && ch <= 'F') digit = ch - 'A' + 10;
        if (digit < 0) break;
        value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
    }
    if (p == first || p >= text.size() || text[p] != ';' || value > 0x10FFFF) return {};
    length = p + 1 - pos;
    return platform::utf8ToCp932(platform::codePointToUtf8(value));
}

std::size_t ruby_element_end(std::string_view text, std::size_t pos) {
    if (!ruby_starts_at(text, pos)) return std::string_view::npos;
    int depth = 1;
    std::size_t p = pos + 5;
    while (true) {
        const std::size_t lt = text.find('<', p);
        if (lt == std::string_view::npos) return lt;
        if (starts_at(text, lt, "</ruby>")) {
            if (--depth == 0) return lt + 7;
            p = lt + 7;
        } else {
            if (ruby_starts_at(text, lt)) ++depth;
            p = lt + 1;
        }
    }
}

bool read_ruby_element(std::string_view text, std::size_t pos, RubyElement& ruby) {
    return read_ruby_element_nested(text, pos, ruby, 0);
}

namespace {

bool read_ruby_element_nested(std::string_view text, std::size_t pos, RubyElement& ruby, int depth) {
    ruby = RubyElement{};
    const std::size_t end = ruby_element_end(text, pos);
    if (end == std::string_view::npos) return false;
    const std::size_t gt = text.find('>', pos);
    ruby.begin = pos;
    ruby.end = end;
    ruby.has_class = text.substr(pos, gt - pos).find("class=") != std::string_view::npos;
    const std::size_t body_begin = gt + 1;
    const std::size_t body_end = end - 7;  // before "</ruby>"
    if (body_begin > body_end || text[gt - 1] == '/') return true;
    ruby.understood = read_ruby_body(text.substr(body_begin, body_end - body_begin), ruby.pairs, depth);
    if (ruby.understood && ruby.pairs.size() == 1) {
        const RubyElement::Pair& pair = ruby.pairs.front();
        const std::size_t size = kRubyOpen.size() + pair.base.size() + kRubyMiddle.size() + pair.reading.size() +
                                 kRubyClose.size();
        ruby.plain = end - pos == size && starts_at(text, pos, kRubyOpen) &&
                     starts_at(text, pos + kRubyOpen.size(), pair.base) &&
                     starts_at(text, pos + kRubyOpen.size() + pair.base.size(), kRubyMiddle) &&
                     starts_at(text, pos + kRubyOpen.size() + pair.base.size() + kRubyMiddle.size(), pair.reading);
    }
    return true;
}

}  // namespace

void plain_existing_rubies(std::string& segment) {
    std::size_t p = 0;
    while ((p = find_from(segment, "<ruby", p)) != std::string::npos) {
        RubyElement ruby;
        if (!read_ruby_element(segment, p, ruby)) {
            p += 5;
            continue;
        }
        if (ruby.has_class || !ruby.understood || (ruby.plain && !ruby.pairs.front().reading.empty())) {
            p = ruby.end;
            continue;
        }
        std::string written;
        for (const RubyElement::Pair& pair : ruby.pairs) {
            if (pair.reading.empty()) {
                written += pair.base;  // read by the annotation like the text around it
                continue;
            }
            append_ruby(written, pair.base, pair.reading);
        }
        segment.replace(p, ruby.end - p, written);
        p += written.size();
    }
}

int classify_token(std::string_view text, std::size_t pos, std::size_t& end) {
    if (starts_at(text, pos, "<mblock>") || starts_at(text, pos, "<mblock ")) {
        const std::size_t c = find_from(text, "</mblock>", pos + 8);
        end = c == std::string_view::npos ? text.size() : c + 9;
        return 1;
    }
    if (is_double_byte_at(text, pos)) {
        end = pos;
        return 0;
    }
    end = pos;
    while (end < text.size() && (is_ascii_digit(text[end]) || is_ascii_letter(text[end]))) ++end;
    if (end == pos) return 4;
    return is_ascii_digit(text[pos]) ? 2 : 3;
}

std::size_t next_unit(std::string_view text, std::size_t pos, std::string& unit, int& count) {
    unit.clear();
    count = 0;
    if (pos >= text.size()) return 0;
    if (is_double_byte_at(text, pos)) {
        unit = text.substr(pos, 2);
        count = counts_as_character(unit) ? 1 : 0;
        return 2;
    }
    // A CDATA section or comment is one unit: no ruby inside it is taken.
    if (const std::size_t section_end = opaque_section_end(text, pos); section_end != std::string_view::npos) {
        count = counted_characters(text.substr(pos, section_end - pos));
        return section_end - pos;
    }
    // A ruby of another form is one unit that counts nothing: extraction leaves it in place and
    // the annotation steps over it.
    if (RubyElement ruby; ruby_starts_at(text, pos) && read_ruby_element(text, pos, ruby) && !ruby.plain) {
        return ruby.end - pos;
    }
    if (starts_at(text, pos, kRubyOpen)) {
        const std::size_t b0 = pos + kRubyOpen.size();
        const std::size_t c = find_from(text, kRubyMiddle, b0);
        const std::size_t d = c == std::string_view::npos ? c : find_from(text, kRubyClose, c + kRubyMiddle.size());
        if (d != std::string_view::npos && c - b0 <= kMaxRubyBaseBytes) {
            unit = text.substr(b0, c - b0);
            for (std::size_t p = 0; p < unit.size();) {
                const std::size_t len = sjis_char_len(unit, p);
                if (len == 2 && counts_as_character(std::string_view(unit).substr(p, 2))) ++count;
                p += len;
            }
            return d + kRubyClose.size() - pos;
        }
    }
    return 1;
}

void extract_existing_rubies(std::string& segment, std::vector<ExistingRuby>& table) {
    table.clear();
    if (segment.find("<ruby") == std::string::npos) return;  // nothing to take
    const std::string original = segment;
    auto fail = [&] {
        segment = original;
        table.clear();
    };
    int count = 0;
    std::size_t p = 0;
    while (p < segment.size() && table.size() < kMaxExistingRubies) {
        if (is_double_byte_at(segment, p)) {
            if (counts_as_character(std::string_view(segment).substr(p, 2))) ++count;
            p += 2;
            continue;
        }
        if (const std::size_t section_end = opaque_section_end(segment, p); section_end != std::string::npos) {
            count += counted_characters(std::string_view(segment).substr(p, section_end - p));
            p = section_end;
            continue;
        }
        if (RubyElement ruby; ruby_starts_at(segment, p) && read_ruby_element(segment, p, ruby) && !ruby.plain) {
            p = ruby.end;  // stays as it is
            continue;
        }
        if (!starts_at(segment, p, kRubyOpen)) {
            ++p;
            continue;
        }
        const std::size_t b0 = p + kRubyOpen.size();
        const std::size_t c = find_from(segment, kRubyMiddle, b0);
        const std::size_t d = c == std::string::npos ? c : find_from(segment, kRubyClose, c + kRubyMiddle.size());
        if (d == std::string::npos) return fail();
        std::string base = segment.substr(b0, c - b0);
        std::string reading = segment.substr(c + kRubyMiddle.size(), d - c - kRubyMiddle.size());
        if (base.size() > kMaxRubyBaseBytes || reading.size() > kMaxRubyReadingBytes) return fail();
        for (std::size_t q = 0; q < base.size(); q += 2) {
            if (sjis_char_len(base, q) != 2 || !counts_as_character(std::string_view(base).substr(q, 2))) {
                return fail();
            }
        }
        segment.replace(p, d + kRubyClose.size() - p, base);
        table.push_back({base, reading, count});
        count += static_cast<int>(base.size() / 2);
        p += base.size();
    }
}

void restore_existing_rubies(std::string& segment, const std::vector<ExistingRuby>& table,
                             bool level0, AnnotationMode mode) {
    std::size_t pos = 0;
    int count = 0;
    std::string unit;
    int c = 0;
    for (const ExistingRuby& entry : table) {
        const int base_chars = static_cast<int>(entry.base.size() / 2);
        while (true) {
            const std::size_t len = next_unit(segment, pos, unit, c);
            if (len == 0) break;  // the segment ended before the entry
            if (count + c <= entry.index) {
                pos += len;
                count += c;
                continue;
            }
            if (count < entry.index) {
                // A generated ruby straddles the entry's start: it gives way to its base text.
                segment.replace(pos, len, unit);
                continue;
            }
            break;
        }
        if (count != entry.index || pos >= segment.size()) continue;

        // Collect the units that make up the base.
        std::size_t q = pos;
        int cc = count;
        std::string collected;
        while (cc < entry.index + base_chars) {
            const std::size_t len = next_unit(segment, q, unit, c);
            if (len == 0) break;
            if (unit != "　") collected += unit;
            cc += c;
            q += len;
        }
        if (cc != entry.index + base_chars || collected != entry.base) continue;

        std::string reading = entry.reading;
        if (mode == AnnotationMode::HIRAGANA) {
            static constexpr std::string_view kRows =
                "うくぐすずつづぬふぶぷむゆるぅゅおこごそぞとどのほぼぽもよろょ";
            for (std::size_t p = 2; p + 1 < reading.size(); p += 2) {
                if (reading.compare(p, 2, "う") != 0) continue;
                const std::string_view before = std::string_view(reading).substr(p - 2, 2);
                for (std::size_t k = 0; k + 1 < kRows.size(); k += 2) {
                    if (kRows.substr(k, 2) == before) {
                        reading.replace(p, 2, "ー");
                        break;
                    }
                }
            }
        }
        const std::string ruby = ruby_markup(entry.base, reading, level0 ? kLevel0RubyOpen : kRubyOpen);
        segment.replace(pos, q - pos, ruby);
        pos += ruby.size();
        count = cc;
    }
}

namespace {

// One call of the markup line processor over a segment, step by step.
// Whether a word of the user's corrections may begin with a Latin letter: only then can an English
// word of the text be annotated (every word looked up begins with one).
bool corrections_may_hold_latin_words() {
    if (correction_entry_count() <= 0) return false;
    const DictIndex& corrections = dictionaries().temp_dictionary_index;
    for (char c = 'A'; c <= 'Z'; ++c) {
        const char lower = static_cast<char>(c - 'A' + 'a');
        if (corrections.key_has_char({&c, 1}) || corrections.key_has_char({&lower, 1})) return true;
    }
    return false;
}

class MarkupLine {
public:
    MarkupLine(std::string& segment, bool word_flag, AnnotationMode mode, bool level0, AnnotationRun& run,
               std::string* phrases)
        : segment_(segment), word_flag_(word_flag), mode_(mode), level0_(level0), run_(run), phrases_(phrases) {}

    void process() {
        if (segment_.find("<layer") != std::string::npos ||
            segment_.find("style=\"ページ番号\"") != std::string::npos) {
            return;
        }
        std::vector<ExistingRuby> rubies;
        if (mode_ == AnnotationMode::HIRAGANA) plain_existing_rubies(segment_);
        if (mode_ != AnnotationMode::RUBY) extract_existing_rubies(segment_, rubies);
        annotate_runs();
        // The phrases pass takes the runs only: what becomes of the segment is not written.
        if (phrases_ != nullptr) return;
        restore_digit_runs();
        if (mode_ != AnnotationMode::RUBY && !rubies.empty()) restore_existing_rubies(segment_, rubies, level0_, mode_);
        if (corrections_may_hold_latin_words()) annotate_english_words(segment_);
        if (mode_ == AnnotationMode::HIRAGANA) make_hiragana_line(segment_);
    }

private:
    // Pass 1: the runs of Japanese text are annotated; markup and attribute values are stepped over.
    void annotate_runs() {
        std::size_t pos = 0;
        while (pos < segment_.size()) {
            if (segment_[pos] == '&') decode_character_reference(segment_, pos);
            // A digit run that a double-byte character follows opens the run it belongs to: read
            // without its number, 月 in 3月 or 年 in 2024年 would be つき and とし.
            std::size_t end = 0;
            std::size_t widened_end = pos;
            if (digit_run_joins(pos, end)) widened_end = pos + widen_digit_run(pos, end);
            if (is_double_byte_at(segment_, pos)) {
                pos = starts_at(segment_, pos, "　") ? pos + 2 : annotate_text_run(pos, widened_end);
            } else if (segment_[pos] == '<') {
                pos = step_over_markup(pos);
            } else {
                pos = step_over_attribute_value(pos);
            }
        }
    }

    // An ASCII digit run that a double-byte character follows is read with the text (今年3月).
    // Only a digit starts such a run, and only a short one joins: the letters and digits after it
    // are read no further than that, so that a long ASCII run is not read again at every byte.
    bool digit_run_joins(std::size_t pos, std::size_t& end) const {
        if (pos >= segment_.size() || !is_ascii_digit(segment_[pos]) || digits_.size() >= kMaxDigitRuns) return false;
        end = pos;
        while (end < segment_.size() && end - pos < kMaxDigitRunBytes &&
               (is_ascii_digit(segment_[end]) || is_ascii_letter(segment_[end]))) {
            ++end;
        }
        return end < segment_.size() && end - pos < kMaxDigitRunBytes && is_double_byte_at(segment_, end);
    }

    // The run is written in full width for the reading and recorded; returns its new length.
    std::size_t widen_digit_run(std::size_t pos, std::size_t end) {
        const std::string source = segment_.substr(pos, end - pos);
        const std::string wide = widen_alnum(source);
        segment_.replace(pos, source.size(), wide);
        digits_.push_back({wide, source});
        return wide.size();
    }

    // The end of the text run that starts at pos: double-byte characters other than the ideographic
    // space, with full-width digit runs recorded (those after widened_end, which were not widened
    // here), character references decoded and joining ASCII digit runs widened.
    std::size_t text_run_end(std::size_t pos, std::size_t widened_end) {
        std::size_t e = pos;
        while (e < segment_.size()) {
            if (is_fullwidth_digit_at(e)) {
                std::size_t f = e;
                while (is_fullwidth_digit_at(f)) f += 2;
                if (e >= widened_end && digits_.size() < kMaxDigitRuns && f - e < kMaxDigitRunBytes) {
                    const std::string wide = segment_.substr(e, f - e);
                    digits_.push_back({wide, wide});
                }
                e = f;
            } else if (is_double_byte_at(segment_, e) && !starts_at(segment_, e, "　")) {
                e += 2;
            } else if (segment_[e] == '&' && decode_character_reference(segment_, e)) {
                continue;
            } else if (std::size_t d_end = 0; digit_run_joins(e, d_end)) {
                e += widen_digit_run(e, d_end);
            } else {
                break;
            }
        }
        return e;
    }

    bool is_fullwidth_digit_at(std::size_t pos) const {
        return is_double_byte_at(segment_, pos) && is_fullwidth_digit(std::string_view(segment_).substr(pos, 2));
    }

    // The text run from pos is annotated and, in modes 1 and 2, followed by a silent separator
    // where a word ends; returns where the walk goes on.
    std::size_t annotate_text_run(std::size_t pos, std::size_t widened_end) {
        const std::size_t e = text_run_end(pos, widened_end);
        std::string text_run = segment_.substr(pos, e - pos);
        if (phrases_ != nullptr) {
            // The phrases pass takes the run's segments only, which its context does not change.
            annotate_run(text_run, {}, {}, 0, word_flag_, mode_, run_, phrases_);
            return e;
        }
        std::string previous;
        if (text_run.size() == 2 && pos != 0 && !(pos >= 3 && segment_.compare(pos - 3, 3, "<p>") == 0)) {
            previous = segment_.substr(pos - 1, 1);
        }
        std::string next;
        if (e < segment_.size() && !(segment_.size() - e > 4 && segment_.compare(e, 4, "</p>") == 0)) {
            next = segment_.substr(e, 1);
        }
        const int t = preceding_.at(segment_, pos);
        if (!annotate_run(text_run, previous, next, t, word_flag_, mode_, run_, phrases_)) return e;
        // A prefix joins the Latin word after it (しんNISA).
        const bool prefix_of_latin = run_.segment_ends_in_prefix && e < segment_.size() &&
                                     std::isalpha(static_cast<unsigned char>(segment_[e])) != 0;
        if (mode_ != AnnotationMode::RUBY && e < segment_.size() && !prefix_of_latin &&
            separator_wanted(segment_, text_run, e)) {
            text_run += kSilentSeparator;
        }
        segment_.replace(pos, e - pos, text_run);
        return pos + text_run.size();
    }

    // Markup at pos whose content is not read is stepped over whole; returns where the walk goes on.
    std::size_t step_over_markup(std::size_t pos) {
        if (level0_ && starts_at(segment_, pos, "<ruby>")) segment_.replace(pos, 6, "<ruby class=\"ruby_level_0\">");
        const auto past = [&](std::string_view closing) {
            const std::size_t c = find_from(segment_, closing, pos + 1);
            return c == std::string::npos ? pos + 1 : c + closing.size();
        };
        if (const std::size_t section_end = opaque_section_end(segment_, pos); section_end != std::string::npos) {
            return section_end;  // CDATA, comments and instructions keep their text
        }
        if (starts_at(segment_, pos, "<ruby")) {
            const std::size_t ruby_end = ruby_element_end(segment_, pos);
            return ruby_end != std::string::npos ? ruby_end : past("</ruby>");
        }
        if (starts_at(segment_, pos, "<mblock>")) return past("</mblock>");
        if (starts_at(segment_, pos, "<tex>")) return past("</tex>");
        if (starts_at(segment_, pos, "<span")) return span_rule(segment_, pos, {"yomi=", "type="}, false);
        if (starts_at(segment_, pos, "<table ") || starts_at(segment_, pos, "<cell ")) {
            const std::size_t q = find_from(segment_, "\">", pos);
            return q == std::string::npos ? pos + 1 : q + 2;
        }
        const std::size_t after_tag = tag_end(segment_, pos);
        return after_tag != std::string::npos ? after_tag : pos + 1;  // attribute values are never read
    }

    // An attribute value at pos is never read as text; returns where the walk goes on.
    std::size_t step_over_attribute_value(std::size_t pos) const {
        for (std::string_view attr : {"fontface=\"", "style=\"", "alt=\""}) {
            if (!starts_at(segment_, pos, attr)) continue;
            const std::size_t from = pos + attr.size();
            const std::size_t q = std::min(find_from(segment_, "\">", from), find_from(segment_, "\" ", from));
            return q == std::string::npos ? pos + 1 : q + 2;
        }
        return pos + 1;
    }

    // Widened digit runs go back as they stood. The kana document has written their digits in
    // ASCII already, and keeps every digit in ASCII.
    void restore_digit_runs() {
        const bool kana = mode_ == AnnotationMode::HIRAGANA;
        std::size_t from = 0;
        for (const DigitRun& d : digits_) {
            std::size_t f = segment_.find(d.converted, from);
            std::size_t found_size = d.converted.size();
            if (f == std::string::npos && kana) {
                const std::string narrow = narrow_digits(d.converted);
                f = segment_.find(narrow, from);
                found_size = narrow.size();
            }
            if (f == std::string::npos) break;
            const std::string source = kana ? narrow_digits(d.source) : d.source;
            if (segment_.compare(f, found_size, source) != 0) segment_.replace(f, found_size, source);
            from = f + source.size();
        }
    }

    std::string& segment_;
    const bool word_flag_;
    const AnnotationMode mode_;
    const bool level0_;
    AnnotationRun& run_;
    std::string* const phrases_;
    std::vector<DigitRun> digits_;
    PrecedingContextScan preceding_;
};

}  // namespace

void process_markup_line(std::string& segment, bool word_flag, AnnotationMode mode, bool level0,
                         AnnotationRun& run, std::string* phrases) {
    MarkupLine(segment, word_flag, mode, level0, run, phrases).process();
}

}  // namespace yomi

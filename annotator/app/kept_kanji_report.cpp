// The kept-kanji report of the kana document: the written document is scanned for kanji left in
// its text; their count goes to standard error and each place, with its line, a little context and
// the likely cause, to the run log.
#include "annotator/app/kept_kanji_report.h"

#include <filesystem>

#include "annotator/app/annotation_run.h"
#include "annotator/app/markup_line.h"
#include "annotator/reading/char_classes.h"
#include "annotator/reading/yomi_data.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/messages.h"

namespace yomi {
using platform::u8c;
namespace {

constexpr std::size_t kContextCharacters = 6;  // text characters shown on each side

// Kanji as the kana document must not hold them; the kana iteration marks ゝ and ゞ share the class.
bool is_kept_kanji(std::string_view character) {
    return character.size() == 2 && sjis_char_class(character) == kClassKanji && character != "ゝ" &&
           character != "ゞ";
}

// The name of the tag that starts at pos ("p", "/p", "ruby", ...).
std::string_view tag_name(std::string_view text, std::size_t pos) {
    std::size_t e = pos + 1;
    if (e < text.size() && text[e] == '/') ++e;
    while (e < text.size() && ((text[e] >= 'a' && text[e] <= 'z') || (text[e] >= 'A' && text[e] <= 'Z') ||
                               (text[e] >= '0' && text[e] <= '9') || text[e] == '_' || text[e] == ':')) {
        ++e;
    }
    return text.substr(pos + 1, e - pos - 1);
}

// The scan: text characters of the current line, with the kanji among them and their causes.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    std::vector<KeptKanji> run() {
        std::size_t p = 0;
        line_has_layer_ = line_holds_layer(0);
        while (p < text_.size()) {
            const char ch = text_[p];
            if (ch == '\n') {
                end_line(p + 1);
                ++p;
                continue;
            }
            if (ch == '\r') {
                ++p;
                continue;
            }
            if (in_cdata_) {
                if (text_.substr(p).starts_with("]]>")) {
                    in_cdata_ = false;
                    p += 3;
                    continue;
                }
                p = take_character(p, KeptKanjiCause::CDATA);
                continue;
            }
            if (ch == '<') {
                p = markup(p);
                continue;
            }
            if (ch == '&') {
                p = take_character(p, cause_at(p));
                continue;
            }
            p = take_plain_characters(p, cause_at(p));
        }
        end_line(text_.size());
        return std::move(places_);
    }

private:
    struct Character {
        std::string_view text;  // in the scanned text
        bool kanji = false;
        KeptKanjiCause cause = KeptKanjiCause::NOT_READ;
    };

    // Why a kanji of the text at p would have stayed.
    KeptKanjiCause cause_at(std::size_t p) {
        if (ruby_depth_ > 0) return KeptKanjiCause::RUBY_FORM;
        if (line_has_layer_) return KeptKanjiCause::LAYER;
        if (paragraph_depth_ <= 0) return KeptKanjiCause::OUTSIDE_TEXT;
        if (stretch_length(p) > kMaxAnalysedBytes) return KeptKanjiCause::LONG_RUN;
        return KeptKanjiCause::NOT_READ;
    }

    bool line_holds_layer(std::size_t from) const {
        const std::size_t e = text_.find('\n', from);
        return text_.substr(from, e == std::string_view::npos ? std::string_view::npos : e - from).find("<layer") !=
               std::string_view::npos;
    }

    // The length of the text stretch (between markup) that holds pos.
    std::size_t stretch_length(std::size_t pos) {
        if (pos < stretch_begin_ || pos >= stretch_end_) {
            stretch_begin_ = pos;
            stretch_end_ = std::min(text_.find('<', pos), text_.size());
        }
        return stretch_end_ - stretch_begin_;
    }

    std::size_t take_character(std::size_t p, KeptKanjiCause cause) {
        std::size_t length = sjis_char_len(text_, p);
        Character c;
        std::size_t ref_length = 0;
        std::string referenced;
        if (text_[p] == '&' && !(referenced = referenced_character(text_, p, ref_length)).empty()) {
            length = ref_length;
            c.kanji = is_kept_kanji(referenced);
        } else {
            c.kanji = is_kept_kanji(text_.substr(p, length));
        }
        c.text = text_.substr(p, length);
        c.cause = cause;
        line_.push_back(std::move(c));
        return p + length;
    }

    // The characters from p up to markup, a reference or a line end: one stretch of one line, so
    // that they share their cause.
    std::size_t take_plain_characters(std::size_t p, KeptKanjiCause cause) {
        while (p < text_.size()) {
            const char ch = text_[p];
            if (ch == '<' || ch == '&' || ch == '\n' || ch == '\r') break;
            const std::size_t length = sjis_char_len(text_, p);
            const std::string_view character = text_.substr(p, length);
            line_.push_back({character, is_kept_kanji(character), cause});
            p += length;
        }
        return p;
    }

    // Steps over the markup at p and keeps count of the elements that decide the causes.
    std::size_t markup(std::size_t p) {
        const std::string_view rest = text_.substr(p);
        auto past = [&](std::string_view close, std::size_t from) {
            const std::size_t c = text_.find(close, from);
            return c == std::string_view::npos ? text_.size() : c + close.size();
        };
        auto count_lines = [&](std::size_t from, std::size_t to) {
            for (std::size_t q = from; q < to; ++q) {
                if (text_[q] == '\n') end_line(q + 1);
            }
        };
        std::size_t end = 0;
        if (rest.starts_with("<![CDATA[")) {
            in_cdata_ = true;
            return p + 9;
        }
        if (rest.starts_with("<!--")) {
            end = past("-->", p + 4);
        } else if (rest.starts_with("<?") || rest.starts_with("<!")) {
            end = past(rest.starts_with("<?") ? "?>" : ">", p + 2);
        } else {
            end = tag_end(text_, p);
            if (end == std::string_view::npos) end = p + 1;  // a stray "<"
            const std::string_view name = tag_name(text_, p);
            const bool empty = end >= 2 && text_[end - 2] == '/';
            if (!empty) {
                if (name == "ruby") ++ruby_depth_;
                else if (name == "/ruby" && ruby_depth_ > 0) --ruby_depth_;
                else if (name == "p") ++paragraph_depth_;
                else if (name == "/p") --paragraph_depth_;
            }
        }
        count_lines(p, end);
        return end;
    }

    void end_line(std::size_t next_line_start) {
        for (std::size_t i = 0; i < line_.size(); ++i) {
            if (!line_[i].kanji) continue;
            KeptKanji place;
            place.line = line_number_;
            place.kanji = line_[i].text;
            place.cause = line_[i].cause;
            const std::size_t from = i >= kContextCharacters ? i - kContextCharacters : 0;
            const std::size_t to = std::min(line_.size(), i + kContextCharacters + 1);
            for (std::size_t k = from; k < to; ++k) place.context += line_[k].text;
            places_.push_back(std::move(place));
        }
        line_.clear();
        ++line_number_;
        if (next_line_start < text_.size()) line_has_layer_ = line_holds_layer(next_line_start);
    }

    std::string_view text_;
    std::vector<Character> line_;
    std::vector<KeptKanji> places_;
    int line_number_ = 1;
    bool in_cdata_ = false;
    bool line_has_layer_ = false;
    int ruby_depth_ = 0;
    int paragraph_depth_ = 0;
    std::size_t stretch_begin_ = 0;
    std::size_t stretch_end_ = 0;
};

std::string_view cause_text(KeptKanjiCause cause) {
    switch (cause) {
        case KeptKanjiCause::NOT_READ: return "読みが見つかりません";
        case KeptKanjiCause::CDATA: return "CDATA の中はそのまま残します";
        case KeptKanjiCause::LAYER: return "layer の行はそのまま残します";
        case KeptKanjiCause::RUBY_FORM: return "そのまま残したルビの中です";
        case KeptKanjiCause::LONG_RUN: return "5900 バイトを超える文は解析しません";
        case KeptKanjiCause::OUTSIDE_TEXT: return "段落の外の文字列です";
    }
    return "";
}

}  // namespace

std::vector<KeptKanji> find_kept_kanji(std::string_view kana_document) { return Scanner(kana_document).run(); }

std::string kept_kanji_log_line(const KeptKanji& place) {
    return "かなに変換できなかった漢字: " + std::to_string(place.line) + " 行目 「" + place.kanji + "」 " +
           place.context + " （" + std::string(cause_text(place.cause)) + "）\n";
}

std::size_t report_kept_kanji(std::string_view kana_document, const std::string& log_path, std::FILE* err) {
    const std::vector<KeptKanji> places = find_kept_kanji(kana_document);
    if (places.empty()) return 0;
    std::string message = std::string(u8c(u8"かなに変換できなかった漢字: ")) + std::to_string(places.size()) +
                          u8c(u8" 文字");
    if (!log_path.empty()) {
        std::string lines = "\n";
        for (const KeptKanji& place : places) lines += kept_kanji_log_line(place);
        try {
            platform::appendFile(log_path, lines);
            message += std::string(u8c(u8" (ログ ")) + std::filesystem::path(log_path).filename().string() + ")";
        } catch (const platform::FileError&) {
            // The count is still reported; only the places are missing.
        }
    }
    std::fprintf(err, "%s\n", message.c_str());
    std::fflush(err);
    return places.size();
}

}  // namespace yomi

// No character of the text is lost on the whole road: one document of the evaluation sets' sentences and
// of words that the generated dictionary reads as a whole (the reading on the first kanji, "_"
// places for the silent ones: 今日 きょう_), each followed by punctuation, goes through the built
// Yomikit with MeCab. The ruby document with its rubies and silent separators taken off must equal
// the input byte for byte, and a kanji that the kana document keeps must be reported, place by
// place, in the run log. Literals are CP932 bytes.
//
// A second document puts a sample of the dictionary's words where the word search meets them next to
// a katakana word, a prefix kanji, a digit, a particle or kana words (ガス…の, 省エネ…の, ３…の), and
// counters written with ヵ or ヶ before a particle: every kanji is read, no "_" of a segmented reading
// reaches the kana document, and every ruby has a reading. tools/garble_hunt.py runs the same checks
// on many more words.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "annotator/app/run_annotation.h"
#include "annotator/reading/char_classes.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/process.h"
#include "annotator/app/tests/golden_files.h"
#include "platform/tests/scratch_folder.h"

namespace yomi {
namespace {

namespace fs = std::filesystem;

const fs::path kPlugIn = NDM_PLUGIN_DIR;

// Each kind of punctuation that may follow a word, taken in turn.
constexpr std::string_view kPunctuation[] = {"、", "。", "」", "！", "（", "…", "・"};
// Words of the kind that lost their last kanji before punctuation, each with every kind.
constexpr std::string_view kNamedWords[] = {"今日", "昨日", "明日", "今朝", "今年", "大人", "一昨日", "七夕",
                                            "眼鏡", "果物", "景色", "部屋", "土産", "下手", "五月雨", "田舎"};
// The sample of the dictionary's words: enough to meet every shape, few enough for the sanitizer
// build.
constexpr std::size_t kMaxSampledWords = 2400;
// Where the words of the second document stand ({} is the word), and its words of the sample.
constexpr std::string_view kContexts[][2] = {{"ガス", "の"}, {"省エネ", "の"}, {"３", "の"}, {"", "を"}, {"とても", "です"}};
constexpr std::size_t kMaxContextWords = 500;
// Counters of a numeral written with ヵ or ヶ, before a particle.
constexpr std::string_view kSmallKeCounters[] = {"三ヵ月後に", "十ヶ所の", "一ヵ月間の", "五ヶ国語を", "二ヶ年で"};

std::vector<std::string_view> characters(std::string_view text) {
    std::vector<std::string_view> out;
    for (std::size_t p = 0; p < text.size(); p += sjis_char_len(text, p)) {
        out.push_back(text.substr(p, std::min(sjis_char_len(text, p), text.size() - p)));
    }
    return out;
}

// A key of two kanji or more whose value is a kana reading followed by one "_" per further kanji.
bool read_as_a_whole(std::string_view key, std::string_view value) {
    const std::vector<std::string_view> kanji = characters(key);
    if (kanji.size() < 2) return false;
    for (std::string_view c : kanji) {
        if (c.size() != 2 || sjis_char_class(c) != kClassKanji) return false;
    }
    const std::size_t silent = kanji.size() - 1;
    if (value.size() <= silent || value.substr(value.size() - silent) != std::string(silent, '_')) return false;
    const std::string_view reading = value.substr(0, value.size() - silent);
    for (std::string_view c : characters(reading)) {
        const int cls = c.size() == 2 ? sjis_char_class(c) : kClassOther;
        if (cls != kClassHiragana && cls != kClassProlonged) return false;
    }
    return !reading.empty();
}

std::vector<std::string> whole_read_words() {
    std::vector<std::string> words;
    for (const std::string& line : platform::readLines(kPlugIn / "dictionary.txt")) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        const std::string_view rest = std::string_view(line).substr(tab + 1);
        if (read_as_a_whole(std::string_view(line).substr(0, tab), rest.substr(0, rest.find('\t')))) {
            words.push_back(line.substr(0, tab));
        }
    }
    return words;
}

// The sentences of every evaluation set (UTF-8 there), in CP932.
std::vector<std::string> evaluation_sentences() {
    std::vector<fs::path> sets;
    for (const auto& entry : fs::directory_iterator(fs::path(NDM_SOURCE_DIR) / "data" / "reading_eval")) {
        if (entry.path().extension() == ".tsv") sets.push_back(entry.path());
    }
    std::sort(sets.begin(), sets.end());
    std::vector<std::string> sentences;
    for (const fs::path& set : sets) {
        for (const std::string& line : platform::readLines(set)) {
            if (line.empty() || line[0] == '#') continue;
            sentences.push_back(platform::utf8ToCp932(line.substr(0, line.find('\t'))));
        }
    }
    return sentences;
}

std::string xml_escaped(std::string_view text) {
    std::string out;
    for (std::string_view c : characters(text)) {
        if (c == "&") out += "&amp;";
        else if (c == "<") out += "&lt;";
        else if (c == ">") out += "&gt;";
        else out += c;
    }
    return out;
}

// The ruby document with every <ruby><rb>B</rb><rt>R</rt></ruby> turned back into B and the silent
// separators taken off.
std::string without_rubies(std::string text) {
    constexpr std::string_view open = "<ruby><rb>", middle = "</rb><rt>", close = "</rt></ruby>";
    for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
        const std::size_t m = text.find(middle, at);
        const std::size_t e = m == std::string::npos ? m : text.find(close, m);
        if (e == std::string::npos) break;
        const std::string base = text.substr(at + open.size(), m - at - open.size());
        text.replace(at, e + close.size() - at, base);
        at += base.size();
    }
    for (std::size_t at = text.find(kSilentSeparator); at != std::string::npos; at = text.find(kSilentSeparator, at)) {
        text.erase(at, kSilentSeparator.size());
    }
    return text;
}

std::vector<std::string> paragraphs_of(const std::string& document) {
    std::vector<std::string> out;
    for (std::size_t at = document.find("<p>"); at != std::string::npos; at = document.find("<p>", at)) {
        at += 3;
        const std::size_t end = document.find("</p>", at);
        if (end == std::string::npos) break;
        out.push_back(document.substr(at, end - at));
        at = end;
    }
    return out;
}

bool holds_kanji(std::string_view text) {
    for (std::string_view c : characters(text)) {
        if (c.size() == 2 && sjis_char_class(c) == kClassKanji) return true;
    }
    return false;
}

// The "_" of a segmented reading, as a character (the trail byte of ダ is the same byte).
bool holds_underscore(std::string_view text) {
    const std::vector<std::string_view> chars = characters(text);
    return std::find(chars.begin(), chars.end(), "_") != chars.end();
}

// Words of the dictionary of one to four characters, each a kanji or kana, with a kanji among them.
std::vector<std::string> short_kanji_words() {
    std::vector<std::string> words;
    for (const std::string& line : platform::readLines(kPlugIn / "dictionary.txt")) {
        const std::string key = line.substr(0, line.find('\t'));
        const std::vector<std::string_view> chars = characters(key);
        if (chars.empty() || chars.size() > 4 || !holds_kanji(key)) continue;
        bool plain = true;
        for (std::string_view c : chars) {
            const int cls = c.size() == 2 ? sjis_char_class(c) : kClassOther;
            plain = plain && (cls == kClassKanji || cls == kClassHiragana || cls == kClassKatakana);
        }
        if (plain) words.push_back(key);
    }
    return words;
}

class TextKept : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string missing = testing_support::missing_yomikit_tools();
        if (!missing.empty()) GTEST_SKIP() << "not built: " << missing;
        ::setenv("YOMIKIT_ANSWER_MECAB", "no", 1);  // a MeCab that fails must fail the run
        ::setenv("YOMIKIT_ANSWER_UTF8", "no", 1);
    }
    void TearDown() override {
        ::unsetenv("YOMIKIT_ANSWER_MECAB");
        ::unsetenv("YOMIKIT_ANSWER_UTF8");
    }
    testing_support::ScratchFolder work_{"text_kept"};
};

TEST_F(TextKept, RubiesOffGiveTheInputAndTheKanaDocumentKeepsNoKanji) {
    std::vector<std::string> paragraphs = evaluation_sentences();
    ASSERT_FALSE(paragraphs.empty());
    // Named words start a sentence, followed by each kind of punctuation.
    for (std::string_view word : kNamedWords) {
        for (std::string_view mark : kPunctuation) paragraphs.push_back(std::string(word) + std::string(mark) + "雨が降った。");
    }
    // The sample: seven words a paragraph, each followed by the next kind of punctuation.
    const std::vector<std::string> words = whole_read_words();
    ASSERT_GT(words.size(), 1000u) << "the generated dictionary.txt holds few words read as a whole";
    const std::size_t stride = (words.size() + kMaxSampledWords - 1) / kMaxSampledWords;
    std::string paragraph;
    std::size_t taken = 0;
    for (std::size_t w = 0; w < words.size(); w += stride, ++taken) {
        paragraph += words[w] + std::string(kPunctuation[taken % std::size(kPunctuation)]);
        if (taken % 7 == 6) {
            paragraphs.push_back(paragraph);
            paragraph.clear();
        }
    }
    if (!paragraph.empty()) paragraphs.push_back(paragraph);

    std::string body;
    for (const std::string& p : paragraphs) body += "<p>" + xml_escaped(p) + "</p>\r\n";
    const std::string document = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<NolixDocument version=\"2.5\">\r\n"
                                 "<body>\r\n" + body + "</body>\r\n</NolixDocument>\r\n";
    const fs::path input = work_.path() / "words.ndm";
    platform::writeFileAtomic(input, document);

    // Ruby mode: the text of every paragraph stays as it was.
    ASSERT_EQ(platform::runAndWait(kPlugIn / "Yomikit", {"-i", input.string()}, work_.path()), 0);
    const std::string ruby = without_rubies(platform::readFile(work_.path() / "words_ruby.ndm"));
    if (ruby != document) {
        const std::vector<std::string> got = paragraphs_of(ruby);
        const std::vector<std::string> wanted = paragraphs_of(document);
        ASSERT_EQ(got.size(), wanted.size());
        int shown = 0;
        for (std::size_t i = 0; i < got.size() && shown < 20; ++i) {
            if (got[i] == wanted[i]) continue;
            ++shown;
            ADD_FAILURE() << "text lost:\n  input:  " << platform::cp932ToUtf8(wanted[i])
                          << "\n  rubies off: " << platform::cp932ToUtf8(got[i]);
        }
        EXPECT_EQ(ruby, document) << "outside the paragraphs";
    }

    // Kana mode: every kanji is read, or the run log names each place where one is kept.
    ASSERT_EQ(platform::runAndWait(kPlugIn / "Yomikit", {"-i", input.string(), "-makeHiraNDM"}, work_.path()), 0);
    const std::vector<std::string> kana = paragraphs_of(platform::readFile(work_.path() / "words.hira.ndm"));
    ASSERT_EQ(kana.size(), paragraphs.size());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < kana.size(); ++i) {
        for (std::string_view c : characters(kana[i])) {
            if (c.size() == 2 && sjis_char_class(c) == kClassKanji) ++kept;
        }
        if (holds_kanji(kana[i])) {
            std::printf("kanji kept:\n  input: %s\n  kana:  %s\n", platform::cp932ToUtf8(paragraphs[i]).c_str(),
                        platform::cp932ToUtf8(kana[i]).c_str());
        }
    }
    std::size_t reported = 0;
    for (const std::string& line : platform::readLines(work_.path() / "words_log.txt")) {
        if (line.starts_with("かなに変換できなかった漢字: ") && line.find(" 行目 「") != std::string::npos) ++reported;
    }
    EXPECT_EQ(reported, kept) << "kanji kept in the kana document and places of them in the run log";
}

TEST_F(TextKept, WordsBesideKatakanaDigitsAndParticlesKeepEveryReading) {
    const std::vector<std::string> words = short_kanji_words();
    ASSERT_GT(words.size(), 1000u);
    std::vector<std::string> paragraphs(std::begin(kSmallKeCounters), std::end(kSmallKeCounters));
    const std::size_t stride = (words.size() + kMaxContextWords - 1) / kMaxContextWords;
    std::size_t taken = 0;
    for (std::size_t w = 0; w < words.size(); w += stride, ++taken) {
        const auto& context = kContexts[taken % std::size(kContexts)];
        paragraphs.push_back(std::string(context[0]) + words[w] + std::string(context[1]) + "。");
    }
    std::string body;
    for (const std::string& p : paragraphs) body += "<p>" + xml_escaped(p) + "</p>\r\n";
    const fs::path input = work_.path() / "contexts.ndm";
    platform::writeFileAtomic(input, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<NolixDocument version=\"2.5\">\r\n"
                                     "<body>\r\n" + body + "</body>\r\n</NolixDocument>\r\n");

    // The kana document, with MeCab and without it: no kanji left, no "_".
    for (const bool with_mecab : {true, false}) {
        SCOPED_TRACE(with_mecab ? "with MeCab" : "without MeCab");
        if (!with_mecab) {
            ::setenv("YOMIKIT_MECAB", "", 1);
            ::setenv("YOMIKIT_ANSWER_MECAB", "yes", 1);
        }
        const int status = platform::runAndWait(kPlugIn / "Yomikit", {"-i", input.string(), "-makeHiraNDM"}, work_.path());
        ::unsetenv("YOMIKIT_MECAB");
        ::setenv("YOMIKIT_ANSWER_MECAB", "no", 1);
        ASSERT_EQ(status, 0);
        const std::vector<std::string> kana = paragraphs_of(platform::readFile(work_.path() / "contexts.hira.ndm"));
        ASSERT_EQ(kana.size(), paragraphs.size());
        int shown = 0;
        for (std::size_t i = 0; i < kana.size() && shown < 20; ++i) {
            if (!holds_kanji(kana[i]) && !holds_underscore(kana[i])) continue;
            ++shown;
            ADD_FAILURE() << "reading lost or garbled:\n  input: " << platform::cp932ToUtf8(paragraphs[i])
                          << "\n  kana:  " << platform::cp932ToUtf8(kana[i]);
        }
    }

    // The ruby document: the text kept, every ruby with a reading of kana.
    ASSERT_EQ(platform::runAndWait(kPlugIn / "Yomikit", {"-i", input.string()}, work_.path()), 0);
    const std::string document = platform::readFile(work_.path() / "contexts_ruby.ndm");
    const std::vector<std::string> ruby = paragraphs_of(document);
    ASSERT_EQ(ruby.size(), paragraphs.size());
    int shown = 0;
    for (std::size_t i = 0; i < ruby.size() && shown < 20; ++i) {
        bool bad = paragraphs_of("<p>" + without_rubies(ruby[i]) + "</p>").front() != xml_escaped(paragraphs[i]);
        for (std::size_t at = ruby[i].find("<rt>"); at != std::string::npos && !bad; at = ruby[i].find("<rt>", at + 4)) {
            const std::size_t end = ruby[i].find("</rt>", at);
            const std::string rt = ruby[i].substr(at + 4, end == std::string::npos ? 0 : end - at - 4);
            bad = rt.empty() || holds_underscore(rt);
        }
        if (!bad) continue;
        ++shown;
        ADD_FAILURE() << "ruby garbled:\n  input: " << platform::cp932ToUtf8(paragraphs[i])
                      << "\n  ruby:  " << platform::cp932ToUtf8(ruby[i]);
    }
}

}  // namespace
}  // namespace yomi

// Word extraction: the corpus documents, the in-process sort of the word list, and the word
// documents with their bracket list and dictionary lines.
#include "annotator/app/word_extraction.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "annotator/app/cleanup_passes.h"
#include "annotator/app/document_preparation.h"
#include "annotator/app/ruby_markup.h"
#include "annotator/app/text_helpers.h"
#include "annotator/reading/char_classes.h"
#include "annotator/reading/dictionaries.h"
#include "annotator/reading/yomi_data.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/output_naming.h"

namespace yomi {
using platform::u8c;
namespace fs = std::filesystem;
namespace {

// At most this many .txt files of the Source folder are read; after sorting by path, the rest are
// dropped.
constexpr std::size_t kMaxSourceFiles = 30;
// Each 2000th line of the sorted list starts a new word document. The count covers every line,
// including lines that are skipped.
constexpr std::size_t kLinesPerWordDocument = 2000;
constexpr int kGroupWarning = 1000;

// Splits on every TAB and keeps empty fields. A line without TAB gives one field, and "a\t\tb"
// gives three fields with an empty middle one.
std::vector<std::string> split_fields(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.emplace_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    return fields;
}

// Steps through the text one character at a time, using sjis_char_len, and stops at the first
// kanji.
bool has_kanji(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); i += sjis_char_len(text, i)) {
        if (sjis_char_class(text.substr(i)) == kClassKanji) return true;
    }
    return false;
}

// The plain kana of a voiced or semi-voiced hiragana (the equivalence of compare_kana_span).
std::string_view plain_kana(std::string_view ch) {
    // The two tables run in parallel, two bytes per character, so each voiced entry maps to the
    // plain kana at the same offset. Both ば and ぱ give は. Any character not in the table,
    // including a one-byte one, comes back unchanged.
    static constexpr std::string_view kVoiced = "がぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽ";
    static constexpr std::string_view kPlain = "かきくけこさしすせそたちつてとはひふへほはひふへほ";
    for (std::size_t i = 0; i < kVoiced.size(); i += 2) {
        if (kVoiced.substr(i, 2) == ch) return kPlain.substr(i, 2);
    }
    return ch;
}

// The file's text; false when it cannot be read, after a message that says why when tell is set
// (the callers that have their own message do not).
bool read_text(const std::string& path, std::string& text, bool tell = false) {
    try {
        text = platform::readFile(path);
        return true;
    } catch (const platform::FileError& e) {
        if (tell) platform::showMessage("Error", e.what());
        return false;
    }
}

// Writes through platform::writeFileAtomic. On failure it always shows the error before returning
// false.
bool write_text(const fs::path& path, std::string_view data) {
    try {
        platform::writeFileAtomic(path, data);
        return true;
    } catch (const platform::FileError& e) {
        platform::showMessage("Error", e.what());
        return false;
    }
}

// The name of word document number (1, 2, ...) of the word output.
std::string word_document_path(const std::string& output_path, int number) {
    // Numbers below 10 get a leading zero, so 3 gives "_03.ndmx" and 12 gives "_12.ndmx". The
    // suffix is handed to platform::replaceExtension with the output path.
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, number < 10 ? "_0%d.ndmx" : "_%d.ndmx", number);
    return platform::replaceExtension(output_path, suffix);
}

}  // namespace

// The generator's four fields pass through escape_markup, so an &, < or > in them cannot break the
// markup. The string ends inside the opened contents element, which word_document_footer closes.
std::string word_document_header(const GeneratorInfo& g) {
    return "<?xml version=\"1.0\" encoding=\"shift_jis\"?><NolixDocument version=\"3.2\">\n<head>\n"
           "<generator name=\"" + escape_markup(g.name) + "\" version=\"" + escape_markup(g.version) +
           "\" product_version=\"" + escape_markup(g.product_version) + "\" date=\"" + escape_markup(g.date) +
           "\"/>\n"
           "<paper oriantation=\"vert\" margin=\"20,20,20,25\"/>\n</head>\n"
           "<body fontsize=\"12pt\" fontface=\"ＭＳ Ｐ明朝\">\n<section>\n<contents>\n";
}

std::string_view word_document_footer() { return "</contents></section></body></NolixDocument>"; }

// Walks whole characters with sjis_char_len. Only one-byte &, < and > are replaced by entities;
// each two-byte character is copied as it stands.
std::string escape_markup(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t len = sjis_char_len(text, i);
        if (len == 1 && text[i] == '&') {
            out += "&amp;";
        } else if (len == 1 && text[i] == '<') {
            out += "&lt;";
        } else if (len == 1 && text[i] == '>') {
            out += "&gt;";
        } else {
            out.append(text.substr(i, len));
        }
        i += len;
    }
    return out;
}

// Drops runs of ASCII digits. When a katakana character follows the run, only the run's first
// digit is kept, turned to full width by digits_to_fullwidth: "3ページ" becomes "３ページ" and "5年"
// becomes "年". Every other character is copied whole.
std::string corpus_sentence(std::string_view line) {
    std::string out;
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] >= '0' && line[i] <= '9') {
            std::size_t e = i;
            while (e < line.size() && line[e] >= '0' && line[e] <= '9') ++e;
            if (e < line.size() && sjis_char_class(line.substr(e)) == kClassKatakana) {
                out += digits_to_fullwidth(line.substr(i, 1));
            }
            i = e;
            continue;
        }
        const std::size_t len = sjis_char_len(line, i);
        out.append(line.substr(i, len));
        i += len;
    }
    return out;
}

// A leading を is always removed. One of the particles below is removed only when the line has at
// least two characters, starts with a two-byte character, and its second character is not
// hiragana. So "は東京" gives "東京", while "はし" stays as it is.
std::string corpus_phrase(std::string_view line) {
    if (line.starts_with("を")) return std::string(line.substr(2));
    // Two bytes per particle, the same step that the loop uses.
    static constexpr std::string_view kParticles = "がでとにのはへや";
    if (line.size() >= 4 && sjis_char_len(line, 0) == 2 && sjis_char_class(line.substr(2)) != kClassHiragana) {
        for (std::size_t i = 0; i < kParticles.size(); i += 2) {
            if (line.starts_with(kParticles.substr(i, 2))) return std::string(line.substr(2));
        }
    }
    return std::string(line);
}

bool make_phrases_document(const fs::path& folder, AnnotationRun& run) {
    const fs::path sentences = folder / "Sentences_org.ndmx";
    std::string document = word_document_header();

    std::vector<fs::path> sources;
    std::error_code ec;
    fs::directory_iterator it(folder / "Source", ec);
    // A missing Source folder gives no message, only an empty source list. After any other error,
    // ec stays set, so the loop below does not run.
    if (ec && ec != std::errc::no_such_file_or_directory) {
        platform::showMessage("Error", "file list error");
    }
    // Listing stops at the first error from increment or is_regular_file, keeping only the files
    // found so far.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() == ".txt" && it->is_regular_file(ec)) sources.push_back(p);
    }
    // Sorting by path makes both the choice of the first 30 files and the order of their sentences
    // independent of the listing order.
    std::sort(sources.begin(), sources.end());
    if (sources.size() > kMaxSourceFiles) sources.resize(kMaxSourceFiles);
    if (sources.empty()) {
        std::printf("no file.\n");
        write_text(sentences, document);
        return false;
    }
    for (const fs::path& source : sources) {
        std::string text;
        // A file that cannot be read is skipped after its message, and the other files are still
        // used.
        if (!read_text(source.string(), text, true)) continue;
        for (const std::string& line : platform::splitLines(text)) {
            // A line of two bytes or fewer, that is at most one two-byte character, is not a
            // sentence.
            if (line.size() <= 2) continue;
            document += "<p>" + escape_markup(corpus_sentence(line)) + "</p>\n";
        }
    }
    document += word_document_footer();
    if (!write_text(sentences, document)) return false;

    // Both init_resources and a MeCab path are needed before the segmentation pass.
    if (!init_resources(run) || run.mecab_path.empty()) return false;
    const std::string phrases_path = platform::replaceExtension(sentences.string(), "_Phrases.txt");
    // The run is switched to word-segmentation mode with word_flag off before write_phrases_file
    // reads it. These settings stay on run after this function returns.
    run.word_flag = false;
    run.mode = AnnotationMode::WORD_SEGMENTATION;
    if (!write_phrases_file(sentences.string(), phrases_path, run)) return false;
    std::string phrases;
    if (!read_text(phrases_path, phrases, true)) return false;
    std::string out = word_document_header();
    for (const std::string& line : platform::splitLines(phrases)) {
        if (line.size() <= 2) continue;
        out += "<p>" + escape_markup(corpus_phrase(line)) + "</p>\n";
    }
    out += word_document_footer();
    return write_text(folder / "Phrases.ndmx", out);
}

// The key covers the first two fields, or the whole line when it has fewer than two TABs. Each
// voiced two-byte kana in it is replaced by its plain form. Lines that differ only in voicing
// therefore get the same plain part and sort next to each other.
std::string word_list_sort_key(std::string_view line) {
    const std::size_t first_tab = line.find('\t');
    const std::size_t second_tab = first_tab == std::string_view::npos ? first_tab : line.find('\t', first_tab + 1);
    const std::string_view key = line.substr(0, second_tab);
    std::string plain;
    for (std::size_t i = 0; i < key.size(); i += sjis_char_len(key, i)) {
        const std::size_t len = sjis_char_len(key, i);
        plain.append(len == 2 ? plain_kana(key.substr(i, 2)) : key.substr(i, 1));
    }
    // The key itself after a separator that sorts before every text byte, so that the plain key
    // decides first and the exact key second.
    plain += '\0';
    plain.append(key);
    return plain;
}

// Reads the file without read_text's own message and shows a missing-input message instead. Each
// line is written back with a line feed, including a last line that had none.
bool sort_text_file(const std::string& input_path, const std::string& output_path) {
    std::string text;
    if (!read_text(input_path, text)) {
        platform::showMessage("Error", u8c(u8"Input ファイルが見つかりません"));
        return false;
    }
    struct Keyed {
        std::string key;
        std::string line;
    };
    std::vector<Keyed> lines;
    for (std::string& line : platform::splitLines(text)) {
        std::string key = word_list_sort_key(line);
        lines.push_back({std::move(key), std::move(line)});
    }
    // The stable sort keeps lines with identical keys in their file order, which later decides
    // which line wins a group.
    std::stable_sort(lines.begin(), lines.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    std::string out;
    for (const Keyed& k : lines) out += k.line + "\n";
    return write_pass_output(input_path, output_path, out);
}

// Splits the word into records with split_word_reading. Kanji records become ruby with the escaped
// reading; when kanji_readings is given, "（reading）" is appended to it for each kanji record.
// Other records are escaped text. Empty records with a " " reading become kSilentSpace, and other
// empty records leave nothing.
void word_ruby_markup(std::string_view word, std::string_view reading, std::string& markup,
                      std::string* kanji_readings) {
    markup.clear();
    if (kanji_readings) kanji_readings->clear();
    YomiArray records;
    const int n = split_word_reading(word, reading, records, 1, 0);
    for (int k = 0; k < n; ++k) {
        const YomiData& r = records[static_cast<std::size_t>(k)];
        if (r.surface.empty()) {
            if (r.reading == " ") markup += kSilentSpace;
            continue;
        }
        if (sjis_char_class(r.surface) == kClassKanji) {
            append_ruby(markup, r.surface, escape_markup(r.reading));
            if (kanji_readings) *kanji_readings += "（" + escape_markup(r.reading) + "）";
        } else {
            markup += escape_markup(r.surface);
        }
    }
}

// Joins consecutive kanji records into one run followed by its whole reading. A non-kanji record
// or an empty record closes the run, and an empty record read as " " adds ｜. For example, 漢/かん,
// 字/じ, の gives "漢字《かんじ》の".
void word_bracket_form(std::string_view word, std::string_view reading, std::string& out) {
    out.clear();
    YomiArray records;
    const int n = split_word_reading(word, reading, records, 1, 0);
    std::string kanji;
    std::string kanji_reading;
    auto close_run = [&] {
        if (kanji.empty()) return;
        out += kanji + "《" + kanji_reading + "》";
        kanji.clear();
        kanji_reading.clear();
    };
    for (int k = 0; k < n; ++k) {
        const YomiData& r = records[static_cast<std::size_t>(k)];
        if (r.surface.empty()) {
            close_run();
            if (r.reading == " ") out += "｜";
            continue;
        }
        if (sjis_char_class(r.surface) == kClassKanji) {
            kanji += r.surface;
            kanji_reading += r.reading;
        } else {
            close_run();
            out += r.surface;
        }
    }
    close_run();
}

namespace {

// What write_word_documents writes, gathered group by group.
struct WordOutputs {
    // Chosen lines, one per group, each with a line feed.
    std::string words;
    std::string brackets;
    // Stem and split-reading lines for the dictionary file.
    std::string dictionary;
    // Starts with one open document; begin_next_document closes it and opens the next.
    std::vector<std::string> documents{word_document_header()};

    // A group of the word list, by its chosen line and that line's fields.
    void add_group(const std::vector<std::string>& chosen, const std::string& chosen_line) {
        // The caller passes only lines of five or more fields. Fields 3 and 4 are what
        // collect_word_list writes as the word with its neighbours' text and their space-separated
        // split readings. Field 1, the stem, goes to the dictionary only when it has at least 4
        // bytes.
        words += chosen_line + "\n";
        std::string markup;
        std::string readings;
        word_ruby_markup(chosen[3], chosen[4], markup, &readings);
        documents.back() += "<p>" + markup + "\t" + readings + "</p>\n";
        std::string bracket;
        word_bracket_form(chosen[3], chosen[4], bracket);
        brackets += bracket + "\n";
        if (chosen[1].size() >= 4) dictionary += chosen[1] + "\t" + chosen[2] + "\n";
    }

    void begin_next_document() {
        documents.back() += word_document_footer();
        documents.push_back(word_document_header());
    }

    // Writes the word list, then the word documents numbered from 1, then the bracket list, then
    // DictionaryData.txt in the output's folder. It stops at the first write that fails.
    bool write(const std::string& sorted_path, const std::string& output_path) const {
        if (!write_pass_output(sorted_path, output_path, words)) return false;
        for (std::size_t d = 0; d < documents.size(); ++d) {
            if (!write_pass_output(sorted_path, word_document_path(output_path, static_cast<int>(d + 1)), documents[d])) {
                return false;
            }
        }
        const std::string bracket_path = platform::replaceExtension(output_path, u8c(u8"_括弧書き.txt"));
        const fs::path dictionary_path = fs::path(output_path).parent_path() / "DictionaryData.txt";
        return write_pass_output(sorted_path, bracket_path, brackets) &&
               write_pass_output(sorted_path, dictionary_path.string(), dictionary);
    }
};

}  // namespace

bool write_word_documents(const std::string& sorted_path, const std::string& output_path) {
    std::string text;
    if (!read_text(sorted_path, text)) {
        platform::showMessage("Error", u8c(u8"Input ファイルが見つかりません"));
        return false;
    }
    // When the output file name starts with "Kanji", lines whose stem has no kanji are skipped.
    const bool kanji_only = fs::path(output_path).filename().string().starts_with("Kanji");
    WordOutputs out;
    // The group being gathered: its key, its chosen line (the first with the longest field 3).
    bool in_group = false;
    std::string group_key;
    std::vector<std::string> chosen;
    std::string chosen_line;
    int group_lines = 0;
    std::size_t count = 0;
    for (const std::string& line : platform::splitLines(text)) {
        // The split happens before this line is handled. A pending group is added later, so it
        // lands in the new document even though its lines came before the split.
        if (++count % kLinesPerWordDocument == 0) out.begin_next_document();
        std::vector<std::string> fields = split_fields(line);
        // A short line neither starts nor ends a group.
        if (fields.size() < 5) continue;
        if (kanji_only && !has_kanji(fields[1])) continue;
        const std::string key = fields[0] + "\t" + fields[1];
        // Builds the corpus documents in two passes. First it writes Sentences_org.ndmx from the
        // Source folder's .txt files. Then it runs the annotator over that document in
        // word-segmentation mode and turns the resulting _Phrases.txt into Phrases.ndmx. It
        // returns false at the first step that fails or when there is no source file.
        if (in_group && key.size() == group_key.size() &&
            compare_kana_span(key, 0, group_key, 0, static_cast<int>(key.size())) == 0) {
            // The warning repeats for each line beyond the 1000th. The key is converted for the
            // console.
            if (++group_lines > kGroupWarning) {
                std::printf(u8c(u8"同じ単語が1000個以上ありました。（%s）\n"), platform::cp932ToUtf8(key).c_str());
            }
            // Only a strictly longer field 3 replaces the choice, so on ties the earliest line
            // stays.
            if (fields[3].size() > chosen[3].size()) {
                chosen = std::move(fields);
                chosen_line = line;
            }
            continue;
        }
        // A new key closes the previous group before this line starts its own.
        if (in_group) out.add_group(chosen, chosen_line);
        in_group = true;
        group_key = key;
        group_lines = 1;
        chosen = std::move(fields);
        chosen_line = line;
    }
    if (in_group) out.add_group(chosen, chosen_line);
    // Closes the last document, which may hold no paragraphs if the split fell at the end.
    out.documents.back() += word_document_footer();
    return out.write(sorted_path, output_path);
}

}  // namespace yomi

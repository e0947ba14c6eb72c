// Loading the reading dictionaries with their index files (rebuilt when stale or damaged), the check
// of dictionary lines, the correction dictionary and the lookups on the process-wide dictionaries.
#include "annotator/reading/dictionaries.h"

#include <fstream>
#include <span>
#include <ostream>
#include <stdexcept>
#include <system_error>

#include "annotator/reading/char_classes.h"
#include "annotator/reading/kana_alignment.h"
#include "annotator/reading/word_matcher.h"
#include "platform/encoding.h"

#include <sys/stat.h>

namespace yomi {

namespace {

namespace fs = std::filesystem;

std::string utf8(const char* cp932_text) { return platform::cp932ToUtf8(cp932_text); }

fs::path with_suffix(const fs::path& path, const char* suffix) {
    fs::path p = path;
    p += suffix;
    return p;
}

bool exists_file(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool readable(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return static_cast<bool>(in);
}

// The index files need rebuilding: missing, their text is newer, or the sizes disagree.
bool index_stale(const fs::path& path) {
    const auto index_path = with_suffix(path, ".index");
    const auto text_copy = with_suffix(path, ".text");
    if (!readable(index_path)) return true;
    if (!exists_file(path)) return false;
    std::error_code ec1, ec2, ec3;
    const auto text_time = fs::last_write_time(path, ec1);
    const auto index_time = fs::last_write_time(index_path, ec2);
    if (!ec1 && !ec2 && text_time > index_time) return true;
    const auto text_size = fs::file_size(path, ec1);
    const auto copy_size = fs::file_size(text_copy, ec3);
    return ec3 || (!ec1 && text_size != copy_size);
}

// Rebuild: report bad lines, then index the text (saved beside it when the folder allows).
int rebuild(const fs::path& path, DictIndex& index, std::ostream* error_file) {
    check_dictionary_file(path, error_file);
    index.build(path);
    return index.ready() ? index.count() : 0;
}

int open_dictionary_impl(const fs::path& path, DictIndex& index, std::ostream* error_file, bool force_rebuild) {
    const bool have_text = readable(path);
    if (have_text && (force_rebuild || index_stale(path))) return rebuild(path, index, error_file);
    const int n = index.load(path);
    if (index.ready()) return n;
    // Damaged or unreadable index files: rebuild them from the text when there is one.
    if (have_text) return rebuild(path, index, error_file);
    return 0;
}

bool split_line(std::string_view line, std::string_view& key, std::string_view& value) {
    const auto tab = line.find('\t');
    key = line.substr(0, tab);
    if (tab == std::string_view::npos) {
        value = {};
        return false;
    }
    value = line.substr(tab + 1);
    value = value.substr(0, value.find('\t'));
    return true;
}

}  // namespace

void ReadingDictionaries::reset() { *this = ReadingDictionaries{}; }

ReadingDictionaries& dictionaries() {
    static ReadingDictionaries instance;
    return instance;
}

int open_dictionary(const fs::path& path, DictIndex& index, std::ostream* error_file) {
    return open_dictionary_impl(path, index, error_file, path.filename() == "tempDictionary.txt");
}

int check_dictionary_file(const fs::path& path, std::ostream* error_file) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    int good = 0;
    std::string line;
    while (std::getline(in, line)) {
        const bool had_lf = !in.eof();
        // A piece of at most two bytes, its line feed counted, is not a dictionary line.
        if (line.size() + (had_lf ? 1 : 0) <= 2) continue;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string_view key, value;
        split_line(line, key, value);
        if (key.empty() || value.empty() || key.size() >= kMaxDictionaryFieldBytes ||
            value.size() >= kMaxDictionaryFieldBytes) {
            if (error_file) *error_file << line << '\n';
            continue;
        }
        ++good;
    }
    if (error_file) error_file->flush();
    return good;
}

namespace {

// The stamp of a dictionary for its saved image: its text's, or that of its index file where the
// text is missing (the main dictionary may come as index files alone).
SourceStamp stamp_of(const fs::path& path) {
    const auto stamp = [](const fs::path& p, SourceStamp& s) {
        struct stat st {};
        if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
        s.size = static_cast<std::int64_t>(st.st_size);
        s.time_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        return true;
    };
    SourceStamp s;
    if (stamp(path, s)) return s;
    if (stamp(with_suffix(path, ".index"), s)) {
        s.size = -2 - s.size;
        return s;
    }
    return {};
}

struct LoadedDictionary {
    const fs::path* path;
    DictIndex* index;
    SourceStamp stamp;
};

// Takes the six dictionaries from their saved image when it was built from the texts as they are
// now and every index file is still there.
bool use_saved_image(const fs::path& image_path, std::span<LoadedDictionary> six) {
    for (const LoadedDictionary& d : six) {
        if (d.stamp.size == -1 || !exists_file(with_suffix(*d.path, ".index"))) return false;
    }
    std::string why;
    auto image = DictionaryImage::map_file(image_path, why);
    if (!image || image->dictionaries() != static_cast<int>(six.size())) return false;
    for (std::size_t k = 0; k < six.size(); ++k) {
        if (image->stamp(static_cast<int>(k)) != six[k].stamp) return false;
    }
    for (std::size_t k = 0; k < six.size(); ++k) {
        six[k].index->use_image(image, static_cast<int>(k));
    }
    return true;
}

// One image of the six loaded dictionaries, shared by them and saved for the next runs (when the
// folder allows).
void share_image(const fs::path& image_path, std::span<LoadedDictionary> six) {
    std::vector<ImageSource> sources;
    for (const LoadedDictionary& d : six) {
        ImageSource source = d.index->source();
        source.stamp = d.stamp;
        sources.push_back(source);
    }
    auto image = DictionaryImage::build(sources);
    std::string why;
    image->save(image_path, why);
    for (std::size_t k = 0; k < six.size(); ++k) six[k].index->use_image(image, static_cast<int>(k));
}

}  // namespace

bool load_dictionaries(const fs::path& dictionary, const fs::path& gobi, const fs::path& onyomi,
                       const fs::path& kunyomi, const fs::path& bunmyakuizon, const fs::path& unit_table,
                       const fs::path& error_file) {
    auto& d = dictionaries();
    d.paths = {dictionary, gobi, onyomi, kunyomi, bunmyakuizon, unit_table, error_file};
    d.dictionaries_loaded = true;
    d.load_error.clear();
    std::ofstream errors(error_file, std::ios::binary | std::ios::trunc);
    std::ostream* err = errors ? &errors : nullptr;

    LoadedDictionary six[] = {
        {&dictionary, &d.dictionary_index, {}}, {&unit_table, &d.unit_table_index, {}},
        {&gobi, &d.gobi_index, {}},             {&onyomi, &d.onyomi_index, {}},
        {&kunyomi, &d.kunyomi_index, {}},       {&bunmyakuizon, &d.bunmyakuizon_index, {}},
    };
    for (LoadedDictionary& one : six) one.stamp = stamp_of(*one.path);
    const fs::path image_path = dictionary_image_path(dictionary);
    if (use_saved_image(image_path, six)) return true;

    auto failed = [&](const fs::path& p, const std::string& why) {
        d.load_error = p.string() + ": " + why;
        return false;
    };

    // The main dictionary may come as index files alone.
    if (!readable(dictionary) && !readable(with_suffix(dictionary, ".index"))) {
        return failed(dictionary, utf8("辞書ファイルがありません"));
    }
    open_dictionary(dictionary, d.dictionary_index, err);
    if (!d.dictionary_index.ready()) return failed(dictionary, d.dictionary_index.error());

    const std::pair<const fs::path*, DictIndex*> rest[] = {
        {&unit_table, &d.unit_table_index}, {&gobi, &d.gobi_index},       {&onyomi, &d.onyomi_index},
        {&kunyomi, &d.kunyomi_index},       {&bunmyakuizon, &d.bunmyakuizon_index},
    };
    for (const auto& [path, index] : rest) {
        if (!readable(*path)) return failed(*path, utf8("辞書ファイルを開けません"));
        open_dictionary(*path, *index, err);
        if (!index->ready()) return failed(*path, index->error());
    }
    share_image(image_path, six);
    return true;
}

fs::path dictionary_image_path(const fs::path& dictionary) {
    return dictionary.parent_path() / "reading_dictionaries.image";
}

int load_correction_dictionary(const fs::path& path) {
    auto& d = dictionaries();
    d.correction_entries = open_dictionary_impl(path, d.temp_dictionary_index, nullptr, true);
    return d.correction_entries;
}

bool release_dictionaries() { return true; }

int correction_entry_count() { return dictionaries().correction_entries; }

int lookup_correction_reading(std::string_view key, std::string& value) {
    value.clear();
    const auto& d = dictionaries();
    if (d.correction_entries <= 0) return 0;
    const auto v = d.temp_dictionary_index.find(key);
    if (!v) return 0;
    value.assign(*v);
    return static_cast<int>(value.size());
}

namespace {

constexpr std::size_t kMaxCorrectionFieldBytes = 200;

bool has_two_byte_char(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); i += sjis_char_len(text, i)) {
        if (sjis_char_len(text, i) == 2) return true;
    }
    return false;
}

// Start offsets of the characters of text.
std::vector<std::size_t> char_starts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); i += sjis_char_len(text, i)) starts.push_back(i);
    return starts;
}

int class_at(std::string_view text, std::size_t pos) { return sjis_char_class(text.substr(pos)); }

// True when the last whole character of text is the single byte c (a trail byte can look like
// "_", as in ダ).
bool ends_with_char(std::string_view text, char c) {
    if (text.empty()) return false;
    std::size_t last = 0;
    for (std::size_t i = 0; i < text.size(); i += sjis_char_len(text, i)) last = i;
    return last == text.size() - 1 && text[last] == c;
}

std::string without_underscores(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += sjis_char_len(text, i)) {
        if (text[i] != '_' || sjis_char_len(text, i) != 1) out.append(text.substr(i, sjis_char_len(text, i)));
    }
    return out;
}

// Quotation marks around a word or a reading: the user's typing, never part of it.
bool is_quote(std::string_view c) {
    return c == "\"" || c == "'" || c == "“" || c == "”" || c == "‘" || c == "’" || c == "＂" || c == "＇";
}

// Takes the quotation marks out of text; true when there were any.
bool remove_quotes(std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += sjis_char_len(text, i)) {
        const std::string_view c = std::string_view(text).substr(i, sjis_char_len(text, i));
        if (!is_quote(c)) out.append(c);
    }
    const bool removed = out.size() != text.size();
    text = std::move(out);
    return removed;
}

// A reading holds no kanji and no single-byte text but its separators: blanks between words and
// underscores between characters (kana, ー and full-width marks such as ＮＵＭ are its text).
bool is_reading_text(std::string_view reading) {
    for (std::size_t i = 0; i < reading.size(); i += sjis_char_len(reading, i)) {
        if (sjis_char_len(reading, i) == 1) {
            if (reading[i] != ' ' && reading[i] != '_') return false;
        } else if (sjis_char_class(reading.substr(i, 2)) == kClassKanji) {
            return false;
        }
    }
    return true;
}

// Leading blanks go, a run of blanks becomes one, and a blank next to an underscore replaces it
// (the word space is the stronger separator); true when anything changed.
bool normalize_separators(std::string& reading) {
    std::vector<std::string_view> chars;  // whole characters, so that a trail byte is never taken for "_"
    for (std::size_t i = 0; i < reading.size(); i += sjis_char_len(reading, i)) {
        const std::string_view c = std::string_view(reading).substr(i, sjis_char_len(reading, i));
        if (c == " ") {
            while (!chars.empty() && chars.back() == "_") chars.pop_back();
            if (!chars.empty() && chars.back() != " ") chars.push_back(c);
            continue;
        }
        if (c == "_" && !chars.empty() && chars.back() == " ") continue;
        chars.push_back(c);
    }
    std::string out;
    for (std::string_view c : chars) out.append(c);
    const bool normalised = out != reading;
    reading = std::move(out);
    return normalised;
}

}  // namespace

bool normalize_correction_entry(std::string& line, bool& changed) {
    changed = false;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.size() <= 1) return false;

    const auto tab = line.find('\t');
    std::string key = line.substr(0, tab);
    std::string reading;
    if (tab != std::string::npos) {
        const std::string rest = line.substr(tab + 1);
        reading = rest.substr(0, rest.find('\t'));
    }
    if (key.size() > kMaxCorrectionFieldBytes || reading.size() > kMaxCorrectionFieldBytes) return false;
    // Keys of single-byte text (English words and the like) are used as they stand.
    if (!has_two_byte_char(key)) return true;

    // Full-width spaces in the reading become blanks.
    for (std::size_t i = 0; i < reading.size(); i += sjis_char_len(reading, i)) {
        if (reading.compare(i, 2, "\x81\x40") == 0) reading.replace(i, 2, " ");
    }
    // Quotation marks and runs of blanks, which would otherwise be read as kana and word spaces.
    if (remove_quotes(key)) changed = true;
    if (remove_quotes(reading)) changed = true;
    if (normalize_separators(reading)) changed = true;
    while (!key.empty() && key.front() == ' ') {
        key.erase(0, 1);
        changed = true;
    }
    while (key.size() > 1 && key.back() == ' ') {
        key.pop_back();
        changed = true;
    }
    while (reading.size() > 1 && (ends_with_char(reading, ' ') || ends_with_char(reading, '_'))) {
        reading.pop_back();
        changed = true;
    }
    if (key.empty() || reading.empty() || reading == " " || reading == "_" || !is_reading_text(reading)) return false;

    // Okurigana: the common hiragana tail of key and reading.
    const std::vector<std::size_t> key_chars = char_starts(key);
    std::size_t key_stem = key.size();
    std::size_t reading_stem = reading.size();
    for (std::size_t c = key_chars.size(); c > 0; --c) {
        const std::size_t pos = key_chars[c - 1];
        if (key_stem - pos != 2 || reading_stem < 2 || class_at(key, pos) != kClassHiragana) break;
        if (key.compare(pos, 2, reading, reading_stem - 2, 2) != 0) break;
        key_stem = pos;
        reading_stem -= 2;
    }
    std::string stem = reading.substr(0, reading_stem);
    std::string tail = reading.substr(reading_stem);
    const std::string_view key_part = std::string_view(key).substr(0, key_stem);
    // The separator before the okurigana belongs to the tail: it is not one between kanji.
    if (!tail.empty() && ends_with_char(stem, '_')) {
        stem.pop_back();
        tail.insert(0, "_");
    } else if (!tail.empty() && key_stem >= 2 && stem.size() >= 2 &&
               class_at(key, char_starts(key_part).back()) == kClassKanji &&
               class_at(stem, char_starts(stem).back()) == kClassHiragana) {
        tail.insert(0, "_");
        changed = true;
    }

    // Kanji of the key's stem that are followed by another character: each needs a separator.
    int kanji_boundaries = 0;
    const std::vector<std::size_t> stem_chars = char_starts(key_part);
    for (std::size_t c = 0; c < stem_chars.size(); ++c) {
        if (key_part[stem_chars[c]] == ' ') return false;
        if (c + 1 < stem_chars.size() && class_at(key_part, stem_chars[c]) == kClassKanji) ++kanji_boundaries;
    }
    int separators = 0;
    for (std::size_t i = 0; i < stem.size();) {
        if (stem[i] == '_' && i + 1 < stem.size() && stem[i + 1] == ' ') {
            stem.erase(i, 1);
            changed = true;
            continue;
        }
        if (stem[i] == '_' || stem[i] == ' ') ++separators;
        i += sjis_char_len(stem, i);
    }
    if (kanji_boundaries == separators) {
        line = key + "\t" + stem + tail;
        return true;
    }

    // Let the alignment find the separators; the old underscores are not kana and are left out.
    const std::string kana = without_underscores(stem);
    YomiArray records;
    if (align_reading(kana, key_part, records) <= 0) return false;
    std::string rebuilt = records[0].reading;
    for (std::size_t r = 1; r < records.size(); ++r) {
        if (records[r].reading == " ") {
            rebuilt += " ";
            continue;
        }
        const std::string& before = records[r - 1].surface;
        const int cls = before.size() == 2 ? sjis_char_class(before) : kClassOther;
        if (cls == kClassKanji || cls == kClassSymbol) rebuilt += "_";
        rebuilt += records[r].reading;
    }
    line = key + "\t" + rebuilt + tail;
    changed = true;
    return true;
}

int align_reading(std::string_view reading, std::string_view word, YomiArray& out, bool word_shares) {
    const auto& d = dictionaries();
    return align_kana_to_text(reading, word, out, d.onyomi_index, d.kunyomi_index, d.bunmyakuizon_index,
                              d.unit_table_index, word_shares);
}

int lookup_word_reading(std::string_view word, std::string& reading) {
    const auto& d = dictionaries();
    const WordReading found = jword_search(word, d.dictionary_index, d.gobi_index, d.onyomi_index, d.kunyomi_index,
                                           d.bunmyakuizon_index, d.temp_dictionary_index, 0, kSearchWord, false);
    reading = found.reading;
    return found.length();
}

}  // namespace yomi

// MeCab driving: finding the program and its Shift_JIS dictionary, running it without a shell,
// reading its sentence blocks back into per-character records with morpheme kinds, and the analysis
// of single texts that the plain-text mode builds on.
#include "annotator/app/mecab_driver.h"

#include <algorithm>

#include <cstdlib>
#include <ctime>
#include <system_error>

#include "annotator/app/morpheme_kinds.h"
#include "annotator/app/text_helpers.h"
#include "annotator/reading/char_classes.h"
#include "annotator/reading/dictionaries.h"
#include "annotator/reading/matching_entry.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "platform/work_folder.h"

namespace yomi {
using platform::u8c;
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kWarningLogName = "MecabErrorMessage.log";
constexpr std::size_t kMaxStoredDateBytes = 39;
constexpr std::size_t kMaxFields = 9;
constexpr std::size_t kUnlistedFields = 7;

// No installation page is known for this build: its address is shown only when one is set.
constexpr std::string_view kDefaultInstallPage = "";
constexpr std::string_view kDefaultMecabPage = "https://taku910.github.io/mecab/";

std::string setting_from_environment(const char* name, std::string_view fallback) {
    const char* value = std::getenv(name);
    return (value && *value) ? std::string(value) : std::string(fallback);
}

// The features after the TAB, split at commas (a two-byte character is stepped over whole); at most
// nine fields are taken and anything after the ninth is dropped.
// The fields go into a vector the caller keeps from line to line.
void split_features(std::string_view features, std::vector<std::string_view>& fields) {
    fields.clear();
    std::size_t begin = 0;
    std::size_t i = 0;
    while (i < features.size() && fields.size() < kMaxFields) {
        if (features[i] == ',') {
            fields.push_back(features.substr(begin, i - begin));
            begin = ++i;
            continue;
        }
        i += sjis_char_len(features, i);
    }
    if (fields.size() < kMaxFields) fields.push_back(features.substr(begin));
}

// The surface ends at the first TAB at an even offset: surfaces are taken to be two-byte text, so a
// TAB byte at an odd offset is the trail byte of a character.
std::size_t surface_end(std::string_view line) {
    for (std::size_t i = 0; i < line.size(); i += 2) {
        if (line[i] == '\t') return i;
    }
    return std::string_view::npos;
}

YomiData character_record(std::string_view character, std::string reading, int kind) {
    YomiData d;
    d.surface = std::string(character);
    d.reading = std::move(reading);
    d.kind = kind;
    return d;
}

// Records of a morpheme without a reading: only a word of kana of one class (ー allowed after the
// first character), or a morpheme of ー alone (MeCab cuts the ー of a kana word such as わーわー or
// すごーい off as one), gives records, one per character with itself in hiragana as its reading.
bool append_unlisted_word(std::string_view surface, int kind, YomiArray& records) {
    const int word_class = sjis_char_class(surface);
    if (word_class != kClassHiragana && word_class != kClassKatakana && word_class != kClassProlonged) return false;
    const std::size_t first = records.size();
    for (std::size_t i = 0; i < surface.size(); i += 2) {
        const std::string_view character = surface.substr(i, 2);
        const int c = sjis_char_class(character);
        if (sjis_char_len(surface, i) != 2 || !(c == word_class || (i > 0 && c == kClassProlonged))) {
            records.resize(first);
            return false;
        }
        std::string reading(character);
        katakana_to_hiragana(reading);
        records.push_back(character_record(character, std::move(reading),
                                           i == 0 ? kind : kContinuationKind));
        records.back().extra_values[kMorphemeStartValue] = i == 0 ? 1 : 0;
        records.back().extra_values[kMorphemeDetailsValue] = i == 0 ? kUnlistedDetail : 0;
    }
    // MeCab leaves a verb in -ing form such as 〜しながら unlisted; its し marks a サ変 verb.
    constexpr std::string_view shinagara = "しながら";
    if (kind == 1 && surface.size() >= 8 && surface.ends_with(shinagara)) {
        records[records.size() - 4].kind = kSuruVerbKind;
    }
    return true;
}

std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    const std::size_t n = std::strftime(text, sizeof text, "%Y/%m/%d", &local);
    return std::string(text, n);
}

// First line of the warning log, without following a symbolic link; empty when there is none.
std::string stored_warning_date(const fs::path& log) {
    std::string text;
    try {
        text = platform::readFile(log, platform::AtLink::Refuse).substr(0, kMaxStoredDateBytes);
    } catch (const platform::FileError&) {
        return {};  // no date kept: the warning is shown
    }
    return text.substr(0, text.find_first_of("\r\n"));
}

// Rewrites the warning log with the date and the message, never through a link. A failure is
// ignored: the log only keeps the warning to once a day.
void store_warning_date(const fs::path& log, std::string_view content) {
    try {
        platform::writeFileAtomic(log, content, platform::AtLink::Refuse);
    } catch (const platform::FileError&) {
    }
}

}  // namespace

MecabMessageSettings mecab_message_settings() {
    return {setting_from_environment("YOMIKIT_INSTALL_URL", kDefaultInstallPage),
            setting_from_environment("YOMIKIT_MECAB_URL", kDefaultMecabPage)};
}

fs::path mecab_dictionary_dir(const fs::path& program_dir) {
    return program_dir / "MeCab" / "dic" / "ipadic";
}

bool find_mecab(AnnotationRun& run) {
    std::error_code ec;
    const fs::path program_dir =
        fs::absolute(run.program_dir.empty() ? platform::programDir() : run.program_dir, ec);
    fs::path program;
    if (const char* chosen = std::getenv("YOMIKIT_MECAB")) {
        if (*chosen) program = fs::absolute(chosen, ec);
    } else {
        for (const fs::path& candidate :
             {fs::path("/usr/bin/mecab"), fs::path("/usr/local/bin/mecab"),
              program_dir / "MeCab" / "bin" / "mecab"}) {
            if (fs::is_regular_file(candidate, ec)) {
                program = candidate;
                break;
            }
        }
    }
    // Debian's own dictionary is UTF-8 and would garble every CP932 text: without the Shift_JIS
    // dictionary beside the program, MeCab is of no use.
    const fs::path dictionary = mecab_dictionary_dir(program_dir);
    const bool usable = !program.empty() && fs::is_regular_file(program, ec) &&
                        fs::is_regular_file(dictionary / "sys.dic", ec) &&
                        fs::is_regular_file(dictionary / "dicrc", ec);
    if (!usable) {
        run.mecab_path.clear();
        run.mecab_dictionary_dir.clear();
        run.mecab_results_path.clear();
        return false;
    }
    run.mecab_path = program.string();
    run.mecab_dictionary_dir = dictionary.string();
    return true;
}

long mecab_time_limit_ms(std::uintmax_t input_bytes) {
    long base_seconds = 10;
    if (const char* set = std::getenv("YOMIKIT_MECAB_TIME_LIMIT")) {
        char* end = nullptr;
        const long seconds = std::strtol(set, &end, 10);
        if (end != set && *end == '\0' && seconds > 0 && seconds < 86400) base_seconds = seconds;
    }
    // 1 ms per 100 bytes is 1 s per 100 KB.
    const std::uintmax_t extra = std::min<std::uintmax_t>(input_bytes / 100, 86400000u);
    return base_seconds * 1000 + static_cast<long>(extra);
}

namespace {

// The longest line of the file in bytes (0 when it cannot be read).
std::size_t longest_line(const fs::path& file) {
    std::string text;
    try {
        text = platform::readFile(file);
    } catch (const platform::FileError&) {
        return 0;
    }
    std::size_t longest = 0;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        longest = std::max(longest, end - begin);
        begin = end + 1;
    }
    return longest;
}

// MeCab reads a line into a buffer of this many bytes and splits a longer one.
constexpr std::size_t kMecabDefaultLineBuffer = 8192;

void say(std::string* problem, std::string text) {
    if (problem) *problem = std::move(text);
}

}  // namespace

bool run_mecab(const AnnotationRun& run, const fs::path& input, const fs::path& output,
               std::string* problem) {
    if (problem) problem->clear();
    if (run.mecab_path.empty() || run.mecab_dictionary_dir.empty()) {
        say(problem, u8c(u8"日本語解析エンジン（MeCab）が見つかりません。"));
        return false;
    }
    std::error_code ec;
    const fs::path program = fs::absolute(run.mecab_path, ec);
    const fs::path in = fs::absolute(input, ec);
    const fs::path out = fs::absolute(output, ec);
    if (platform::samePath(in, out)) {
        say(problem, u8c(u8"日本語解析エンジン（MeCab）の出力ファイルが入力ファイルと同じです。"));
        return false;
    }
    fs::remove(out, ec);
    std::vector<std::string> args = {
        "-d", fs::absolute(run.mecab_dictionary_dir, ec).string(), in.string(), "-o", out.string()};
    const std::size_t longest = longest_line(in);
    if (longest + 2 > kMecabDefaultLineBuffer) {
        args.insert(args.begin() + 2, {"-b", std::to_string(longest + 2)});
    }
    const std::uintmax_t size = fs::file_size(in, ec);
    const long limit = mecab_time_limit_ms(ec ? 0 : size);
    const int status = platform::runAndWait(program, args, program.parent_path(), limit);
    if (status == 0 && fs::exists(out, ec)) return true;
    // A MeCab that fails may leave a partial file, whose blocks would be taken for other texts'.
    fs::remove(out, ec);
    if (status == -1) {
        say(problem, u8c(u8"日本語解析エンジン（MeCab）を起動できません。"));
    } else if (status == platform::kTimedOut) {
        say(problem, std::string(u8c(u8"日本語解析エンジン（MeCab）が ")) + std::to_string((limit + 999) / 1000) +
                         u8c(u8" 秒たっても終わらないため、止めました。"));
    } else if (status != 0) {
        say(problem, std::string(u8c(u8"日本語解析エンジン（MeCab）が終了コード ")) + std::to_string(status) +
                         u8c(u8" で終わりました。"));
    } else {
        say(problem, u8c(u8"日本語解析エンジン（MeCab）が解析結果を書きませんでした。"));
    }
    return false;
}

namespace {

// At most max_chars whole characters of a CP932 text, in UTF-8, for a message.
std::string quoted_excerpt(std::string_view text, std::size_t max_chars) {
    std::size_t end = 0;
    for (std::size_t chars = 0; end < text.size() && chars < max_chars; ++chars) {
        end += std::min(sjis_char_len(text, end), text.size() - end);
    }
    std::string excerpt = platform::cp932ToUtf8(text.substr(0, end));
    if (end < text.size()) excerpt += u8c(u8"…");
    return std::string(u8c(u8"「")) + excerpt + u8c(u8"」");
}

}  // namespace

std::string mecab_results_problem(std::string_view phrases, const MecabResults& results) {
    std::vector<std::string_view> lines;
    for (std::size_t begin = 0; begin < phrases.size();) {
        std::size_t end = phrases.find('\n', begin);
        if (end == std::string_view::npos) end = phrases.size();
        std::string_view line = phrases.substr(begin, end - begin);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        begin = end + 1;
    }
    const std::string head = u8c(u8"日本語解析エンジン（MeCab）の解析結果が入力と合いません：");
    if (results.block_count() != lines.size()) {
        return head + u8c(u8"入力 ") + std::to_string(lines.size()) + u8c(u8" 行に対して結果が ") +
               std::to_string(results.block_count()) + u8c(u8" 文です。");
    }
    std::string spelled;
    std::vector<std::string_view> block;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        results.block_lines(i, block);
        // The surfaces are compared with the line in place; the text they spell is made only for
        // the message.
        std::size_t at = 0;
        bool spells = true;
        for (const std::string_view line : block) {
            const std::string_view surface = line.substr(0, surface_end(line));
            spells = spells && lines[i].substr(at).starts_with(surface);
            if (!spells) break;
            at += surface.size();
        }
        if (spells && at == lines[i].size()) continue;
        spelled.clear();
        for (const std::string_view line : block) spelled += line.substr(0, surface_end(line));
        if (spelled != lines[i]) {
            return head + std::to_string(i + 1) + u8c(u8" 行目 ") + quoted_excerpt(lines[i], 20) +
                   u8c(u8" に対して結果の文字は ") + quoted_excerpt(spelled, 20) + u8c(u8" です。");
        }
    }
    return {};
}

bool analyse_phrases(AnnotationRun& run, const fs::path& phrases, const fs::path& results) {
    run.mecab.clear();
    std::string problem;
    if (run_mecab(run, phrases, results, &problem)) {
        std::string text;
        try {
            text = platform::readFile(phrases);
        } catch (const platform::FileError& e) {
            problem = e.what();
        }
        if (problem.empty() && !run.mecab.load(results)) {
            problem = u8c(u8"日本語解析エンジン（MeCab）の解析結果を読めません。");
        }
        if (problem.empty()) problem = mecab_results_problem(text, run.mecab);
        if (problem.empty()) return true;
        run.mecab.clear();
    }
    platform::showMessage("Error", problem);
    return false;
}

namespace {

// One record per two-byte character of a morpheme whose reading does not align with its
// characters: the reading whole on the first (as for a word read whole), none on the others.
bool append_unaligned_word(std::string_view surface, std::string reading, int kind, YomiArray& records) {
    const std::size_t first = records.size();
    for (std::size_t i = 0; i < surface.size(); i += 2) {
        if (sjis_char_len(surface, i) != 2) {
            records.resize(first);
            return false;
        }
        records.push_back(character_record(surface.substr(i, 2), i == 0 ? std::move(reading) : std::string(),
                                           i == 0 ? kind : kContinuationKind));
        records.back().extra_values[kMorphemeStartValue] = i == 0 ? 1 : 0;
    }
    return true;
}

// Records of an unlisted word of kanji that the reading dictionary holds with a share of its
// reading for every kanji (吸込 すい_こみ): MeCab's other words in the block still count, and the
// word is read as the dictionary reads it.
bool append_dictionary_word(std::string_view surface, int kind, YomiArray& records) {
    if (surface.size() < 4 || !is_all_kanji(surface)) return false;
    const std::optional<std::string_view> value = dictionaries().dictionary_index.find(surface);
    if (!value) return false;
    const std::size_t first = records.size();
    std::string_view rest = *value;
    for (std::size_t i = 0; i < surface.size(); i += 2) {
        const bool last = i + 2 == surface.size();
        const std::size_t cut = last ? rest.size() : rest.find('_');
        if (cut == 0 || cut == std::string_view::npos || (last && rest.find('_') != std::string_view::npos)) {
            records.resize(first);
            return false;
        }
        records.push_back(character_record(surface.substr(i, 2), std::string(rest.substr(0, cut)),
                                           i == 0 ? kind : kContinuationKind));
        records.back().extra_values[kMorphemeStartValue] = i == 0 ? 1 : 0;
        rest.remove_prefix(last ? cut : cut + 1);
    }
    return true;
}

// The morpheme that ends the records is written in hiragana and names no place or person (すべて,
// みんな): a place suffix that MeCab joins to it (すべて|山 さん, みんな|島 とう) is a noun of its own,
// as place names are written in kanji or are proper nouns (さいたま|市). A word that MeCab's
// dictionary does not list is no name, whatever kind MeCab guessed for it (ざぶんと|川 がわ).
bool follows_common_kana_word(const YomiArray& records, int kind) {
    if (records.empty()) return false;
    for (std::size_t k = records.size(); k-- > 0;) {
        if (sjis_char_class(records[k].surface) != kClassHiragana) return false;
        if (records[k].extra_values[kMorphemeStartValue] == 1) {
            return (kind < 2 || kind > 4) || (records[k].extra_values[kMorphemeDetailsValue] & kUnlistedDetail) != 0;
        }
    }
    return false;
}

// A noun of MeCab's made of a particle's kana and kanji that the reading dictionaries do not hold
// (と腹 とふく, も本: a kana written for the kanji of a rare word): in running text it is the
// particle and the noun after it (きらきらと|腹を, 彼も|本を).
bool is_particle_before_kanji(std::string_view surface, int kind) {
    if (kind < 1 || kind > kKindNumeral || surface.size() < 4) return false;
    static constexpr std::string_view kParticles[] = {"が", "で", "と", "に", "の", "は", "へ", "も", "や", "を"};
    if (std::find(std::begin(kParticles), std::end(kParticles), surface.substr(0, 2)) == std::end(kParticles)) {
        return false;
    }
    if (!is_all_kanji(surface.substr(2))) return false;
    return !dictionaries().dictionary_index.find(surface);
}

// A noun of MeCab's spelled as a form of いる or ある and a kanji after a verb's て (泣いて|いた事):
// the dependent verb and the noun after it (泣いて いた こと). Returns the kana's length in bytes.
std::size_t dependent_verb_before_kanji(const YomiArray& records, std::string_view surface, int kind) {
    if (kind < 1 || kind > kKindNumeral || records.empty() || records.back().kind != kKindParticle ||
        (records.back().surface != "て" && records.back().surface != "で")) {
        return 0;
    }
    for (const std::string_view verb : {"いた", "いる", "ある"}) {
        if (surface.size() > verb.size() && surface.starts_with(verb) && is_all_kanji(surface.substr(verb.size()))) {
            return verb.size();
        }
    }
    return 0;
}

// The buffers that the lines of a block reuse.
struct BlockWork {
    YomiArray aligned;
    std::vector<std::string_view> fields;
};

// What a morpheme line gives wherever it stands. With results, the alignment of its reading is the
// one kept for the run; without, it is work.aligned, until the next line.
MorphemeLine read_morpheme_line(std::string_view line, MecabResults* results, BlockWork& work) {
    MorphemeLine facts;
    const std::size_t tab = surface_end(line);
    const std::string_view surface = line.substr(0, tab);
    facts.surface_bytes = surface.size();
    if (surface.size() >= kMaxMecabSurfaceBytes) {
        facts.shape = MorphemeLine::Shape::FAILS;
        return facts;
    }
    if (tab == std::string_view::npos || tab + 1 >= line.size()) return facts;
    split_features(line.substr(tab + 1), work.fields);
    if (work.fields.size() < kUnlistedFields) return facts;
    for (int c = 0; c < kPreviousKindClasses; ++c) facts.kind_after[c] = morpheme_kind_after(work.fields, surface, c);
    if (work.fields.size() == kUnlistedFields) {
        facts.shape = MorphemeLine::Shape::UNLISTED;
        return facts;
    }
    if (work.fields[7].size() > kMaxMecabReadingBytes) {
        facts.shape = MorphemeLine::Shape::FAILS;
        return facts;
    }
    facts.shape = MorphemeLine::Shape::KNOWN;
    facts.details = morpheme_details(work.fields);
    facts.reading.assign(work.fields[7]);
    katakana_to_hiragana(facts.reading);
    if (is_continuative_without_okurigana(work.fields, surface)) {
        // A noun of the verb's 連用 form: its kanji read with the り left out, as a noun.
        facts.reading += "り";
        facts.details |= kContinuativeDetail;
        facts.kind_after.fill(1);
    }
    facts.aligned = results ? results->known_alignment(surface, facts.reading) : nullptr;
    if (facts.aligned == nullptr) {
        const int n = align_reading(facts.reading, surface, work.aligned, results != nullptr && results->word_shares());
        work.aligned.resize(static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(work.aligned.size()))));
        facts.aligned = results ? results->keep_alignment(surface, facts.reading, work.aligned) : &work.aligned;
    }
    return facts;
}

// The records of one morpheme line, appended; kind is the running kind of the block. False when
// the line fails the whole block (a surface or a reading too long). With words, a morpheme whose
// reading does not align, or an unlisted one of kanji, still gives one record per character.
bool append_morpheme(std::string_view line, int& kind, YomiArray& records, MecabResults* results, bool words,
                     BlockWork& work) {
    const MorphemeLine* facts = results ? results->known_line(line) : nullptr;
    MorphemeLine read;
    if (facts == nullptr) {
        read = read_morpheme_line(line, results, work);
        facts = results ? &results->keep_line(line, std::move(read)) : &read;
    }
    if (facts->shape == MorphemeLine::Shape::FAILS) return false;
    if (facts->shape == MorphemeLine::Shape::NOTHING) return true;
    const int previous = kind;
    const int after = facts->kind_after[static_cast<std::size_t>(previous_kind_class(kind))];
    if (after >= 0) kind = after;
    if (kind == kContinuationKind && (facts->details & kPlaceSuffixDetail) != 0 && follows_common_kana_word(records, previous)) {
        kind = 1;
    }
    const std::string_view surface = line.substr(0, facts->surface_bytes);
    if (facts->shape == MorphemeLine::Shape::UNLISTED) {
        if (!append_unlisted_word(surface, kind, records) && !append_dictionary_word(surface, kind, records) && words) {
            append_unaligned_word(surface, {}, kind, records);
        }
        return true;
    }
    const YomiArray& aligned = *facts->aligned;
    if (words && aligned.size() * 2 != surface.size()) {
        append_unaligned_word(surface, facts->reading, kind, records);
        return true;
    }
    const std::size_t first = records.size();
    const std::size_t verb_kana = dependent_verb_before_kanji(records, surface, kind);
    for (std::size_t i = 0; i < aligned.size(); ++i) {
        records.push_back(aligned[i]);
        records.back().kind = i == 0 ? kind : kContinuationKind;
        records.back().extra_values[kMorphemeStartValue] = i == 0 ? 1 : 0;
        records.back().extra_values[kMorphemeDetailsValue] = i == 0 ? facts->details : 0;
    }
    if (verb_kana > 0 && aligned.size() * 2 == surface.size()) {
        // The verb, the た after い, and the noun, each a morpheme of its own with MeCab's kana.
        records[first].kind = kKindDependentVerb;
        if (surface.starts_with("いた")) {
            records[first + 1].kind = kKindAuxiliary;
            records[first + 1].extra_values[kMorphemeStartValue] = 1;
        }
        records[first + verb_kana / 2].kind = 11;
        records[first + verb_kana / 2].extra_values[kMorphemeStartValue] = 1;
        kind = 11;
        return true;
    }
    if (is_particle_before_kanji(surface, kind)) {
        // The particle, and a noun whose reading MeCab did not give: the reading engine reads it.
        records[first].kind = kKindParticle;
        records[first + 1].kind = 1;
        records[first + 1].extra_values[kMorphemeStartValue] = 1;
        for (std::size_t k = first + 1; k < records.size(); ++k) records[k].reading.clear();
        kind = 1;
    }
    return true;
}

// Whether the records stand one for one with the text's two-byte characters; anything else (a
// skipped morpheme, single-byte text, the block of another text of the same length) would pair
// kinds and readings with the wrong characters.
bool records_spell(const YomiArray& records, std::string_view text) {
    if (records.size() != text.size() / 2) return false;
    std::size_t at = 0;
    for (const YomiData& record : records) {
        if (at > text.size() || text.substr(at, record.surface.size()) != record.surface) return false;
        at += record.surface.size();
    }
    return at == text.size();
}

// A block into records (parse_mecab_results), with the alignments of the run's earlier blocks when
// results are given; as parse_mecab_words when words is set.
bool parse_block(const std::vector<std::string_view>& lines, std::string_view text, YomiArray& records,
                 int& count, MecabResults* results, bool words = false) {
    records.clear();
    // A block that spells the text gives one record per two-byte character.
    records.reserve(text.size() / 2);
    count = 0;
    int kind = 0;
    // The buffers keep their room from block to block.
    static thread_local BlockWork work;
    for (const std::string_view line : lines) {
        if (line == "EOS") break;
        if (!append_morpheme(line, kind, records, results, words, work)) {
            records.clear();
            return false;
        }
    }
    if (!records_spell(records, text)) {
        records.clear();
        return false;
    }
    count = static_cast<int>(records.size());
    return true;
}

}  // namespace

bool parse_mecab_results(MecabResults& results, std::string_view text, YomiArray& records,
                         int& count, YomiArray* words) {
    const std::vector<std::string_view>& lines = results.take_next_block();
    if (words) words->clear();
    if (parse_block(lines, text, records, count, &results)) return true;
    int word_count = 0;
    if (words && !parse_block(lines, text, *words, word_count, &results, true)) words->clear();
    return false;
}

bool parse_mecab_words(const std::vector<std::string_view>& lines, std::string_view text, YomiArray& records) {
    int count = 0;
    return parse_block(lines, text, records, count, nullptr, true);
}

bool mecab_records_for_text(const AnnotationRun& run, std::string_view text, YomiArray& records,
                            int& count, std::string* problem) {
    if (problem) problem->clear();
    records.clear();
    count = 0;
    if (run.mecab_path.empty()) return false;
    try {
        const platform::WorkFolder folder("yomikit-mecab");
        const fs::path input = folder.path() / "temp.txt";
        const fs::path output = folder.path() / "temp_result.txt";
        platform::writeFileAtomic(input, text);
        if (!run_mecab(run, input, output, problem)) return false;
        MecabResults results;
        if (!results.load(output)) {
            say(problem, u8c(u8"日本語解析エンジン（MeCab）の解析結果を読めません。"));
            return false;
        }
        return parse_mecab_results(results, text, records, count) && count > 0;
    } catch (const platform::FileError& e) {
        say(problem, e.what());
        return false;
    }
}

void clean_up_matched_records(YomiArray& records, int& count) {
    if (count < 0) count = 0;
    if (records.size() > static_cast<std::size_t>(count)) records.resize(static_cast<std::size_t>(count));
    count = static_cast<int>(records.size());
    std::size_t i = 0;
    while (i < records.size()) {
        if (records[i].is_boundary()) {
            records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (sjis_char_class(records[i].surface) == kClassKanji) replace_prolonged_mark(records[i].reading);
        ++i;
    }
    count = static_cast<int>(records.size());
}

void run_mecab_on_text(AnnotationRun& run, std::string_view text, YomiArray& records, int& count) {
    if (text.size() > kMaxAnalysedBytes) return;
    run.annotation_text = std::string(text);
    YomiArray mecab;
    int mecab_count = 0;
    if (!run.mecab_path.empty()) {
        std::string problem;
        if (!mecab_records_for_text(run, run.annotation_text, mecab, mecab_count, &problem) && !problem.empty()) {
            platform::showMessage("Error", problem);
            run.mecab_path.clear();
        }
    } else if (count_japanese_letters(run.annotation_text) > 0) {
        show_missing_mecab_warning(mecab_message_settings(),
                                   run.program_dir.empty() ? platform::programDir() : run.program_dir);
    }
    count = kana_kanji_dp_matching(run.annotation_text, "", mecab, records, run.log_path);
    clean_up_matched_records(records, count);
}

std::string missing_mecab_message(const MecabMessageSettings& settings, const fs::path& program_dir,
                                  bool question) {
    const std::string dir = program_dir.string();
    std::vector<std::string> lines = {
        u8c(u8"日本語解析エンジン（MeCab）が正しく組みこまれていません。"),
        "",
        u8c(u8"Debian のパッケージ mecab、mecab-ipadic と mecab-utils をインストールして"),
        u8c(u8"（apt-get install mecab mecab-ipadic mecab-utils）、Yomikit をビルドし直して下さい。"),
        u8c(u8"ビルドが mecab-ipadic から Shift_JIS の辞書を作ります。"),
        "",
        u8c(u8"Yomikit は MeCab を次の順に探します："),
        u8c(u8"  環境変数 YOMIKIT_MECAB が指すプログラム（空なら MeCab なし）"),
        "  /usr/bin/mecab",
        "  /usr/local/bin/mecab",
        "  " + dir + "/MeCab/bin/mecab",
        std::string(u8c(u8"辞書は ")) + dir + u8c(u8"/MeCab/dic/ipadic のものを使います。"),
    };
    if (!settings.install_page.empty()) {
        lines.insert(lines.end(), {"", u8c(u8"Yomikit の最新版は下記のサイトからインストールできます"), "",
                                   settings.install_page});
    }
    if (!settings.mecab_download_page.empty()) {
        lines.insert(lines.end(), {"", u8c(u8"MeCab については下記のサイトをご覧下さい"), "",
                                   settings.mecab_download_page});
    }
    lines.insert(lines.end(), {"", u8c(u8"このまま処理を継続することも出来ますが、変換結果にエラーが増える場合が")});
    if (question) {
        lines.push_back(u8c(u8"あります。処理を継続しますか？"));
    } else {
        lines.insert(lines.end(), {u8c(u8"あります。"), "", u8c(u8"（このメッセージは１日に一回だけ表示されます）")});
    }
    std::string message;
    for (const std::string& line : lines) {
        if (!message.empty()) message += '\n';
        message += line;
    }
    return message;
}

bool show_missing_mecab_warning(const MecabMessageSettings& settings, const fs::path& program_dir) {
    const fs::path log = platform::temporaryFolder() / kWarningLogName;
    const std::string date = today();
    if (stored_warning_date(log) == date) return false;
    const std::string message = missing_mecab_message(settings, program_dir, false);
    store_warning_date(log, date + "\n" + platform::utf8ToCp932(message));
    platform::showMessage("Error", message);
    return true;
}

void readings_for_line(AnnotationRun& run, std::string_view line_text, YomiArray& records,
                       int& count) {
    records.clear();
    count = 0;
    // A copy, since every run analysed below replaces run.annotation_text, which the line may be.
    const std::string copy(line_text);
    const std::string_view line = copy;
    const auto starts_run = [](std::string_view c) {
        const int k = sjis_char_class(c);
        return k == kClassKanji || k == kClassHiragana || k == kClassKatakana || is_fullwidth_digit(c);
    };
    std::size_t i = 0;
    YomiArray work;
    while (i < line.size()) {
        const std::size_t len = sjis_char_len(line, i);
        const std::string_view character = line.substr(i, len);
        if (len == 2 && starts_run(character)) {
            std::size_t end = i + 2;
            while (end < line.size() && sjis_char_len(line, end) == 2) {
                const std::string_view next = line.substr(end, 2);
                if (!starts_run(next) && sjis_char_class(next) != kClassProlonged) break;
                end += 2;
            }
            int run_count = 0;
            work.clear();
            run_mecab_on_text(run, line.substr(i, end - i), work, run_count);
            if (run_count <= 0) {
                records.clear();
                return;
            }
            if (work.size() > static_cast<std::size_t>(run_count)) work.resize(static_cast<std::size_t>(run_count));
            records.insert(records.end(), work.begin(), work.end());
            i = end;
            continue;
        }
        records.push_back(character_record(character, std::string(character), 0));
        i += len;
    }
    count = static_cast<int>(records.size());
}

int reading_of_span(AnnotationRun& run, std::string_view line, std::size_t start,
                    std::size_t length, std::string& result) {
    result.clear();
    YomiArray records;
    int count = 0;
    readings_for_line(run, line, records, count);
    std::size_t k = 0;
    std::size_t passed = 0;
    while (k < records.size() && passed < start) passed += records[k++].surface.size();
    std::size_t covered = 0;
    while (k < records.size()) {
        result += records[k].reading;
        covered += records[k++].surface.size();
        if (covered >= length) break;
    }
    return static_cast<int>(result.size());
}

}  // namespace yomi

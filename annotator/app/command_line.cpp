// Yomikit's command line: the options in their order, the choice of mode, the output name, the log,
// and the annotation road: preparation, one MeCab run over the phrases of the whole document, the
// ruby pass and the clean-up of the work files; and the dispatch of the other modes to their passes.
#include "annotator/app/command_line.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <system_error>
#include <utility>

#include "annotator/app/bse_to_kana.h"
#include "annotator/app/cleanup_passes.h"
#include "annotator/app/counter_readings.h"
#include "annotator/app/document_preparation.h"
#include "annotator/app/mecab_driver.h"
#include "annotator/app/new_words_report.h"
#include "annotator/app/ruby_pass.h"
#include "annotator/app/ruby_removal.h"
#include "annotator/app/side_modes.h"
#include "annotator/app/text_ruby_pass.h"
#include "annotator/app/word_collection.h"
#include "annotator/app/word_extraction.h"
#include "annotator/app/yomikit_settings.h"
#include "annotator/reading/dictionaries.h"
#include "annotator/reading/yomi_data.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/work_folder.h"
#include "platform/output_naming.h"

namespace yomi {
using platform::u8c;
namespace fs = std::filesystem;
namespace {

constexpr int kFailure = -1;

void error_message(const std::string& text) { platform::showMessage("Error", text); }

int status(bool ok) { return ok ? 0 : kFailure; }

// --- The options ---------------------------------------------------------------------------------

struct OptionSpec {
    const char* name;
    bool takes_value;
    void (*apply)(AnnotatorOptions& o, const std::string& value);
};

using O = AnnotatorOptions;

// In the order the names are compared; the first that matches wins. An option that takes a value
// matches only when a value follows it.
constexpr OptionSpec kOptionSpecs[] = {
    {"-i", true, [](O& o, const std::string& v) { o.input_path = v; }},
    {"-in", true, [](O& o, const std::string& v) { o.input_path = v; }},
    {"-o", true, [](O& o, const std::string& v) { o.output_path = v; }},
    {"-deleteRuby", false, [](O& o, const std::string&) { o.pass = MarkupPass::DELETE_RUBY; }},
    {"-word", false, [](O& o, const std::string&) { o.word_flag = true; }},
    {"-addPhraseSegToSilentSpace", false, [](O& o, const std::string&) { o.pass = MarkupPass::SPLIT_SPACES; }},
    {"-splitReadingByWords", false, [](O& o, const std::string&) { o.pass = MarkupPass::SPLIT_SPACES; }},
    {"-deleteSilentFlagOfSpace", false, [](O& o, const std::string&) { o.pass = MarkupPass::DELETE_SILENT; }},
    {"-addSilentFlagToSpace", false, [](O& o, const std::string&) { o.pass = MarkupPass::ADD_SILENT; }},
    {"-extractWords", false,
     [](O& o, const std::string&) {
         o.extract_words = true;
         o.pass = MarkupPass::ANNOTATE;
     }},
    {"-wordSegmentation", false, [](O& o, const std::string&) { o.mode = AnnotationMode::WORD_SEGMENTATION; }},
    {"-makeHiraNDM", false,
     [](O& o, const std::string&) {
         o.mode = AnnotationMode::HIRAGANA;
         o.kana_naming = true;
     }},
    {"-temporaryWork", true,
     [](O& o, const std::string& v) {
         o.temporary_work = true;
         o.input_path = v;
     }},
    {"-addKanji", true,
     [](O& o, const std::string& v) {
         o.add_kanji_mode = true;
         o.input_path = v;
     }},
    {"-LinkNameToSpanID", true,
     [](O& o, const std::string& v) {
         o.link_names = true;
         o.input_path = v;
     }},
    {"-ref_bse", false, [](O& o, const std::string&) { o.ref_bse_option = true; }},
    {"-yomiCheck", false, [](O&, const std::string&) {}},  // accepted, no effect
};

// --- Files beside the input ----------------------------------------------------------------------

bool dictionaries_loaded(AnnotationRun& run) {
    if (init_resources(run)) return true;
    std::string text = u8c(u8"読み辞書を読み込めません。");
    if (!dictionaries().load_error.empty()) text += "\n" + dictionaries().load_error;
    error_message(text);
    return false;
}

// Writes a word list of the run through a temporary file, never through a link at its name (a
// dangling link counts as a missing list); false, after a message, when it cannot.
bool write_whole(const std::string& path, const std::string& text) {
    try {
        platform::writeFileAtomic(path, text, platform::AtLink::Refuse);
        return true;
    } catch (const platform::FileError& e) {
        error_message(e.what());
        return false;
    }
}

std::string extension_of(const std::string& path) {
    const long d = platform::extensionPosition(path);
    return d < 0 ? std::string() : path.substr(static_cast<std::size_t>(d));
}

// Removes a file when it goes out of scope or a signal stops the process (the prepared form of the
// document).
class RemoveOnExit {
public:
    explicit RemoveOnExit(std::string path)
        : path_(std::move(path)), cleanup_(path_, platform::SignalCleanup::Kind::File) {}
    ~RemoveOnExit() {
        std::error_code ec;
        fs::remove(path_, ec);
    }
    RemoveOnExit(const RemoveOnExit&) = delete;
    RemoveOnExit& operator=(const RemoveOnExit&) = delete;

private:
    std::string path_;
    platform::SignalCleanup cleanup_;
};

// A file that the run writes under a fixed name beside its input (the log, the list of replaced
// UTF-8 characters, the kana text of a braille file) must be neither the input itself nor a
// symbolic link, through which writing would reach another file. False after a message.
bool side_file_allowed(const std::string& path, const std::string& input, const char* what) {
    std::error_code ec;
    if (platform::samePath(path, input)) {
        error_message(std::string(what) + u8c(u8"が入力ファイルと同じです： ") + path);
        return false;
    }
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        error_message(std::string(what) + u8c(u8"がシンボリックリンクのため、書き込まずに処理を中止しました： ") + path);
        return false;
    }
    return true;
}

bool reference_files_allowed(const std::string& input) {
    return side_file_allowed(platform::replaceExtension(input, "_hira.txt"), input, u8c(u8"読みのファイル")) &&
           side_file_allowed(platform::replaceExtension(input, "_hiraWords.txt"), input, u8c(u8"単語のファイル"));
}

bool output_is_not_input(const std::string& output, const std::string& input) {
    if (!platform::samePath(output, input)) return true;
    error_message(std::string(u8c(u8"出力ファイルが入力ファイルと同じです： ")) + output);
    return false;
}

// The log: created empty for every run that names a path, and kept open for the run, written after
// each text run and complete when the run ends. A log that cannot be created or written is told;
// the run goes on without it.
class RunLog {
public:
    // False, after a message, when the log's name is refused (the input, or a link).
    bool open(AnnotationRun& run, const std::string& input) {
        if (input.empty()) return true;
        run.log_path = platform::replaceExtension(input, "_log.txt");
        if (!side_file_allowed(run.log_path, input, u8c(u8"ログファイル"))) return false;
        try {
            platform::writeFileAtomic(run.log_path, "", platform::AtLink::Refuse);
        } catch (const platform::FileError& e) {
            error_message(std::string(u8c(u8"ログファイルを作れないため、ログなしで続けます： ")) + e.what());
            run.log_path.clear();
            return true;
        }
        kept_ = platform::keepLogOpen(run.log_path);
        return true;
    }
    ~RunLog() {
        if (!kept_) return;
        const std::string failure = platform::closeKeptLog();
        if (!failure.empty()) error_message(std::string(u8c(u8"ログファイルに書き込めませんでした： ")) + failure);
    }

private:
    bool kept_ = false;
};

// --- The annotation road -------------------------------------------------------------------------

// The phrases of the document analysed by MeCab into run.mecab. When MeCab is missing or gave no
// results, the user is asked whether to go on without it; false when the answer is No.
bool analyse_or_ask(AnnotationRun& run, const std::string& read_path, const fs::path& phrases) {
    std::error_code ec;
    const fs::path results = run.work_folder / (fs::path(run.input_path).stem().string() + "_mecab_results.txt");
    if (!run.mecab_path.empty()) {
        write_phrases_file(read_path, phrases.string(), run);
        run.mecab_results_path = results.string();
        analyse_phrases(run, phrases, results);
    }
    const bool phrases_written = fs::is_regular_file(phrases, ec) && fs::file_size(phrases, ec) >= 4;
    if (!run.mecab_path.empty() && (!phrases_written || run.mecab.is_open())) return true;
    const std::string question = missing_mecab_message(mecab_message_settings(), run.program_dir, true);
    if (!platform::askYesNo(u8c(u8"確認"), question, "YOMIKIT_ANSWER_MECAB")) {
        error_message(u8c(u8"日本語解析エンジン（MeCab）が使えないため、処理を中止しました。"));
        return false;
    }
    run.mecab.clear();
    return true;
}

// A reference braille file beside the input gives the reading of its words; the new-words report
// compares them with the words of the annotation. False, after a message, when -ref_bse asked for
// it and it could not be read.
bool load_reference_words(const AnnotatorOptions& options, AnnotationRun& run, const fs::path& phrases) {
    const std::string& input = options.input_path;
    const std::string reference = platform::replaceExtension(input, ".bse");
    std::error_code ec;
    run.reference_active = false;
    if (!fs::exists(reference, ec) || !fs::exists(phrases, ec)) return true;
    const std::string words_path = platform::replaceExtension(input, "_hiraWords.txt");
    const int count = bse_to_hiragana(reference, platform::replaceExtension(input, "_hira.txt"), words_path);
    if (count > 0) {
        try {
            run.reference_words = platform::readLines(words_path);
            fs::remove(words_path, ec);
            start_reference_words(run);
            return true;
        } catch (const platform::FileError& e) {
            error_message(e.what());
            fs::remove(words_path, ec);
        }
    }
    if (!options.ref_bse_option) return true;
    error_message(u8c(u8"BSE変換テーブルが見つからないか、BSE変換に失敗しました。"));
    return false;
}

// After the ruby pass: the reference report, the word lists of -extractWords and their documents.
bool finish_reports(const AnnotatorOptions& options, AnnotationRun& run) {
    bool ok = true;
    if (run.reference_active) {
        ok = write_new_words_report(options.input_path, run);
        release_reference_words(run);
    }
    if (run.word_list_path.empty()) return ok;
    ok = write_whole(run.word_list_path, run.word_list_lines) && ok;
    ok = write_whole(run.all_words_path, run.all_words_lines) && ok;
    if (options.extract_words && ok) {
        const std::string sorted = platform::replaceExtension(run.word_list_path, "_sort.txt");
        ok = sort_text_file(run.word_list_path, sorted) &&
             write_word_documents(sorted, (run.input_folder / "NewWords.txt").string());
    }
    return ok;
}

// The annotation road of a markup document (checked and parsed) into output.
int annotation_road(const AnnotatorOptions& options, AnnotationRun& run, platform::XmlDocPtr document) {
    const std::string& input = options.input_path;
    if (!dictionaries_loaded(run)) return kFailure;
    std::optional<platform::WorkFolder> work;
    try {
        work.emplace("yomikit");
    } catch (const platform::FileError& e) {
        error_message(e.what());
        return kFailure;
    }
    run.work_folder = work->path();

    // The prepared form of the document goes to a work file beside it; the input stays as it is.
    const std::string prepared = prepared_document_path(input);
    RemoveOnExit remove_prepared(prepared);
    const std::string read_path = read_paragraphs_xml(document.get(), prepared) ? prepared : input;
    document.reset();  // the passes read the text

    // Both walks run in the mode that the settings file makes effective.
    apply_settings_file(run);
    const fs::path phrases = run.work_folder / (fs::path(input).stem().string() + "_Phrases.txt");
    if (!analyse_or_ask(run, read_path, phrases)) return kFailure;
    if (!load_reference_words(options, run, phrases)) return kFailure;

    bool ok = ruby_pass(read_path, options.output_path, run);
    run.mecab.clear();
    ok = finish_reports(options, run) && ok;
    if (!ok) return kFailure;
    return status(copy_audio_folder(input, options.output_path));
}

// --- The modes -----------------------------------------------------------------------------------

// The side modes that take a path; nullopt when none was chosen.
std::optional<int> run_side_mode(const AnnotatorOptions& options, AnnotationRun& run) {
    // The counter table of -temporaryWork is a setting of its own; the option's path is not used.
    if (options.temporary_work) {
        if (!dictionaries_loaded(run)) return kFailure;
        return status(convert_counter_readings(counter_table_path(run.program_dir)));
    }
    if (options.add_kanji_mode) return status(add_kanji(options.input_path));
    if (options.link_names) return status(link_name_to_span_id(options.input_path));
    return std::nullopt;
}

// Word extraction always segments words, from a "Phrases.ndmx" in a folder of its own. When the
// word list of an earlier run is there, its word documents are written (a status); otherwise the
// run collects the word lists (nullopt: the annotation road follows).
std::optional<int> prepare_word_extraction(AnnotatorOptions& options, AnnotationRun& run) {
    const std::string& input = options.input_path;
    options.word_flag = run.word_flag = false;
    options.mode = run.mode = AnnotationMode::WORD_SEGMENTATION;
    const fs::path folder = run.input_folder;
    if (fs::path(input).filename() != "Phrases.ndmx" || folder.empty() || folder == folder.root_path()) {
        error_message(std::string(u8c(u8"単語の抽出には Phrases.ndmx を指定してください： ")) + input);
        return kFailure;
    }
    std::error_code ec;
    if (!fs::exists(input, ec)) make_phrases_document(folder, run);
    if (!fs::exists(input, ec)) {
        error_message(u8c(u8"ファイルが見つかりません"));
        return kFailure;
    }
    const std::string word_list = (folder / "WordList.txt").string();
    if (fs::exists(word_list, ec)) {
        const std::string sorted = platform::replaceExtension(word_list, "_sort.txt");
        if (!fs::exists(sorted, ec) && !sort_text_file(word_list, sorted)) return kFailure;
        return status(write_word_documents(sorted, (folder / "KanjiNewWords.txt").string()));
    }
    run.word_list_path = word_list;
    run.all_words_path = platform::replaceExtension(word_list, "_All.txt");
    return std::nullopt;
}

// The kana text of a BSE braille file.
int bse_mode(AnnotatorOptions& options) {
    const std::string& input = options.input_path;
    if (options.output_path.empty()) options.output_path = platform::replaceExtension(input, "_hira.txt");
    if (!output_is_not_input(options.output_path, input) || !reference_files_allowed(input)) return kFailure;
    if (bse_to_hiragana(input, options.output_path, platform::replaceExtension(input, "_hiraWords.txt")) != 0) {
        return 0;
    }
    error_message(u8c(u8"ファイルが見つかりません"));
    return kFailure;
}

// The ruby mode of a plain text file.
int text_mode(AnnotatorOptions& options, AnnotationRun& run) {
    const std::string& input = options.input_path;
    if (options.pass != MarkupPass::ANNOTATE) {
        error_message(std::string(u8c(u8"テキストファイルにはこのモードを使えません： ")) + input);
        return kFailure;
    }
    if (options.output_path.empty()) options.output_path = platform::replaceExtension(input, "_ruby.tmp");
    const std::string out_ext = extension_of(options.output_path);
    if (out_ext != ".txt" && out_ext != ".TXT" && out_ext != ".tmp" && out_ext != ".TMP") {
        error_message(std::string(u8c(u8"出力ファイルの拡張子は .txt か .tmp にしてください： ")) + options.output_path);
        return kFailure;
    }
    return status(text_ruby_pass(input, options.output_path, run));
}

// A markup document: refused before anything is written when it is not a document, then the
// annotation road or a clean-up pass.
int markup_mode(AnnotatorOptions& options, AnnotationRun& run) {
    const std::string& input = options.input_path;
    if (options.output_path.empty()) options.output_path = default_output_name(input, options.pass, options.kana_naming);
    if (!output_is_not_input(options.output_path, input)) return kFailure;
    std::error_code ec;
    if (!fs::is_regular_file(input, ec)) {
        error_message(u8c(u8"ファイルが見つかりません"));
        return kFailure;
    }
    platform::XmlDocPtr document = check_document(input);
    if (!document) return kFailure;
    if (!side_file_allowed(platform::replaceExtension(input, u8c(u8"_UTF8文字リスト.txt")), input,
                           u8c(u8"置き換えた文字のリスト"))) {
        return kFailure;
    }
    const std::string& output = options.output_path;
    switch (options.pass) {
        case MarkupPass::DELETE_RUBY: return status(delete_ruby_pass(input, output));
        case MarkupPass::SPLIT_SPACES: return status(split_pass(input, output));
        case MarkupPass::DELETE_SILENT: return status(delete_silent_flag_pass(input, output));
        case MarkupPass::ADD_SILENT: return status(add_silent_flag_pass(input, output));
        case MarkupPass::ANNOTATE: break;
    }
    if (fs::exists(platform::replaceExtension(input, ".bse"), ec) && !reference_files_allowed(input)) return kFailure;
    return annotation_road(options, run, std::move(document));
}

}  // namespace

bool parse_options(const std::vector<std::string>& args, AnnotatorOptions& options, std::string& bad_argument) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool has_value = i + 1 < args.size();
        const OptionSpec* spec = nullptr;
        for (const OptionSpec& s : kOptionSpecs) {
            if (arg == s.name && (!s.takes_value || has_value)) {
                spec = &s;
                break;
            }
        }
        if (spec == nullptr) {
            bad_argument = arg;
            return false;
        }
        spec->apply(options, spec->takes_value ? args[++i] : std::string());
    }
    return true;
}

std::string default_output_name(std::string_view input, MarkupPass pass, bool kana_naming) {
    switch (pass) {
        case MarkupPass::ANNOTATE: return platform::annotatedOutputName(input, kana_naming);
        case MarkupPass::DELETE_RUBY: {
            std::string named = platform::replaceNameTail(input, "_ruby.ndmx", 5, "_noRuby.ndmx");
            return named.empty() ? platform::replaceExtension(input, "_noRuby.ndmx") : named;
        }
        case MarkupPass::SPLIT_SPACES: return platform::replaceExtension(input, "_split.ndmx");
        case MarkupPass::DELETE_SILENT: return platform::replaceExtension(input, "_space.ndmx");
        case MarkupPass::ADD_SILENT: return platform::replaceExtension(input, "_silentSpace.ndmx");
    }
    return platform::annotatedOutputName(input, kana_naming);
}

int run_annotator(AnnotatorOptions options) {
    AnnotationRun run;
    run.input_path = options.input_path;
    run.input_folder = fs::path(options.input_path).parent_path();
    run.word_flag = options.word_flag;
    run.mode = options.mode;
    run.ref_bse_option = options.ref_bse_option;

    RunLog log;
    if (!log.open(run, options.input_path)) return kFailure;
    if (const std::optional<int> side = run_side_mode(options, run)) return *side;
    if (options.input_path.empty()) {
        error_message(u8c(u8"変換するファイルを指定してください"));
        return kFailure;
    }
    if (options.extract_words) {
        if (const std::optional<int> done = prepare_word_extraction(options, run)) return *done;
    }
    const std::string ext = extension_of(options.input_path);
    if (ext == ".bse" || ext == ".BSE") return bse_mode(options);
    if (ext == ".tmp" || ext == ".TMP") return text_mode(options, run);
    return markup_mode(options, run);
}

int yomikit_main(const std::vector<std::string>& args) {
    AnnotatorOptions options;
    std::string bad;
    if (!parse_options(args, options, bad)) {
        error_message(std::string(u8c(u8"comand の引数に誤りがあります： ")) + bad);
        return kFailure;
    }
    try {
        return run_annotator(std::move(options));
    } catch (const MatchingError& e) {
        std::fflush(stdout);
        std::printf("%s\n", platform::cp932ToUtf8(e.what()).c_str());
        std::fflush(stdout);
        return 1;
    } catch (const std::exception& e) {
        error_message(e.what());
        return kFailure;
    }
}

}  // namespace yomi

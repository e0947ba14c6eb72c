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
#include "annotator/app/document_preparation.h"
#include "annotator/app/mecab_driver.h"
#include "annotator/app/ruby_pass.h"
#include "annotator/app/ruby_removal.h"
#include "annotator/app/side_modes.h"
#include "annotator/app/word_collection.h"
#include "annotator/app/word_extraction.h"
#include "annotator/app/yomikit_settings.h"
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

constexpr int kFailure = -1;

void error_message(const std::string& text) { platform::showMessage("Error", text); }

int status(bool ok) { return ok ? 0 : kFailure; }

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

// The question asked when MeCab is missing or gave no results.
std::string mecab_question(const MecabMessageSettings& settings) {
    return std::string(u8c(u8"日本語解析エンジン（MeCab）が正しく組みこまれていません。")) +
           u8c(u8"\n\n下記のサイトからYomikitの最新版をインストールして下さい") + "\n\n" + settings.install_page +
           u8c(u8"\n\n最新版をインストールしても同じメッセージが表示される場合は") +
           u8c(u8"\n下記のサイトからWindows版のMecab（2018/6/10現在はmecab-0.996.exe）") +
           u8c(u8"\nをダウンロードしてインストールして下さい。") + "\n\n" + settings.mecab_download_page +
           u8c(u8"\n\n(注)") + u8c(u8"\nインストール時の「辞書の文字コード」選択では SHIFT-JIS を選択して下さい。") +
           u8c(u8"\nまた、インストール先フォルダはデフォルトの C:\\Program File\\MeCab ") +
           u8c(u8"\n又は C:\\Program File(x86)\\MeCab にして下さい。") +
           u8c(u8"\n\nこのまま処理を継続することも出来ますが、変換結果にエラーが増える場合が") +
           u8c(u8"\nあります。処理を継続しますか？");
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

// The annotation road of a markup document (checked and parsed) into output.
int annotation_road(const AnnotatorOptions& options, AnnotationRun& run, platform::XmlDocPtr document) {
    const std::string& input = options.input_path;
    std::error_code ec;
    if (!dictionaries_loaded(run)) return kFailure;

    std::optional<WorkFolder> work;
    try {
        work.emplace();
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

    const std::string stem = fs::path(input).stem().string();
    const fs::path phrases = run.work_folder / (stem + "_Phrases.txt");
    const fs::path results = run.work_folder / (stem + "_mecab_results.txt");
    if (!run.mecab_path.empty()) {
        write_phrases_file(read_path, phrases.string(), run);
        run.mecab_results_path = results.string();
        analyse_phrases(run, phrases, results);
    }

    const bool phrases_written = fs::is_regular_file(phrases, ec) && fs::file_size(phrases, ec) >= 4;
    if (run.mecab_path.empty() || (phrases_written && !run.mecab.is_open())) {
        if (!platform::askYesNo(u8c(u8"確認"), mecab_question(mecab_message_settings()), "YOMIKIT_ANSWER_MECAB")) {
            error_message(u8c(u8"日本語解析エンジン（MeCab）が使えないため、処理を中止しました。"));
            return kFailure;
        }
        run.mecab.clear();
    }

    // A reference braille file beside the input gives the reading of its words; the new-words
    // report compares them with the words of the annotation.
    const std::string reference = platform::replaceExtension(input, ".bse");
    run.reference_active = false;
    if (fs::exists(reference, ec) && fs::exists(phrases, ec)) {
        const std::string words_path = platform::replaceExtension(input, "_hiraWords.txt");
        const int count = bse_to_hiragana(reference, platform::replaceExtension(input, "_hira.txt"), words_path);
        if (count > 0) {
            try {
                run.reference_words = platform::readLines(words_path);
            } catch (const platform::FileError&) {
                run.reference_words.clear();
            }
            fs::remove(words_path, ec);
            start_reference_words(run);
        } else if (options.ref_bse_option) {
            error_message(u8c(u8"BSE変換テーブルが見つからないか、BSE変換に失敗しました。"));
            return kFailure;
        }
    }

    bool ok = ruby_pass(read_path, options.output_path, run);
    if (run.reference_active) {
        write_new_words_report(input, run);
        release_reference_words(run);
    }
    run.mecab.clear();
    if (!run.word_list_path.empty()) {
        ok = write_whole(run.word_list_path, run.word_list_lines) && ok;
        ok = write_whole(run.all_words_path, run.all_words_lines) && ok;
        if (options.extract_words && ok) {
            const std::string sorted = platform::replaceExtension(run.word_list_path, "_sort.txt");
            ok = sort_text_file(run.word_list_path, sorted) &&
                 write_word_documents(sorted, (run.input_folder / "NewWords.txt").string());
        }
    }
    if (!ok) return kFailure;
    return status(copy_audio_folder(input, options.output_path));
}

}  // namespace

bool parse_options(const std::vector<std::string>& args, AnnotatorOptions& o, std::string& bad_argument) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool has_value = i + 1 < args.size();
        if ((a == "-i" || a == "-in") && has_value) {
            o.input_path = args[++i];
        } else if (a == "-o" && has_value) {
            o.output_path = args[++i];
        } else if (a == "-deleteRuby") {
            o.delete_ruby = true;
            o.annotate = false;
        } else if (a == "-word") {
            o.word_flag = true;
        } else if (a == "-addPhraseSegToSilentSpace" || a == "-splitReadingByWords") {
            o.split_spaces = true;
            o.delete_silent = o.add_silent = o.delete_ruby = o.annotate = false;
        } else if (a == "-deleteSilentFlagOfSpace") {
            o.delete_silent = true;
            o.split_spaces = o.add_silent = o.delete_ruby = o.annotate = false;
        } else if (a == "-addSilentFlagToSpace") {
            o.add_silent = true;
            o.split_spaces = o.delete_silent = o.delete_ruby = o.annotate = false;
        } else if (a == "-extractWords") {
            o.extract_words = true;
            o.annotate = true;
            o.split_spaces = o.add_silent = o.delete_silent = o.delete_ruby = false;
        } else if (a == "-wordSegmentation") {
            o.mode = AnnotationMode::WORD_SEGMENTATION;
        } else if (a == "-makeHiraNDM") {
            o.mode = AnnotationMode::HIRAGANA;
            o.kana_naming = true;
        } else if (a == "-temporaryWork" && has_value) {
            o.temporary_work = true;
            o.input_path = args[++i];
        } else if (a == "-addKanji" && has_value) {
            o.add_kanji_mode = true;
            o.input_path = args[++i];
        } else if (a == "-LinkNameToSpanID" && has_value) {
            o.link_names = true;
            o.input_path = args[++i];
        } else if (a == "-ref_bse") {
            o.ref_bse_option = true;
        } else if (a == "-yomiCheck") {
            // accepted, no effect
        } else {
            bad_argument = a;
            return false;
        }
    }
    return true;
}

int run_annotator(AnnotatorOptions options) {
    AnnotationRun run;
    run.input_path = options.input_path;
    run.input_folder = fs::path(options.input_path).parent_path();
    run.word_flag = options.word_flag;
    run.mode = options.mode;
    run.ref_bse_option = options.ref_bse_option;

    // The log: created empty for every run that names a path.
    if (!options.input_path.empty()) {
        run.log_path = platform::replaceExtension(options.input_path, "_log.txt");
        if (!side_file_allowed(run.log_path, options.input_path, u8c(u8"ログファイル"))) return kFailure;
        try {
            platform::writeFileAtomic(run.log_path, "", platform::AtLink::Refuse);
        } catch (const platform::FileError&) {
            run.log_path.clear();  // the run goes on without its log
        }
    }
    // The log stays open for the run, written after each text run and complete when the run ends.
    struct LogKeptOpen {
        explicit LogKeptOpen(const std::string& path) {
            if (!path.empty()) platform::keepLogOpen(path);
        }
        ~LogKeptOpen() { platform::closeKeptLog(); }
    } log_kept_open(run.log_path);

    // The counter table of -temporaryWork is a setting of its own; the option's path is not used.
    if (options.temporary_work) {
        if (!dictionaries_loaded(run)) return kFailure;
        return status(convert_counter_readings(counter_table_path(run.program_dir)));
    }
    if (options.add_kanji_mode) return status(add_kanji(options.input_path));
    if (options.link_names) return status(link_name_to_span_id(options.input_path));
    if (options.input_path.empty()) {
        error_message(u8c(u8"変換するファイルを指定してください"));
        return kFailure;
    }

    const std::string& input = options.input_path;
    if (options.extract_words) {
        // Word extraction always segments words, from a "Phrases.ndmx" in a folder of its own.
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
    }

    const std::string ext = extension_of(input);
    if (ext == ".bse" || ext == ".BSE") {
        if (options.output_path.empty()) options.output_path = platform::replaceExtension(input, "_hira.txt");
        if (platform::samePath(options.output_path, input)) {
            error_message(std::string(u8c(u8"出力ファイルが入力ファイルと同じです： ")) + options.output_path);
            return kFailure;
        }
        if (!reference_files_allowed(input)) return kFailure;
        if (bse_to_hiragana(input, options.output_path, platform::replaceExtension(input, "_hiraWords.txt")) != 0) {
            return 0;
        }
        error_message(u8c(u8"ファイルが見つかりません"));
        return kFailure;
    }
    if (ext == ".tmp" || ext == ".TMP") {
        if (!options.annotate) {
            error_message(std::string(u8c(u8"テキストファイルにはこのモードを使えません： ")) + input);
            return kFailure;
        }
        if (options.output_path.empty()) options.output_path = platform::replaceExtension(input, "_ruby.tmp");
        const std::string out_ext = extension_of(options.output_path);
        if (out_ext != ".txt" && out_ext != ".TXT" && out_ext != ".tmp" && out_ext != ".TMP") {
            error_message(std::string(u8c(u8"出力ファイルの拡張子は .txt か .tmp にしてください： ")) +
                          options.output_path);
            return kFailure;
        }
        return status(text_ruby_pass(input, options.output_path, run));
    }

    platform::YomikitPass pass = platform::YomikitPass::Annotate;
    if (!options.annotate) {
        if (options.delete_ruby) pass = platform::YomikitPass::DeleteRuby;
        else if (options.split_spaces) pass = platform::YomikitPass::SplitSpaces;
        else if (options.delete_silent) pass = platform::YomikitPass::DeleteSilent;
        else pass = platform::YomikitPass::AddSilent;
    }
    if (options.output_path.empty()) options.output_path = platform::yomikitOutputName(input, pass, options.kana_naming);
    if (platform::samePath(options.output_path, input)) {
        error_message(std::string(u8c(u8"出力ファイルが入力ファイルと同じです： ")) + options.output_path);
        return kFailure;
    }
    std::error_code ec;
    if (!fs::is_regular_file(input, ec)) {
        error_message(u8c(u8"ファイルが見つかりません"));
        return kFailure;
    }
    // What is not a document is refused before anything is written.
    platform::XmlDocPtr document = check_document(input);
    if (!document) return kFailure;
    if (!side_file_allowed(platform::replaceExtension(input, u8c(u8"_UTF8文字リスト.txt")), input,
                           u8c(u8"置き換えた文字のリスト"))) {
        return kFailure;
    }
    if (pass == platform::YomikitPass::Annotate && fs::exists(platform::replaceExtension(input, ".bse"), ec) &&
        !reference_files_allowed(input)) {
        return kFailure;
    }
    switch (pass) {
        case platform::YomikitPass::DeleteRuby: return status(delete_ruby_pass(input, options.output_path));
        case platform::YomikitPass::SplitSpaces: return status(split_pass(input, options.output_path));
        case platform::YomikitPass::DeleteSilent: return status(delete_silent_flag_pass(input, options.output_path));
        case platform::YomikitPass::AddSilent: return status(add_silent_flag_pass(input, options.output_path));
        case platform::YomikitPass::Annotate: break;
    }
    return annotation_road(options, run, std::move(document));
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

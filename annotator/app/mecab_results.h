// MeCab's result blocks of one document: the output file cut at its "EOS" lines, taken one block per
// analysed text run, and the alignments of MeCab's readings kept for the run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "annotator/app/morpheme_kinds.h"
#include "annotator/reading/yomi_data.h"

namespace yomi {

// What one of MeCab's morpheme lines gives wherever it stands: worked out by the first block that
// holds it (mecab_driver.cpp).
struct MorphemeLine {
    enum class Shape : std::uint8_t {
        FAILS,     // a surface or a reading too long: the whole block fails
        NOTHING,   // no features, or too few: no record
        UNLISTED,  // seven fields, no reading
        KNOWN,     // a reading, aligned with the surface
    };
    Shape shape = Shape::NOTHING;
    std::size_t surface_bytes = 0;
    // The kind by the class of the previous kind (previous_kind_class); -1 keeps the previous kind.
    std::array<int, kPreviousKindClasses> kind_after{};
    int details = 0;
    std::string reading;                // KNOWN: in hiragana
    const YomiArray* aligned = nullptr;  // KNOWN: the records of the reading's alignment
};

// MeCab's output for the phrases file: one block per phrase line, each the morpheme lines of that
// line without their line ends and without the closing "EOS". Blocks are taken in order, one per
// text run that reaches the analysis (a run too long to be analysed still takes its block).
class MecabResults {
public:
    // Reads MeCab's output file (CP932). False, and no blocks, when it cannot be read.
    bool load(const std::filesystem::path& path);
    // Builds the blocks from output text (also for tests).
    void load_text(std::string text);
    void clear();

    bool is_open() const { return open_; }
    std::size_t block_count() const { return blocks_.size(); }
    std::size_t next_index() const { return next_; }

    // The next block's lines, and the index moves on. Empty when no block is left (the file
    // ended early, or no results were read). The lines stay until the next call.
    const std::vector<std::string_view>& take_next_block();
    // Steps over the next block without reading it.
    void skip_block();
    // The lines of block i (in load order), the index left as it is; block_lines puts them into
    // a vector the caller keeps.
    std::vector<std::string_view> block(std::size_t i) const;
    void block_lines(std::size_t i, std::vector<std::string_view>& lines) const;

    // The records that align_reading gave for a morpheme's surface and reading, kept for the run:
    // the same words come back paragraph after paragraph. Null when not kept yet.
    const YomiArray* known_alignment(std::string_view surface, std::string_view reading);
    const YomiArray* keep_alignment(std::string_view surface, std::string_view reading, YomiArray records);
    // What a morpheme line of a block gives, kept for the run by its text; null when not kept yet.
    // line must be a line of a block taken from these results.
    const MorphemeLine* known_line(std::string_view line) const;
    const MorphemeLine& keep_line(std::string_view line, MorphemeLine facts);
    // Whether the alignments judge each character's share as a part of a word (align_kana_to_text's
    // word_shares): for the ruby document, whose rubies show the shares. The same for a whole run.
    bool word_shares() const { return word_shares_; }
    void set_word_shares(bool on) { word_shares_ = on; }

private:
    const std::string& alignment_key(std::string_view surface, std::string_view reading);

    struct Span {
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    // A line's byte range in text_ (MeCab's output for one run of the program stays far below
    // 4 GB; a longer file is not split into lines).
    struct LineSpan {
        std::uint32_t begin = 0;
        std::uint32_t end = 0;
    };
    std::string text_;
    std::vector<LineSpan> lines_;  // every line but the "EOS" lines
    std::vector<Span> blocks_;     // ranges of lines_
    std::size_t next_ = 0;
    bool open_ = false;
    std::unordered_map<std::string, YomiArray> alignments_;  // by surface TAB reading
    // What each line text gives, found through an open-addressing table of indices (plus one; 0 is
    // a free slot) whose size is a power of two, at least twice the number of lines kept.
    std::deque<std::pair<std::string_view, MorphemeLine>> known_lines_;  // views into text_
    std::vector<std::uint32_t> line_slots_;
    std::vector<std::string_view> next_block_;
    std::string key_;
    bool word_shares_ = false;
};

}  // namespace yomi

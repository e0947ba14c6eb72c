// The paragraph walk: cuts a markup document, line by line, into paragraph segments (the text between
// a paragraph's start tag and its "</p>", around images) and hands each to a pass. Every pass walks
// with the same rules, so that the phrases pass and the ruby pass cut the document into the same
// text runs in the same order: the n-th MeCab block belongs to the n-th run. What a pass asks,
// keeps, prints and logs is its own (WalkPass).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "annotator/app/annotation_run.h"

namespace yomi {

// Called for every paragraph segment that the walk finds: CP932, without line ends; rewritten in
// place. The ruby pass binds it to
//     process_markup_line(segment, run.word_flag, run.mode, run.original_ruby_level0, run, nullptr)
// and the phrases pass to the same call with level-0 false and its phrases text (markup_line.h).
using SegmentProcessor = std::function<void(std::string& segment)>;

// What a pass makes of the walk.
class WalkPass {
public:
    virtual ~WalkPass() = default;
    // Asked before a UTF-8 document is converted (YOMIKIT_ANSWER_UTF8); empty: converted without.
    virtual std::string utf8_question() const = 0;
    // Where the replaced UTF-8 characters are listed; null when the pass keeps no list.
    virtual std::string* utf8_list() = 0;
    // The n-th non-empty line that starts a walk step has been read (lines joined to a paragraph
    // that goes on are counted without a call).
    virtual void line_read(int n) = 0;
    // Text that the walk passes on, unchanged or processed, and the end of an output line.
    virtual void pass_on(std::string_view text) = 0;
    virtual void end_line() = 0;
    // A page-number line has been passed on.
    virtual void page_number(const std::string& page_text) = 0;
    // A paragraph segment, rewritten in place before it is passed on.
    virtual void process(std::string& segment) = 0;
};

// The walk of a pass that writes the document (the ruby pass, the silent-flag pass): it asks before
// converting a UTF-8 document and lists the replaced characters, writes everything it passes on
// with CR LF line ends, prints a progress line every 100 lines (every 1000 from 1000 on) and
// appends "Page N" lines to the run's log.
class DocumentWalk final : public WalkPass {
public:
    DocumentWalk(AnnotationRun& run, SegmentProcessor process) : run_(run), process_(std::move(process)) {}
    std::string text;           // what the walk passed on
    std::string replaced_utf8;  // the replaced UTF-8 characters of a UTF-8 document

    std::string utf8_question() const override;
    std::string* utf8_list() override { return &replaced_utf8; }
    void line_read(int n) override;
    void pass_on(std::string_view part) override { text.append(part); }
    void end_line() override { text.append("\r\n"); }
    void page_number(const std::string& page_text) override;
    void process(std::string& segment) override { process_(segment); }

private:
    AnnotationRun& run_;
    SegmentProcessor process_;
};

// The walk of the phrases pass: converts a UTF-8 document without asking, keeps nothing it passes
// on (the "<layer" and page-number lines are dropped with the rest) and prints a dot every 1000
// lines; only its segment processor collects the text runs.
class PhrasesWalk final : public WalkPass {
public:
    explicit PhrasesWalk(SegmentProcessor process) : process_(std::move(process)) {}
    std::string utf8_question() const override { return {}; }
    std::string* utf8_list() override { return nullptr; }
    void line_read(int n) override;
    void pass_on(std::string_view) override {}
    void end_line() override {}
    void page_number(const std::string&) override {}
    void process(std::string& segment) override { process_(segment); }

private:
    SegmentProcessor process_;
};

// Walks the document (its bytes, a UTF-8 byte-order mark removed) for the pass. utf8_document tells
// whether it was converted from UTF-8. False when the user refuses the UTF-8 conversion or the
// encoding is not supported; stop_message then says why and nothing was passed on.
bool paragraph_walk(std::string_view document, WalkPass& pass, bool& utf8_document, std::string& stop_message);

}  // namespace yomi

#include "annotator/app/side_modes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "annotator/app/annotation_run.h"
#include "annotator/app/paragraph_walk.h"
#include "annotator/app/ruby_pass.h"
#include "platform/files.h"

namespace yomi {
namespace {
namespace fs = std::filesystem;

// A fresh folder per test.
class SideModeFolder : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("side_modes_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    void write(const fs::path& relative, const std::string& data) {
        fs::create_directories((dir_ / relative).parent_path());
        platform::writeFileAtomic(dir_ / relative, data);
    }
    std::string read(const fs::path& relative) { return platform::readFile(dir_ / relative); }
    std::string path(const fs::path& relative) { return (dir_ / relative).string(); }

    // The names in the folder, sorted.
    std::vector<std::string> names(const fs::path& relative = {}) {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir_ / relative)) found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path dir_;
};

// --- OCR characters ---------------------------------------------------------------------------------

TEST(UnwrapOcrChars, EdgesOfTheElement) {
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"<char ocrparam=\"9\">字</char>", "字"},
        {"<char ocrparam=\"9\">ab</char>", "<char ocrparam=\"9\">ab</char>"},
        {"x<char ocrparam=\"9\">", "x<char ocrparam=\"9\">"},                  // nothing after ">"
        {"<char ocrparam=\"9\">字</char><char ocrparam=\"9\">z", "<char ocrparam=\"9\">字</char><char ocrparam=\"9\">z"},
        {"<char ocrparam=\"1\">漢</char><char ocrparam=\"2\">字</char>です", "漢字です"},
    };
    for (const auto& c : cases) {
        std::string line = c.in;
        unwrap_ocr_chars(line);
        EXPECT_EQ(line, c.out) << c.in;
    }
}

// Both walks over a document (the ruby pass and the phrases pass) see the characters unwrapped,
// also on the later lines of a paragraph written over several lines.
TEST(UnwrapOcrChars, EveryLineWalkUnwraps) {
    const std::string document =
        "<p><char ocrparam=\"1\">漢</char>字と\n"
        "<char ocrparam=\"2\">仮</char>名</p>\n"
        "<p>外<char ocrparam=\"3\">ab</char></p>\n";
    for (const bool phrases : {false, true}) {
        std::vector<std::string> segments;
        AnnotationRun run;
        const SegmentProcessor record = [&](std::string& s) { segments.push_back(s); };
        DocumentWalk document_walk(run, record);
        PhrasesWalk phrases_walk(record);
        bool utf8 = false;
        std::string stop;
        ASSERT_TRUE(paragraph_walk(document, phrases ? static_cast<WalkPass&>(phrases_walk) : document_walk, utf8, stop));
        EXPECT_EQ(segments, (std::vector<std::string>{"漢字と仮名", "外<char ocrparam=\"3\">ab</char>"}));
    }
}

// --- -addKanji --------------------------------------------------------------------------------------

TEST(ReferenceWordMap, KeysValuesAndProgress) {
    const ReferenceWordMap map = parse_reference_word_map(
        "かんじ\t漢字\n"            // one TAB: not taken
        "かんじ\t漢字\tx\ty\r\n"      // the value keeps its further TABs
        "かんじ\t感じ\tz\n"          // a later line with the same key is ignored
        "\t\t\n"                     // an empty key is still a key
        "表\t\x95\x5c\t1\n",         // 表 ends in the byte of "\\": the line is read by characters
        nullptr);
    EXPECT_EQ(map, (ReferenceWordMap{{"かんじ", "漢字\tx\ty"}, {"", "\t"}, {"表", "\x95\x5c\t1"}}));

    std::string many;
    for (int i = 0; i < 2500; ++i) many += std::to_string(i) + "\tv\tw\n";
    many += "0\tagain\tx\n";
    std::ostringstream progress;
    EXPECT_EQ(parse_reference_word_map(many, &progress).size(), 2500u);
    EXPECT_EQ(progress.str(), "k=1000\nk=2000\n");
}

TEST_F(SideModeFolder, AddKanji) {
    // Without the reference list nothing is made.
    write("doc.txt", "a\tb\n");
    EXPECT_FALSE(add_kanji(path("doc.txt")));
    EXPECT_EQ(names(), (std::vector<std::string>{"doc.txt"}));

    // Without the input nothing is made either.
    write("WordList_with_Kanji.txt", "かんじ\t漢字\t1\n");
    EXPECT_FALSE(add_kanji(path("missing.txt")));
    EXPECT_FALSE(fs::exists(dir_ / "missing_new.txt"));

    // The output is an empty file; a second run finds it as it left it.
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(add_kanji(path("doc.txt")));
    EXPECT_TRUE(add_kanji(path("doc.txt")));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(read("doc_new.txt"), "");
    EXPECT_EQ(read("doc.txt"), "a\tb\n");

    // A file of that name with content is not the mode's: it stays.
    write("doc_new.txt", "kept");
    EXPECT_FALSE(add_kanji(path("doc.txt")));
    EXPECT_EQ(read("doc_new.txt"), "kept");
}

// --- -LinkNameToSpanID ------------------------------------------------------------------------------

TEST(LinkPairs, AnchorsThatWrapASpan) {
    const std::string long_name(60, 'n');
    const std::string long_id(50, 'i');
    struct Case {
        const char* what;
        std::string line;
        std::vector<std::pair<std::string, std::string>> pairs;
        std::string unwrapped;
    };
    const std::vector<Case> cases = {
        {"a plain anchor", "<a name=\"p1\"><span id=\"s1\">x</span></a>", {{"p1", "s1"}}, "<span id=\"s1\">x</span>"},
        {"a nested link closes first", "<a name=\"p2\"><a href=\"#q\">y</a><span id=\"s2\">z</span></a>!",
         {{"p2", "s2"}}, "<a href=\"#q\">y</a><span id=\"s2\">z</span>!"},
        {"a span after the anchor's close", "<a name=\"p3\">t</a><span id=\"s3\">u</span>", {},
         "<a name=\"p3\">t</a><span id=\"s3\">u</span>"},
        {"an anchor never closed", "<a name=\"p4\"><span id=\"s4\">v</span>", {},
         "<a name=\"p4\"><span id=\"s4\">v</span>"},
        {"two anchors on a line", "<a name=\"a\"><span id=\"1\"></span></a>-<a name=\"b\"><span id=\"2\"></span></a>",
         {{"a", "1"}, {"b", "2"}}, "<span id=\"1\"></span>-<span id=\"2\"></span>"},
        {"names and ids of any length", "<a name=\"" + long_name + "\"><span id=\"" + long_id + "\">k</span></a>",
         {{long_name, long_id}}, "<span id=\"" + long_id + "\">k</span>"},
        {"an anchor without a span", "<a name=\"p6\">text</a>", {}, "<a name=\"p6\">text</a>"},
    };
    for (const Case& c : cases) {
        std::vector<LinkPair> pairs;
        find_link_pairs(c.line, pairs);
        std::vector<std::pair<std::string, std::string>> got;
        for (const LinkPair& p : pairs) got.emplace_back(p.name, p.span_id);
        EXPECT_EQ(got, c.pairs) << c.what;
        std::string line = c.line;
        unwrap_span_anchors(line);
        EXPECT_EQ(line, c.unwrapped) << c.what;
    }
}

TEST(LinkPairs, RetargetedLinks) {
    const std::string long_name(60, 'n');
    const std::vector<LinkPair> pairs = {{"p1", "s1"}, {"p1", "other"}, {long_name, "s9"}};
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"<a href=\"#p1\">a</a> <a href=\"#p1\">b</a>", "<a href=\"#s1\">a</a> <a href=\"#s1\">b</a>"},
        {"<a href=\"#p2\">c</a>", "<a href=\"#p2\">c</a>"},                  // no anchor gave p2
        {"<a href=\"p1\">d</a>", "<a href=\"p1\">d</a>"},                    // not a fragment
        {"<a href=\"doc.xhtml#p1\">e</a>", "<a href=\"doc.xhtml#p1\">e</a>"},  // another file's name
        {"<a href=\"#" + long_name + "\">f</a>", "<a href=\"#s9\">f</a>"},
        {"<a href=\"#p1", "<a href=\"#p1"},
    };
    for (const Case& c : cases) {
        std::string line = c.in;
        retarget_links(line, pairs);
        EXPECT_EQ(line, c.out) << c.in;
    }
}

// The rewriting as it was first written, each anchor and link changed in place and the line searched
// afresh after every change; the rewriting that reads each line once must give the same bytes.
namespace in_place {

struct Found {
    bool ok = false;
    std::size_t resume = 0, start = 0, tag_end = 0, close = 0, id_end = 0;
    std::string name, id;
};

// std::nullopt: stop; ok false: go on from resume.
std::optional<Found> scan(const std::string& line, std::size_t from) {
    const std::size_t a = line.find("<a name=\"", from);
    if (a == std::string::npos) return std::nullopt;
    const std::size_t nb = a + 9;
    const std::size_t q = line.find("\">", nb);
    if (q == std::string::npos) return std::nullopt;
    std::size_t e = line.find("</a>", nb);
    if (e != std::string::npos && line.find("<a href=", nb) < e) e = line.find("</a>", e + 4);
    if (e == std::string::npos) return std::nullopt;
    Found f;
    const std::size_t s = line.find("<span id=\"", nb);
    if (s == std::string::npos || s >= e || e < q + 2) {
        f.resume = q;
        return f;
    }
    const std::size_t r = line.find("\">", s + 10);
    if (r == std::string::npos) {
        f.resume = s;
        return f;
    }
    f = {true, 0, a, q, e, r, line.substr(nb, q - nb), line.substr(s + 10, r - s - 10)};
    return f;
}

std::vector<std::pair<std::string, std::string>> pairs(const std::string& line) {
    std::vector<std::pair<std::string, std::string>> found;
    std::size_t pos = 0;
    while (const auto f = scan(line, pos)) {
        if (f->ok) found.emplace_back(f->name, f->id);
        pos = f->ok ? f->id_end : f->resume;
    }
    return found;
}

std::string unwrapped(std::string line) {
    std::size_t pos = 0;
    while (const auto f = scan(line, pos)) {
        if (!f->ok) {
            pos = f->resume;
            continue;
        }
        line.erase(f->close, 4);
        line.erase(f->start, f->tag_end + 2 - f->start);
        pos = f->start;
    }
    return line;
}

std::string retargeted(std::string line, const std::vector<LinkPair>& pairs) {
    std::size_t pos = 0;
    for (;;) {
        const std::size_t link = line.find("<a href=\"", pos);
        if (link == std::string::npos) return line;
        const std::size_t target = link + 9;
        const std::size_t g = line.find("\">", target);
        if (g == std::string::npos) return line;
        pos = g;
        if (g == target || line[target] != '#') continue;
        const std::string name = line.substr(target + 1, g - target - 1);
        const auto pair = std::find_if(pairs.begin(), pairs.end(), [&](const LinkPair& p) { return p.name == name; });
        if (pair == pairs.end()) continue;
        line.replace(target + 1, g - target - 1, pair->span_id);
        pos = target + 1 + pair->span_id.size();
    }
}

}  // namespace in_place

TEST(LinkPairs, SameBytesAsTheInPlaceRewriting) {
    // Lines drawn from the patterns' pieces, whole and broken, so that anchors nest, overlap, stay
    // open and form anew where an "</a>" is removed; and a long line of ordinary anchors.
    const std::vector<std::string> pieces = {
        "<a name=\"", "\">", "<span id=\"", "<a href=\"", "<a href=", "</a>", "</span>", "#", "n", "s", "x",
        "\"", ">", "<", "a", " ", "<a", "</", "/a>", "<a name=\"n\"><span id=\"s\">t</span></a>", "<a href=\"#n\">",
        "<a href=\"#s\">l</a>", "<span", " id=\"", "name=\"", "\x82\xa0"};
    const std::vector<LinkPair> pairs = {{"n", "S1"}, {"s", ""}, {"x", "longer-id"}, {"", "E"}};
    std::mt19937 random(2026);
    std::vector<std::string> lines;
    for (int i = 0; i < 20000; ++i) {
        std::string line;
        const int count = 1 + static_cast<int>(random() % 24);
        for (int k = 0; k < count; ++k) line += pieces[random() % pieces.size()];
        lines.push_back(line);
    }
    std::string ordinary;
    for (int i = 0; i < 300; ++i) {
        const std::string n = std::to_string(i);
        ordinary += "<a name=\"n" + n + "\"><span id=\"s" + n + "\">w</span></a><a href=\"#n" + std::to_string(i / 2) + "\">k</a> ";
    }
    lines.push_back(ordinary);

    for (const std::string& line : lines) {
        std::vector<LinkPair> found;
        find_link_pairs(line, found);
        std::vector<std::pair<std::string, std::string>> got;
        for (const LinkPair& p : found) got.emplace_back(p.name, p.span_id);
        ASSERT_EQ(got, in_place::pairs(line)) << line;
        std::string unwrapped = line;
        unwrap_span_anchors(unwrapped);
        ASSERT_EQ(unwrapped, in_place::unwrapped(line)) << line;
        std::string retargeted = unwrapped;
        retarget_links(retargeted, pairs);
        ASSERT_EQ(retargeted, in_place::retargeted(unwrapped, pairs)) << line;
    }
}

TEST_F(SideModeFolder, LinkNameToSpanIdOverAFolder) {
    write("book/b.xhtml",
          "<p><a name=\"sec1\"><span id=\"id-1\">One</span></a></p>\r\n"
          "<p><a href=\"#sec2\">to two</a></p>\r\n");
    write("book/a.xhtml", "<p><a name=\"sec2\"><span id=\"id-2\">Two</span></a></p>\n<p><a href=\"#sec1\">back</a>");
    write("book/c.XHTML", "<p>plain</p>\n");
    write("book/notes.txt", "<a href=\"#sec1\">x</a>\n");
    const auto plain_time = fs::last_write_time(dir_ / "book/c.XHTML");

    EXPECT_TRUE(link_name_to_span_id(path("book")));
    EXPECT_EQ(read("book/log.txt"), "sec2\tspanId=id-2\nsec1\tspanId=id-1\n");  // a.xhtml is read first
    EXPECT_EQ(read("book/a.xhtml"), "<p><span id=\"id-2\">Two</span></p>\n<p><a href=\"#id-1\">back</a>");
    EXPECT_EQ(read("book/b.xhtml"),
              "<p><span id=\"id-1\">One</span></p>\r\n"
              "<p><a href=\"#id-2\">to two</a></p>\r\n");
    EXPECT_EQ(read("book/notes.txt"), "<a href=\"#sec1\">x</a>\n");
    EXPECT_EQ(fs::last_write_time(dir_ / "book/c.XHTML"), plain_time);  // unchanged, not rewritten
    EXPECT_EQ(names("book"), (std::vector<std::string>{"a.xhtml", "b.xhtml", "c.XHTML", "log.txt", "notes.txt"}));

    // A second run finds no anchor left: an empty log, and the links stay on their span ids.
    EXPECT_TRUE(link_name_to_span_id(path("book")));
    EXPECT_EQ(read("book/log.txt"), "");
    EXPECT_EQ(read("book/a.xhtml"), "<p><span id=\"id-2\">Two</span></p>\n<p><a href=\"#id-1\">back</a>");
}

TEST_F(SideModeFolder, LinkNameToSpanIdFailures) {
    // No ".xhtml" file, or no folder: "no file." and a failure, and no log.
    write("empty/readme.txt", "x");
    for (const char* folder : {"empty", "absent"}) {
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(link_name_to_span_id(path(folder)));
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "no file.\n");
    }
    EXPECT_FALSE(fs::exists(dir_ / "empty/log.txt"));

    // A log that cannot be written is reported; the files are still rewritten.
    write("book/a.xhtml", "<a name=\"n\"><span id=\"i\"></span></a><a href=\"#n\">l</a>\n");
    fs::create_directories(dir_ / "book/log.txt");
    EXPECT_FALSE(link_name_to_span_id(path("book")));
    EXPECT_EQ(read("book/a.xhtml"), "<span id=\"i\"></span><a href=\"#i\">l</a>\n");
}

// --- Audio folder -----------------------------------------------------------------------------------

TEST_F(SideModeFolder, AudioFolderCopiedBesideTheOutput) {
    write("in/doc.audio/1.mp3", "one");
    write("in/doc.audio/2.mp3", "two");
    write("in/doc.audio/sub/3.mp3", "three");
    write("out/result.audio/1.mp3", "old one");
    write("out/result.audio/mine.txt", "mine");
    for (const char* input : {"in/doc.ndmx", "in/doc.NDMX"}) {
        EXPECT_TRUE(copy_audio_folder(path(input), path("out/result_ruby.xml"))) << input;
    }
    EXPECT_EQ(read("out/result_ruby.audio/1.mp3"), "one");
    EXPECT_EQ(read("out/result_ruby.audio/2.mp3"), "two");
    EXPECT_EQ(names("out/result_ruby.audio"), (std::vector<std::string>{"1.mp3", "2.mp3"}));  // no sub-folder

    // The named output's folder: a file of the same name is replaced, others stay.
    EXPECT_TRUE(copy_audio_folder(path("in/doc.ndmx"), path("out/result.hira")));
    EXPECT_EQ(read("out/result.audio/1.mp3"), "one");
    EXPECT_EQ(read("out/result.audio/mine.txt"), "mine");

    // Other inputs, or no audio folder: nothing happens.
    EXPECT_TRUE(copy_audio_folder(path("in/doc.ndm"), path("out/x.ndm")));
    EXPECT_TRUE(copy_audio_folder(path("in/other.ndmx"), path("out/y.ndmx")));
    EXPECT_FALSE(fs::exists(dir_ / "out/x.audio"));
    EXPECT_FALSE(fs::exists(dir_ / "out/y.audio"));

    // An output whose audio folder is the input's own leaves the files as they are.
    EXPECT_TRUE(copy_audio_folder(path("in/doc.ndmx"), path("in/doc.xml")));
    EXPECT_EQ(read("in/doc.audio/1.mp3"), "one");

    // A target that cannot be made a folder is reported.
    write("out/blocked.audio", "a file");
    EXPECT_FALSE(copy_audio_folder(path("in/doc.ndmx"), path("out/blocked.ndmx")));
    EXPECT_EQ(read("out/blocked.audio"), "a file");

    // A file that cannot be copied (a folder stands at its place) is reported; the rest is copied.
    fs::create_directories(dir_ / "out/partial.audio/1.mp3");
    EXPECT_FALSE(copy_audio_folder(path("in/doc.ndmx"), path("out/partial.ndmx")));
    EXPECT_EQ(read("out/partial.audio/2.mp3"), "two");
}

}  // namespace
}  // namespace yomi

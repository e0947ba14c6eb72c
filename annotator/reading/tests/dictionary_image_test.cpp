/*
 * Checks that a DictionaryImage built from several DictIndex dictionaries answers every lookup as
 * each dictionary loaded on its own does. It also checks that saved images map back, that damaged
 * ones are refused, and that a damaged one is never read outside its bytes. Reference splits the
 * dictionary text the same way and answers by linear search. Random dictionaries over a small
 * alphabet are queried with every string of up to three of its characters. The last test drives
 * load_dictionaries through three stages: a first load that writes the image, a load that maps it,
 * and loads that rebuild it after a text changes or the image is damaged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "annotator/reading/dictionaries.h"
#include "annotator/reading/dictionary_image.h"
#include "platform/files.h"
#include "platform/tests/scratch_folder.h"

namespace yomi {
namespace {

namespace fs = std::filesystem;

// A dictionary text split the way DictIndex splits it, and answers worked out the plain way.
struct Reference {
    // has_value records whether the line had a TAB; a line without one still gives an entry whose
    // key is the whole line.
    struct Entry {
        std::string key, value;
        bool has_value;
    };
    std::vector<Entry> entries;  // in key order, equal keys in file order

    // Each line, CR stripped, becomes one entry in file order. The key is the text before the
    // first TAB, and the value runs to the next TAB, so a third field such as \t7 is dropped. An
    // empty line gives an empty key, and a final newline ends the loop without adding an entry.
    explicit Reference(const std::string& text) {
        std::size_t begin = 0;
        while (begin < text.size()) {
            std::size_t end = text.find('\n', begin);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(begin, end - begin);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const auto tab = line.find('\t');
            const std::string value = tab == std::string::npos ? "" : line.substr(tab + 1);
            entries.push_back({line.substr(0, tab), value.substr(0, value.find('\t')), tab != std::string::npos});
            begin = end + 1;
        }
    }
    // A pair whose key or value reaches kMaxDictionaryFieldBytes is never reported, matching the
    // field limit checked in PrefixesAfterAHeadAndFieldLimits.
    bool has_pair(const std::string& key, const std::string& value) const {
        if (key.size() >= kMaxDictionaryFieldBytes || value.size() >= kMaxDictionaryFieldBytes) return false;
        return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.key == key && e.value == value; });
    }
    // has_key applies no field limit.
    bool has_key(const std::string& key) const {
        return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.key == key; });
    }
    // Characters of text, from its start, that some key begins with.
    int prefix_chars(const std::string& text, int max_chars) const {
        int chars = 0;
        for (std::size_t p = 0; p < text.size() && chars < max_chars;) {
            const std::size_t n = sjis_char_len(text, p);
            const std::string prefix = text.substr(0, p + n);
            const bool some = std::any_of(entries.begin(), entries.end(),
                                          [&](const Entry& e) { return e.key.compare(0, prefix.size(), prefix) == 0; });
            if (!some) break;
            p += n;
            ++chars;
        }
        return chars;
    }
};

// Small random dictionaries over a few characters (one- and two-byte), with repeated keys, keys
// that are prefixes of others, lines without a TAB, empty lines and CR LF line ends.
std::string random_dictionary(std::mt19937& rng, int lines) {
    const char* const chars[] = {"a", "b", "東", "京", "都", "ー", "\x81\x40"};
    std::string text;
    for (int i = 0; i < lines; ++i) {
        // Keys have 0 to 4 characters, so the empty key and keys that are prefixes of others both
        // occur.
        const int len = static_cast<int>(rng() % 5);
        std::string key;
        for (int c = 0; c < len; ++c) key += chars[rng() % std::size(chars)];
        // shape picks the line form: 0 has no TAB, 1 an empty value, 2 a third field, 3 a CR LF
        // end, and the rest a plain value v0 to v3.
        const unsigned shape = rng() % 10;
        if (shape == 0) {
            text += key + "\n";  // no value
        } else {
            text += key + "\t" + (shape == 1 ? std::string() : "v" + std::to_string(rng() % 4)) +
                    (shape == 2 ? "\t7" : "") + (shape == 3 ? "\r\n" : "\n");
        }
    }
    return text;
}

// The queries are the empty string and every string of one to three characters from the dictionary
// alphabet plus x, which no key holds. That makes 1 + 8 + 64 + 512 = 585 queries.
std::vector<std::string> queries() {
    std::vector<std::string> q = {""};
    const char* const chars[] = {"a", "b", "東", "京", "都", "ー", "\x81\x40", "x"};
    for (const char* a : chars) {
        q.emplace_back(a);
        for (const char* b : chars) {
            q.push_back(std::string(a) + b);
            for (const char* c : chars) q.push_back(std::string(a) + b + c);
        }
    }
    return q;
}

// Each round loads the same three random texts twice and builds one image from the second copy's
// sources. It switches that copy to the image, then compares both copies and the Reference on
// every query.
TEST(DictionaryImage, SharedImageAnswersAsEachDictionaryAlone) {
    std::mt19937 rng(11);
    for (int round = 0; round < 20; ++round) {
        std::vector<std::string> texts;
        std::vector<DictIndex> alone(3);
        std::vector<DictIndex> shared(3);
        for (int d = 0; d < 3; ++d) {
            texts.push_back(random_dictionary(rng, 1 + static_cast<int>(rng() % 40)));
            alone[static_cast<std::size_t>(d)].load_text(texts.back());
            shared[static_cast<std::size_t>(d)].load_text(texts.back());
        }
        std::vector<ImageSource> sources;
        for (const DictIndex& d : shared) sources.push_back(d.source());
        const auto image = DictionaryImage::build(sources);
        ASSERT_TRUE(image);
        // d is the dictionary's position in the sources handed to build.
        for (int d = 0; d < 3; ++d) shared[static_cast<std::size_t>(d)].use_image(image, d);

        for (int d = 0; d < 3; ++d) {
            const Reference ref(texts[static_cast<std::size_t>(d)]);
            const DictIndex& a = alone[static_cast<std::size_t>(d)];
            const DictIndex& s = shared[static_cast<std::size_t>(d)];
            // count includes empty lines and lines without a TAB, as Reference does.
            ASSERT_EQ(s.count(), static_cast<int>(ref.entries.size()));
            for (const std::string& key : queries()) {
                SCOPED_TRACE("round " + std::to_string(round) + " dictionary " + std::to_string(d) + " key " + key);
                const auto found = s.find(key);
                ASSERT_EQ(found.has_value(), ref.has_key(key));
                // With several values for one key, both copies must pick the same value, not just
                // any valid one.
                EXPECT_EQ(found, a.find(key));
                if (found) {
                    EXPECT_TRUE(ref.has_pair(key, std::string(*found)));
                }
                // The empty value is queried because shape-1 lines carry one.
                for (const char* value : {"", "v0", "v1", "v3"}) {
                    EXPECT_EQ(s.has_pair(key, value), ref.has_pair(key, value));
                }
                EXPECT_EQ(s.prefix_chars(key, 10), ref.prefix_chars(key, 10));
                // prefix_chars_all fills one count per dictionary in a single pass, and slot d
                // must match the per-dictionary answer.
                int all[DictionaryImage::kMaxDictionaries];
                image->prefix_chars_all(key, 10, all);
                EXPECT_EQ(all[d], ref.prefix_chars(key, 10));
                // A limit of 1 caps the count at one character.
                EXPECT_EQ(s.prefix_chars(key, 1), std::min(1, ref.prefix_chars(key, 10)));
            }
            EXPECT_EQ(s.max_key_chars(), a.max_key_chars());
        }
    }
}

TEST(DictionaryImage, TheEntryABinarySearchMeetsFirstAnswers) {
    // Five entries of one key among others: the search meets the middle one first, and has_pair
    // finds every one of them.
    DictIndex d;
    d.load_text("a\t1\nk\tv1\nk\tv2\nk\tv3\nk\tv4\nk\tv5\nz\t9\n");
    EXPECT_EQ(d.find("k").value(), "v3");
    for (const char* v : {"v1", "v2", "v4", "v5"}) EXPECT_TRUE(d.has_pair("k", v)) << v;
    EXPECT_FALSE(d.has_pair("k", "v6"));
}

TEST(DictionaryImage, PrefixesAfterAHeadAndFieldLimits) {
    DictIndex d;
    d.load_text("一本\tいっ_ぽん\n一本気\tいっ_ぽん_ぎ\n東ＮＵＭ番\tひがし_ＮＵＭ_ばん\n" + std::string(120, 'k') + "\tlong\n");
    // With a head, prefix_chars counts the characters of text that follow the head. 一 + 本気だ
    // matches 一本気 for 2 characters, 一 + 万 gives 0, and a head that no key starts with gives -1.
    EXPECT_EQ(d.prefix_chars("本気だ", 5, "一"), 2);
    EXPECT_EQ(d.prefix_chars("万", 5, "一"), 0);
    EXPECT_EQ(d.prefix_chars("本", 5, "二"), -1);
    EXPECT_TRUE(d.has_digit_mark_key());
    // 気 appears only inside 一本気, so key_has_char looks at every character of a key, not only its
    // start.
    EXPECT_TRUE(d.key_has_char("気"));
    EXPECT_FALSE(d.key_has_char("二"));
    // A key of 100 bytes or more is no lookup result, yet its prefixes count.
    EXPECT_FALSE(d.find(std::string(120, 'k')).has_value());
    // Each one-byte character counts as one, so 130 k's against the 120-byte key give 120.
    EXPECT_EQ(d.prefix_chars(std::string(130, 'k'), 200), 120);
    EXPECT_EQ(d.max_key_chars(), 120);
}

// --- The saved image ---------------------------------------------------------------------------------

class ImageFile : public ::testing::Test {
protected:
    // The last test loads into the shared dictionaries, so they are reset after each test.
    void TearDown() override { dictionaries().reset(); }
    fs::path write(const std::string& name, const std::string& text) {
        const auto p = dir_.path() / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    std::string read(const fs::path& p) { return platform::readFile(p); }
    static fs::path suffixed(const fs::path& p, const char* s) {
        fs::path q = p;
        q += s;
        return q;
    }
    // The bytes are copied into zero-padded 64-bit words, and from_bytes gets the exact byte count
    // beside them, which the padding alone would hide.
    static std::shared_ptr<const DictionaryImage> from(std::string bytes, std::string& why) {
        std::vector<std::uint64_t> words((bytes.size() + 7) / 8);
        if (!bytes.empty()) std::memcpy(words.data(), bytes.data(), bytes.size());
        return DictionaryImage::from_bytes(std::move(words), bytes.size(), why);
    }
    // An image of two small dictionaries, as bytes.
    static std::string sample() {
        DictIndex a, b;
        a.load_text("東京\tとう_きょう\n東\tひがし\n");
        b.load_text("東\tとう\n京\tきょう\n");
        const ImageSource sources[] = {a.source(), b.source()};
        const auto image = DictionaryImage::build(sources);
        return std::string(reinterpret_cast<const char*>(image->bytes().data()), image->bytes().size());
    }
    static void put64(std::string& bytes, std::size_t at, std::uint64_t v) { std::memcpy(bytes.data() + at, &v, 8); }
    // This recomputes the checksum from the image bytes and stores it at byte 24. A damaged field
    // then reaches the checks behind the checksum instead of being refused by it.
    static void reseal(std::string& bytes) {
        put64(bytes, 24, DictionaryImage::checksum({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()}));
    }
    testing_support::ScratchFolder dir_{"yomi_image_test"};
};

TEST_F(ImageFile, SavedImageMapsBack) {
    const std::string bytes = sample();
    std::string why;
    ASSERT_TRUE(from(bytes, why)) << why;
    const fs::path p = write("image", bytes);
    const auto mapped = DictionaryImage::map_file(p, why);
    ASSERT_TRUE(mapped) << why;
    EXPECT_EQ(mapped->find(0, "東京").value(), "とう_きょう");
    EXPECT_EQ(mapped->find(1, "京").value(), "きょう");
    EXPECT_FALSE(mapped->find(1, "東京").has_value());
    EXPECT_TRUE(mapped->has_pair(0, "東", "ひがし"));
    // Dictionary 1 holds only 東 and 京, so 東京都 matches one character.
    EXPECT_EQ(mapped->prefix_chars(1, "東京都", 5), 1);
}

// Each damaged image must be refused both from bytes and from a file, with a reason. The reason
// for a file must name its path.
TEST_F(ImageFile, DamagedImagesAreRefused) {
    const std::string good = sample();
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases = {
        {"empty", ""},
        {"the header only", good.substr(0, 64)},
        {"cut short by a byte", good.substr(0, good.size() - 1)},
        {"cut short by a word", good.substr(0, good.size() - 8)},
        {"longer than its header says", good + std::string(8, '\0')},
        {"no magic", "X" + good.substr(1)},
    };
    std::string other_version = good;
    // The case's label names byte 8 as the version.
    other_version[8] = 99;
    cases.push_back({"another version", other_version});
    // Flipped bytes are not resealed, so the checksum must catch them.
    for (std::size_t at : {std::size_t{40}, good.size() / 2, good.size() - 3}) {
        std::string flipped = good;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x10);
        cases.push_back({"a flipped byte", flipped});
    }
    // Sections outside the image, with a checksum that fits them: the bounds checks refuse them.
    for (std::size_t field : {std::size_t{40}, std::size_t{56}, std::size_t{64 + 16},
                              std::size_t{64 + 32}, std::size_t{64 + 56}}) {
        std::string outside = good;
        // Each field is pointed eight bytes past the end of the image.
        put64(outside, field, good.size() + 8);
        reseal(outside);
        cases.push_back({"a section past the end", outside});
    }
    std::string huge_count = good;
    // A text size close to the 64-bit maximum, so sums with it overflow.
    put64(huge_count, 64 + 24, ~std::uint64_t{0} - 4);  // text size
    reseal(huge_count);
    cases.push_back({"a size that overflows", huge_count});
    std::string zero = good;
    // The case's label names byte 12 as the dictionary count.
    zero[12] = 0;  // no dictionaries
    reseal(zero);
    cases.push_back({"no dictionaries", zero});

    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(from(c.bytes, why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        const fs::path p = write("damaged", c.bytes);
        EXPECT_FALSE(DictionaryImage::map_file(p, why)) << c.what;
        EXPECT_NE(why.find(p.string()), std::string::npos) << c.what << ": " << why;
    }
}

TEST_F(ImageFile, TablesDamagedPastTheChecksumNeverReadOutside) {
    // Random bytes written over the tables, the checksum made to fit: the image may answer
    // wrongly but every read stays inside it (the sanitizer build checks this).
    const std::string good = sample();
    std::mt19937 rng(5);
    std::string why;
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = good;
        const int flips = 1 + static_cast<int>(rng() % 8);
        for (int f = 0; f < flips; ++f) {
            // Only bytes after the first 64 are changed, so the header stays intact and the tables
            // behind it get exercised.
            const std::size_t at = 64 + rng() % (bytes.size() - 64);
            bytes[at] = static_cast<char>(rng());
        }
        reseal(bytes);
        const auto image = from(bytes, why);
        // Images that are still refused are skipped; the rest get every kind of lookup, with the
        // answers ignored.
        if (!image) continue;
        for (int d = 0; d < image->dictionaries(); ++d) {
            for (const char* key : {"東", "東京", "京", "", "東京都"}) {
                (void)image->find(d, key);
                (void)image->has_pair(d, key, "とう");
                (void)image->prefix_chars(d, key, 5);
                (void)image->prefix_chars(d, key, 5, "東");
                (void)image->key_has_char(d, key);
            }
        }
    }
}

TEST_F(ImageFile, LoadDictionariesMapsTheImageAndRebuildsItWhenStale) {
    const auto dict = write("dictionary.txt", "東京\tとう_きょう\n");
    const auto gobi = write("gobi.txt", "る\tる\n");
    const auto on = write("onyomi.txt", "東\tとう\n");
    const auto kun = write("kunyomi.txt", "東\tひがし\n");
    const auto bun = write("bunmyakuizon.txt", "東\tあずま\n");
    const auto unit = write("unit_table.txt", "％\tぱーせんと\n");
    const fs::path err = dir_.path() / "errorFile.txt";
    // The damaged image below is written as reading_dictionaries.image in the same folder, so this
    // path must name that file.
    const fs::path image = dictionary_image_path(dict);
    auto& d = dictionaries();
    const auto load = [&] {
        d.reset();
        return load_dictionaries(dict, gobi, on, kun, bun, unit, err);
    };

    ASSERT_TRUE(load()) << d.load_error;
    ASSERT_TRUE(fs::exists(image));
    const std::string first = read(image);

    // The next start maps it: the index files are not read (a damaged one goes unnoticed).
    write("gobi.txt.index", "xx");
    // The damaged index is dated an hour after its text so it looks current, and the image is
    // mapped without reading it.
    const auto gobi_time = fs::last_write_time(gobi);
    fs::last_write_time(suffixed(gobi, ".index"), gobi_time + std::chrono::hours(1));
    ASSERT_TRUE(load()) << d.load_error;
    EXPECT_EQ(d.gobi_index.find("る").value(), "る");
    EXPECT_EQ(read(image), first);

    // A changed text: the dictionaries are loaded through their index files (the damaged one is
    // rebuilt, then the changed text's) and the image is built anew.
    testing::internal::CaptureStdout();
    write("kunyomi.txt", "東\tひがし\n京\tみやこ\n");
    ASSERT_TRUE(load()) << d.load_error;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1\n2\n");
    EXPECT_EQ(d.kunyomi_index.find("京").value(), "みやこ");
    EXPECT_NE(read(image), first);

    // A damaged image is refused and written anew.
    std::string bytes = read(image);
    // Half an image fails the size checks, so the load refuses it, loads from the texts and writes
    // an image that map_file accepts again.
    bytes.resize(bytes.size() / 2);
    write("reading_dictionaries.image", bytes);
    ASSERT_TRUE(load()) << d.load_error;
    EXPECT_EQ(d.dictionary_index.find("東京").value(), "とう_きょう");
    std::string why;
    EXPECT_TRUE(DictionaryImage::map_file(image, why)) << why;

    // A missing index file is rebuilt, as without an image.
    fs::remove(suffixed(on, ".index"));
    testing::internal::CaptureStdout();
    ASSERT_TRUE(load()) << d.load_error;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1\n");
    EXPECT_TRUE(fs::exists(suffixed(on, ".index")));
}

}  // namespace
}  // namespace yomi

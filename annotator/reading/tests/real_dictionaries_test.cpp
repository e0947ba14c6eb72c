// The reading engine over the generated dictionaries of the installation folder and the sentences of
// the reading evaluation set: nothing of a sentence is lost and every kanji gets a kana reading.
// Skipped until the dictionaries have been generated.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "annotator/reading/char_classes.h"
#include "annotator/reading/dictionaries.h"
#include "annotator/reading/tests/generated_dictionaries.h"
#include "annotator/reading/matching_entry.h"
#include "annotator/reading/tests/record_notation.h"
#include "platform/encoding.h"
#include "platform/files.h"

namespace yomi {
namespace {

namespace fs = std::filesystem;

TEST(RealDictionaries, EverySentenceReadWholeWithKanaForEveryKanji) {
    if (!testing::load_generated_dictionaries("real_dictionaries_errorFile.txt"))
        GTEST_SKIP() << "the generated dictionaries are not in " NDM_PLUGIN_DIR;
    const auto lines = platform::readLines(fs::path(NDM_SOURCE_DIR) / "data/reading_eval/sentences.tsv");
    int sentences = 0;
    for (const auto& line : lines) {
        if (line.empty() || line[0] == '#') continue;
        const std::string text = platform::utf8ToCp932(line.substr(0, line.find('\t')));
        YomiArray mecab;
        YomiArray out;
        kana_kanji_dp_matching(text, "", mecab, out, "");
        std::string surfaces;
        for (const auto& r : out) {
            surfaces += r.surface;
            // A kanji read together with its neighbour has an empty reading; a digit stands for
            // a numeral.
            if (sjis_char_class(r.surface) == 1 && !r.reading.empty() && !std::isdigit(static_cast<unsigned char>(r.reading[0]))) {
                EXPECT_EQ(sjis_char_class(r.reading), 2)
                    << platform::cp932ToUtf8(r.surface) << " in " << line << "\n  "
                    << platform::cp932ToUtf8(testing::notation_of(out));
            }
        }
        EXPECT_EQ(surfaces, text) << line;
        ++sentences;
    }
    EXPECT_GT(sentences, 100);
}

}  // namespace
}  // namespace yomi

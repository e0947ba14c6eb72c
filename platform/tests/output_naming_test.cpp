// Yomikit's output names: the extension rule and the default name of an annotated document.
#include "platform/output_naming.h"

#include <gtest/gtest.h>

namespace {

TEST(ExtensionPosition, LastDotOfTheFileNameOnly) {
    struct Case {
        const char* path;
        long expected;
    } cases[] = {
        {"/d/a.ndm", 4},
        {"/d/a.b.ndmx", 6},
        {"/d.x/name", -1},  // the folder's dot is no extension
        {".txt", -1},       // a dot at offset 0 does not count
        {"name", -1},
        {"", -1},
        {"/d/a.", 4},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::extensionPosition(c.path), c.expected) << c.path;
}

TEST(ReplaceExtension, ReplacesOrAppends) {
    EXPECT_EQ(platform::replaceExtension("/d/a.ndm", "_log.txt"), "/d/a_log.txt");
    EXPECT_EQ(platform::replaceExtension("/d.x/a", "_log.txt"), "/d.x/a_log.txt");
    EXPECT_EQ(platform::replaceExtension("/d/a.b.bse", "_hira.txt"), "/d/a.b_hira.txt");
}

TEST(AnnotatedOutputName, KanaDocumentAndRubyDocument) {
    struct Case {
        const char* input;
        bool kana;
        const char* expected;
    } cases[] = {
        // The kana document that the plug-in opens.
        {"/d/a.ndm", true, "/d/a.hira.ndm"},
        {"/d/a.NDM", true, "/d/a.hira.ndm"},
        {"/d/a.ndmx", true, "/d/a.hira.ndmx"},
        {"/d/a.NDMX", true, "/d/a.hira.ndmx"},
        {"/d/a_noRuby.ndmx", true, "/d/a.hira.ndmx"},
        {"/d/a.txt", true, "/d/a.hira.ndmx"},
        {"/d.x/a", true, "/d.x/a.hira.ndmx"},
        // Ruby documents.
        {"/d/a.ndm", false, "/d/a_ruby.ndm"},
        {"/d/a.ndmx", false, "/d/a_ruby.ndmx"},
        {"/d/a_noRuby.ndmx", false, "/d/a_ruby.ndmx"},
        {"/d/a.txt", false, "/d/a_ruby.ndmx"},
        {"/d/a_noRuby.NDMX", false, "/d/a_noRuby_ruby.ndmx"},  // the tail is exact
        // "_noRuby" must lie wholly before the extension for the tail rule to apply.
        {"_noRuby.ndmx", true, ".hira.ndmx"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::annotatedOutputName(c.input, c.kana), c.expected) << c.input;
}

}  // namespace

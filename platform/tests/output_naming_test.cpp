// Yomikit's output names: the extension rule and the default name of every pass.
#include "platform/output_naming.h"

#include <gtest/gtest.h>

namespace {

using platform::YomikitPass;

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

TEST(YomikitOutputName, EveryPassAndInputForm) {
    struct Case {
        const char* input;
        YomikitPass pass;
        bool kana;
        const char* expected;
    } cases[] = {
        // The kana document that the plug-in opens.
        {"/d/a.ndm", YomikitPass::Annotate, true, "/d/a.hira.ndm"},
        {"/d/a.NDM", YomikitPass::Annotate, true, "/d/a.hira.ndm"},
        {"/d/a.ndmx", YomikitPass::Annotate, true, "/d/a.hira.ndmx"},
        {"/d/a.NDMX", YomikitPass::Annotate, true, "/d/a.hira.ndmx"},
        {"/d/a_noRuby.ndmx", YomikitPass::Annotate, true, "/d/a.hira.ndmx"},
        {"/d/a.txt", YomikitPass::Annotate, true, "/d/a.hira.ndmx"},
        {"/d.x/a", YomikitPass::Annotate, true, "/d.x/a.hira.ndmx"},
        // Ruby documents.
        {"/d/a.ndm", YomikitPass::Annotate, false, "/d/a_ruby.ndm"},
        {"/d/a.ndmx", YomikitPass::Annotate, false, "/d/a_ruby.ndmx"},
        {"/d/a_noRuby.ndmx", YomikitPass::Annotate, false, "/d/a_ruby.ndmx"},
        {"/d/a.txt", YomikitPass::Annotate, false, "/d/a_ruby.ndmx"},
        {"/d/a_noRuby.NDMX", YomikitPass::Annotate, false, "/d/a_noRuby_ruby.ndmx"},  // the tail is exact
        // Clean-up passes always name an NDMX document.
        {"/d/a_ruby.ndmx", YomikitPass::DeleteRuby, false, "/d/a_noRuby.ndmx"},
        {"/d/a.ndm", YomikitPass::DeleteRuby, false, "/d/a_noRuby.ndmx"},
        {"/d/a_ruby.ndm", YomikitPass::DeleteRuby, false, "/d/a_ruby_noRuby.ndmx"},
        {"/d/a.ndm", YomikitPass::SplitSpaces, false, "/d/a_split.ndmx"},
        {"/d/a.ndmx", YomikitPass::DeleteSilent, false, "/d/a_space.ndmx"},
        {"/d/a.ndmx", YomikitPass::AddSilent, false, "/d/a_silentSpace.ndmx"},
        {"/d/a", YomikitPass::AddSilent, false, "/d/a_silentSpace.ndmx"},
        // The kana flag changes only the annotated name.
        {"/d/a.ndmx", YomikitPass::SplitSpaces, true, "/d/a_split.ndmx"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::yomikitOutputName(c.input, c.pass, c.kana), c.expected) << c.input;
    }
}

TEST(YomikitOutputName, TailNeedsRoomBeforeTheExtension) {
    // "_noRuby" or "_ruby" must lie wholly before the extension for the tail rule to apply.
    EXPECT_EQ(platform::yomikitOutputName("_noRuby.ndmx", YomikitPass::Annotate, true), ".hira.ndmx");
    EXPECT_EQ(platform::yomikitOutputName("_ruby.ndmx", YomikitPass::DeleteRuby, false), "_noRuby.ndmx");
    EXPECT_EQ(platform::yomikitOutputName("uby.ndmx", YomikitPass::DeleteRuby, false), "uby_noRuby.ndmx");
}

}  // namespace

// Output, log and settings names derived from the input path.
#include "output_names.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* input;
    const char* startup;
    const char* browse;
    const char* commandLine;
};

TEST(OutputNames, DerivedFromTheInput) {
    const NameCase cases[] = {
        {"/w/doc.hira.ndm", "/w/doc.tvx", "/w/doc.tvx", "/w/doc.tvx"},
        {"/w/doc.ndm", "/w/doc.tvx", "/w/doc.tvx", "/w/doc.tvx"},
        {"doc.ndm", "doc.tvx", "doc.tvx", "doc.tvx"},
        // Folders keep their names; every occurrence in the file name is replaced.
        {"/a.ndm/b.ndm", "/a.ndm/b.tvx", "/a.ndm/b.tvx", "/a.ndm/b.tvx"},
        {"/a.hira.ndm/x.ndm", "/a.hira.ndm/x.tvx", "/a.hira.ndm/x.tvx", "/a.hira.ndm/x.tvx"},
        {"/w/a.ndm.b.ndm", "/w/a.tvx.b.tvx", "/w/a.tvx.b.tvx", "/w/a.tvx.b.tvx"},
        // ".hira.ndm" inside the name: start-up and command line replace it, browse only at the end.
        {"/w/x.hira.ndm.ndm", "/w/x.tvx.ndm", "/w/x.hira.tvx.tvx", "/w/x.tvx.ndm"},
        // Names that would derive the input itself give no name.
        {"/w/doc.xml", "", "", ""},
        {"/w.ndm/doc", "", "", ""},
        {"/w/xhira.ndm", "/w/xhira.tvx", "/w/xhira.tvx", ""},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(shell::startupOutputName(c.input), c.startup) << c.input;
        EXPECT_EQ(shell::browseOutputName(c.input), c.browse) << c.input;
        EXPECT_EQ(shell::commandLineOutputName(c.input), c.commandLine) << c.input;
    }
}

TEST(OutputNames, SideFilesNeverNameTheOutput) {
    EXPECT_EQ(shell::sideFileName("/w/doc.tvx", ".log"), "/w/doc.log");
    EXPECT_EQ(shell::sideFileName("/w/a.tvx.tvx", ".ini"), "/w/a.ini.ini");
    EXPECT_EQ(shell::sideFileName("/x.tvx/out", ".log"), "/x.tvx/out.log");
    EXPECT_EQ(shell::sideFileName("out", ".ini"), "out.ini");
}

}  // namespace

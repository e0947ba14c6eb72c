#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/files.h"

namespace {

using platform::IniFile;

const char* const kSample =
    "top=before any section\r\n"
    "[First]\r\n"
    "  name = value  \r\n"
    "quoted=\" spaced \"\r\n"
    "; comment=hidden\r\n"
    "\r\n"
    "Bare line\r\n"
    "empty=\r\n"
    "name=second wins not\r\n"
    "[ second ]\n"
    "Key=in second\n"
    "[first]\r"
    "name=duplicate section\r";

TEST(IniFileTest, ValuesAreTrimmedCaseInsensitiveAndFirstWins) {
    IniFile ini = IniFile::parse(kSample);
    struct Case {
        const char* section;
        const char* key;
        std::optional<std::string> expected;
    } cases[] = {
        {"First", "name", "value"},
        {"FIRST", "NAME", "value"},
        {"First", "quoted", " spaced "},
        {"First", "empty", ""},
        {"First", "; comment", std::nullopt},
        {"First", "top", std::nullopt},
        {"second", "key", "in second"},
        {"Missing", "name", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ini.value(c.section, c.key), c.expected) << c.section << "/" << c.key;
    }
    EXPECT_TRUE(ini.hasSection("SECOND"));
    EXPECT_FALSE(ini.hasSection("third"));
}

TEST(IniFileTest, SectionLinesLeaveOutBlanksAndComments) {
    IniFile ini = IniFile::parse(kSample);
    EXPECT_EQ(ini.sectionLines("first"),
              (std::vector<std::string>{"name = value", "quoted=\" spaced \"", "Bare line", "empty=",
                                        "name=second wins not"}));
    EXPECT_TRUE(ini.sectionLines("none").empty());
}

TEST(IniFileTest, RawSectionLinesKeepTheTextAndStopAtTheNextBracketInColumnOne) {
    IniFile ini = IniFile::parse(
        "[Other]\nx\n[helptext] trailing\n\n  usage: tool [-v]\n\tindented\n[Next]\nafter\n");
    EXPECT_EQ(ini.rawSectionLines("HelpText"),
              (std::vector<std::string>{"", "  usage: tool [-v]", "\tindented"}));
    EXPECT_TRUE(ini.rawSectionLines("Missing").empty());
    EXPECT_TRUE(IniFile::parse("[Help]\nx\n").rawSectionLines("HelpText").empty());
}

TEST(IniFileTest, ReadsWindows31JFiles) {
    auto path = std::filesystem::temp_directory_path() /
                ("ini_file_test_" + std::to_string(::getpid()) + ".ini");
    // "[Message]", then 見出し=①, in CP932 bytes.
    platform::writeFileAtomic(path, "[Message]\r\n\x8C\xA9\x8F\x6F\x82\xB5=\x87\x40\r\n");
    IniFile ini = IniFile::readCp932(path);
    std::filesystem::remove(path);
    EXPECT_EQ(ini.value("Message", "見出し"), "①");
    EXPECT_THROW(IniFile::readCp932(path), platform::FileError);
}

}  // namespace

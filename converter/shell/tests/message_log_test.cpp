// Message lines, the message log file and the completion texts of window and command line.
#include "message_log.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/encoding.h"
#include "platform/files.h"

namespace fs = std::filesystem;
using shell::MessageLineStyle;

namespace {

// LONG_WORD comes before UNDIF_LETTER, and the second list holds two messages so its summary
// reports a count of 2.
std::vector<MessageList> twoTypes() {
    MessageList longWord(MessageList::MessageType::LONG_WORD);
    longWord.addMessage(45, "ＡＢＣ");
    MessageList letter(MessageList::MessageType::UNDIF_LETTER);
    letter.addMessage(20, "字1");
    letter.addMessage(21, "字2");
    return {longWord, letter};
}

TEST(MessageLog, LinesGivePageAndLineInPage) {
    const struct {
        int line;
        const char* window;
        const char* commandLine;
    } cases[] = {
        {45, "3頁 3行目(total 45)：  x", "3行目：  x"},
        {20, "1頁 20行目(total 20)：  x", "20行目：  x"},
        {21, "2頁 0行目(total 21)：  x", "0行目：  x"},
        {0, "1頁 0行目(total 0)：  x", "0行目：  x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shell::messageLine(Message(c.line, "x"), MessageLineStyle::Window), c.window);
        EXPECT_EQ(shell::messageLine(Message(c.line, "x"), MessageLineStyle::CommandLine), c.commandLine);
    }
}

TEST(MessageLog, FileHoldsSummariesLinesAndEmptyLinesInCp932CrLf) {
    const fs::path dir = fs::current_path() / "message_log_test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path log = dir / "doc.log";
    // The old file is longer than the new text, so leftover bytes at its end would show if the
    // file were only written over from the start.
    platform::writeFileAtomic(log, "an old, longer log that must be replaced whole\r\n");
    shell::writeMessageLog(log, twoTypes(), MessageLineStyle::Window);
    // Each type gives its summary lines, then one line per message, then an empty line. The text
    // is built in UTF-8 and converted, so the file must hold CP932 with CR LF.
    const std::string expected =
        MessageList::getMessage(MessageList::MessageType::LONG_WORD, 1) + "\r\n" +
        "3頁 3行目(total 45)：  ＡＢＣ\r\n\r\n" +
        "変換できない文字2文字があります。\r\nダミー文字を挿入しました。\r\n" +
        "1頁 20行目(total 20)：  字1\r\n2頁 0行目(total 21)：  字2\r\n\r\n";
    EXPECT_EQ(platform::readFile(log), platform::utf8ToCp932(expected));
}

TEST(MessageLog, ClosingAndCompletionTexts) {
    // With no messages the window text is only the completion line and the question about opening
    // the TVX file.
    EXPECT_EQ(shell::windowClosingText({}), "変換終了しました。\n\nTVXファイルを開きますか？");
    EXPECT_EQ(shell::windowClosingText(twoTypes()),
              "変換終了しました。\n\nはいりきらない行が1行あります。強制改行しました。\n\n"
              "変換できない文字2文字があります。\nダミー文字を挿入しました。\n\n"
              "TVXファイルを開きますか？");
    EXPECT_EQ(shell::commandLineCompletionText({}), "変換終了しました。");
    // The command-line text lists each message with only its line in the page, and it ends with an
    // empty line because there is no question after it.
    EXPECT_EQ(shell::commandLineCompletionText(twoTypes()),
              "変換終了しました。\n\nはいりきらない行が1行あります。強制改行しました。\n3行目：  ＡＢＣ\n\n"
              "変換できない文字2文字があります。\nダミー文字を挿入しました。\n20行目：  字1\n0行目：  字2\n\n");
}

}  // namespace

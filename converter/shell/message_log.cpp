// Message log and completion texts.
#include "message_log.h"

#include "error_log.h"
#include "platform/files.h"

namespace shell {
namespace {

// The list's one-line summary, built by MessageList::getMessage from the list's type and its
// number of messages.
std::string summaryOf(const MessageList& list) {
    return MessageList::getMessage(list.getType(), static_cast<int>(list.getList().size()));
}

}  // namespace

std::string messageLine(const Message& message, MessageLineStyle style) {
    if (style == MessageLineStyle::CommandLine)
        return std::to_string(message.getLineInPage()) + "行目：  " + message.getContent();
    return std::to_string(message.getPage()) + "頁 " + std::to_string(message.getLineInPage()) +
           "行目(total " + std::to_string(message.getLine()) + ")：  " + message.getContent();
}

// Each list ends with an empty line, so a non-empty log ends in "\n\n". No lists give "".
std::string messageLogText(const std::vector<MessageList>& lists, MessageLineStyle style) {
    std::string text;
    for (const MessageList& list : lists) {
        text += summaryOf(list) + "\n";
        for (const Message& message : list.getList()) text += messageLine(message, style) + "\n";
        text += "\n";
    }
    return text;
}

void writeMessageLog(const std::filesystem::path& log, const std::vector<MessageList>& lists,
                     MessageLineStyle style) {
    // Line ends and encoding are fixed before the atomic write, so a failed write leaves any old
    // log as it was.
    platform::writeFileAtomic(log, toCp932CrLf(messageLogText(lists, style)));
}

std::string windowClosingText(const std::vector<MessageList>& lists) {
    std::string text = "変換終了しました。\n\n";
    for (const MessageList& list : lists) text += summaryOf(list) + "\n\n";
    return text + "TVXファイルを開きますか？";
}

std::string commandLineCompletionText(const std::vector<MessageList>& lists) {
    std::string text = "変換終了しました。";
    // With no lists the text is the completion line alone, without a line end.
    if (!lists.empty()) text += "\n\n" + messageLogText(lists, MessageLineStyle::CommandLine);
    return text;
}

}  // namespace shell

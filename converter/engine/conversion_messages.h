// The conversion's messages: lines broken by force, characters without a table entry and formulas
// that could not be converted. A conversion files them by type; the caller reports them.
#pragma once

#include <string>
#include <vector>

// One message: the braille line it refers to and its detail text.
class Message {
public:
    // Braille lines per page for the page arithmetic.
    static constexpr int LINE_NUM = 21;

    Message(int line, std::string content) : line_(line), content_(std::move(content)) {}

    int getLine() const { return line_; }
    const std::string& getContent() const { return content_; }
    void setLine(int line) { line_ = line; }
    void setContent(std::string content) { content_ = std::move(content); }

    // Page (from 1) and line within the page (from 0) of the message's line.
    int getPage() const { return line_ / LINE_NUM + 1; }
    int getLineInPage() const { return line_ % LINE_NUM; }

private:
    int line_;
    std::string content_;
};

// The messages of one type, in filing order.
class MessageList {
public:
    // LEFT_OUT: markup that the walk has no place for (text outside the paragraphs, an element it
    // does not know inside one); its content is named so that nothing is dropped unseen.
    enum class MessageType { LONG_WORD = 0, UNDIF_LETTER = 1, UNDIF_MATH = 2, LEFT_OUT = 3 };

    // The line break inside the summary texts: the platform's line separator.
    static inline const std::string br = "\n";

    // The summary text of a type for a count of messages, e.g. "はいりきらない行が2行あります。強制改行しました。".
    static std::string getMessage(MessageType type, int count);

    explicit MessageList(MessageType type) : type_(type) {}

    void addMessage(Message message) { list_.push_back(std::move(message)); }
    void addMessage(int line, std::string content) { list_.emplace_back(line, std::move(content)); }

    const std::vector<Message>& getList() const { return list_; }
    MessageType getType() const { return type_; }
    bool hasContent() const { return !list_.empty(); }

private:
    MessageType type_;
    std::vector<Message> list_;
};

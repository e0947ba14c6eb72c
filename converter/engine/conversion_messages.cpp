// Summary texts of the message types.
#include "conversion_messages.h"

// The count goes in as plain decimal digits, and each type but LONG_WORD puts br between its two
// sentences.
std::string MessageList::getMessage(MessageType type, int count) {
    const std::string n = std::to_string(count);
    switch (type) {
    case MessageType::LONG_WORD:
        return "はいりきらない行が" + n + "行あります。強制改行しました。";
    case MessageType::UNDIF_LETTER:
        return "変換できない文字" + n + "文字があります。" + br + "ダミー文字を挿入しました。";
    case MessageType::UNDIF_MATH:
        return "変換できない数式が" + n + "個あります。" + br + "ダミー文字を挿入しました。";
    case MessageType::LEFT_OUT:
        return "変換しなかった記述が" + n + "箇所あります。" + br + "その部分は点訳されていません。";
    }
    // Only a value outside the four enumerators gets here, and it yields an empty text.
    return {};
}

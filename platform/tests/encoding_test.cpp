#include "platform/encoding.h"

#include <gtest/gtest.h>
#include <iconv.h>

using namespace platform;

TEST(Encoding, Cp932RoundTripKeepsBackslashTildeAndExtensions) {
    struct Case {
        std::string cp932;
        std::string utf8;
    };
    const Case cases[] = {
        {"\x5C\x7E", "\\~"},                    // not the yen sign and overline of SHIFT_JIS
        {"\x82\xA0\x83\x41", "あア"},
        {"\x87\x40", "①"},                      // NEC extension
        {"\xFA\x40", "ⅰ"},                      // IBM extension
        {"\xB1", "ｱ"},                          // half-width katakana
        {"\x81\x5B", "ー"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp932ToUtf8(c.cp932), c.utf8);
        EXPECT_EQ(utf8ToCp932(c.utf8), c.cp932);
    }
}

TEST(Encoding, BadCharactersAreReplacedOneByOne) {
    // A lone lead byte at the end, and an undefined byte, each become one U+FFFD; the rest is kept.
    EXPECT_EQ(cp932ToUtf8("a\x80" "b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(cp932ToUtf8("ab\x82"), "ab\xEF\xBF\xBD");
    // Characters CP932 cannot hold become "?" each.
    EXPECT_EQ(utf8ToCp932("a😀b€c"), "a?b?c");
    EXPECT_FALSE(isCp932Representable("a😀"));
    EXPECT_TRUE(isCp932Representable("漢字①"));
    EXPECT_EQ(utf8ToCp932("x\xFFy"), "x?y");
}

TEST(Encoding, Utf8Codec) {
    std::u32string u = utf8ToU32("aé漢😀");
    ASSERT_EQ(u.size(), 4u);
    EXPECT_EQ(u[3], U'\U0001F600');
    EXPECT_EQ(u32ToUtf8(u), "aé漢😀");
    EXPECT_EQ(utf8Length("aé漢😀"), 4u);
    // Truncated and overlong sequences decode to U+FFFD without reading past the end.
    EXPECT_EQ(utf8ToU32("\xE6\xBC"), std::u32string(U"\uFFFD"));
    EXPECT_EQ(utf8ToU32("\xC0\xAF"), std::u32string(U"\uFFFD"));
    EXPECT_EQ(utf8ToU32("\xED\xA0\x80"), std::u32string(U"\uFFFD"));
}

TEST(Encoding, LeadBytesAndCharacterLength) {
    EXPECT_TRUE(isCp932LeadByte(0x81));
    EXPECT_TRUE(isCp932LeadByte(0x9F));
    EXPECT_TRUE(isCp932LeadByte(0xE0));
    EXPECT_TRUE(isCp932LeadByte(0xFC));
    EXPECT_FALSE(isCp932LeadByte(0xA0));
    EXPECT_FALSE(isCp932LeadByte(0x80));
    EXPECT_FALSE(isCp932LeadByte(0xFD));
    std::string s = "a\x82\xA0\x82";
    EXPECT_EQ(cp932CharLength(s, 0), 1u);
    EXPECT_EQ(cp932CharLength(s, 1), 2u);
    EXPECT_EQ(cp932CharLength(s, 3), 1u);  // a lead byte at the very end stands alone
}

TEST(Encoding, ShiftJisFamilyNames) {
    for (const char* n : {"Shift_JIS", "shift_jis", "shift-jis", "SJIS", "Windows-31J", "MS932", "cp932"}) {
        EXPECT_TRUE(isShiftJisName(n)) << n;
    }
    EXPECT_FALSE(isShiftJisName("UTF-8"));
    EXPECT_FALSE(isShiftJisName("EUC-JP"));
}

TEST(Encoding, FirstInvalidByte) {
    constexpr std::size_t none = std::string_view::npos;
    struct Case {
        std::string text;
        std::size_t cp932;  // offset of the first bad byte read as CP932
        std::size_t utf8;   // read as UTF-8
    } cases[] = {
        {"", none, none},
        {"abc", none, none},
        {"\x82\xA0\x8E\x9A", none, 0},                  // あ字 in CP932
        {"\xE3\x81\x82", 2, none},                      // あ in UTF-8: a lone lead byte at its end in CP932
        {"a\x82\n\x8E\x9A", 1, 1},                      // a lone lead byte before a line end
        {"ab\x82", 2, 2},                               // a lone lead byte at the end
        {"\x82\xA0\x85\x40", 2, 0},                     // a pair that CP932 leaves undefined
        {"\xEF\xBF\xBD" "a\xC0\xAF", 0, 4},             // U+FFFD itself is valid UTF-8; an overlong form is not
    };
    for (const Case& c : cases) {
        EXPECT_EQ(firstInvalidCp932(c.text), c.cp932) << c.text;
        EXPECT_EQ(firstInvalidUtf8(c.text), c.utf8) << c.text;
    }
}

// The check of a CP932 text agrees with iconv decoding the whole text, for every character of one
// and two bytes, alone and before each kind of byte that may follow it.
TEST(Encoding, FirstInvalidCp932AgreesWithIconvOnEveryCharacter) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    const auto iconv_first_invalid = [cd](const std::string& text) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(text.data());
        std::size_t left = text.size();
        char buffer[64];
        char* out = buffer;
        std::size_t room = sizeof buffer;
        const std::size_t r = iconv(cd, &in, &left, &out, &room);
        return r == static_cast<std::size_t>(-1) ? static_cast<std::size_t>(in - text.data()) : std::string_view::npos;
    };
    for (int b1 = 0; b1 < 256; ++b1) {
        for (const char* after : {"", "A", "\x81", "\x82\xA0"}) {
            const std::string text = std::string(1, static_cast<char>(b1)) + after;
            ASSERT_EQ(firstInvalidCp932(text), iconv_first_invalid(text)) << b1 << " " << after;
        }
        for (int b2 = 0; b2 < 256; ++b2) {
            for (const char* after : {"", "\x81"}) {
                const std::string text = std::string{static_cast<char>(b1), static_cast<char>(b2)} + after;
                ASSERT_EQ(firstInvalidCp932(text), iconv_first_invalid(text)) << b1 << " " << b2 << " " << after;
            }
        }
    }
    iconv_close(cd);
}

// The ruby element that Yomikit writes, <ruby><rb>B</rb><rt>R</rt></ruby> (or with the start tag of
// a level-0 ruby), and its parts, for the passes that write or read it.
#pragma once

#include <string>
#include <string_view>

namespace yomi {

inline constexpr std::string_view kRubyOpen = "<ruby><rb>";
inline constexpr std::string_view kLevel0RubyOpen = "<ruby class=\"ruby_level_0\"><rb>";
inline constexpr std::string_view kRubyMiddle = "</rb><rt>";
inline constexpr std::string_view kRubyClose = "</rt></ruby>";

// Appends the ruby of base read as reading; open is kRubyOpen or kLevel0RubyOpen.
inline void append_ruby(std::string& out, std::string_view base, std::string_view reading,
                        std::string_view open = kRubyOpen) {
    out.reserve(out.size() + open.size() + base.size() + kRubyMiddle.size() + reading.size() + kRubyClose.size());
    out += open;
    out += base;
    out += kRubyMiddle;
    out += reading;
    out += kRubyClose;
}

inline std::string ruby_markup(std::string_view base, std::string_view reading,
                               std::string_view open = kRubyOpen) {
    std::string text;
    append_ruby(text, base, reading, open);
    return text;
}

}  // namespace yomi

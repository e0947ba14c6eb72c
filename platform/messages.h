// Messages and yes/no questions of the console programs. A message goes to standard error as
// "caption: text". A question is answered by an environment variable ("yes"/"no") when it is set,
// else asked on the terminal when standard input is one, else answered No (which is said too).
#pragma once

#include <string>
#include <string_view>

namespace platform {

// A UTF-8 literal (u8"...") as the char text the message functions take.
inline const char* u8c(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// Texts are UTF-8.
void showMessage(std::string_view caption, std::string_view text);

// answerVariable names the environment variable that answers this question (may be empty).
bool askYesNo(std::string_view caption, std::string_view question, const char* answerVariable);

}  // namespace platform

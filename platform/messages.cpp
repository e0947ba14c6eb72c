// Console form of message boxes and yes/no questions.
#include "platform/messages.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/ascii_case.h"

namespace platform {

void showMessage(std::string_view caption, std::string_view text) {
    std::cerr << caption << ": " << text << std::endl;
}

bool askYesNo(std::string_view caption, std::string_view question, const char* answerVariable) {
    // A null or empty variable name skips the environment.
    if (answerVariable && *answerVariable) {
        if (const char* answer = std::getenv(answerVariable)) {
            if (equalsIgnoreAsciiCase(answer, "yes")) return true;
            // Any other value, such as "y" or "1", is ignored and the question is asked as if the
            // variable were unset.
            if (equalsIgnoreAsciiCase(answer, "no")) return false;
        }
    }
    if (::isatty(STDIN_FILENO)) {
        std::cerr << caption << ": " << question << " [y/N] " << std::flush;
        std::string line;
        // Only an answer starting with "y" or "Y" means yes; an empty line or end of input means
        // No.
        if (std::getline(std::cin, line)) return !line.empty() && (line[0] == 'y' || line[0] == 'Y');
        return false;
    }
    // The automatic No is printed so the output shows which answer was taken.
    std::cerr << caption << ": " << question << " -> No" << std::endl;
    return false;
}

}  // namespace platform

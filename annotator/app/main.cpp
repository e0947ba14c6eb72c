// Yomikit: gives the kanji of a markup document their kana readings (ruby, word segmentation or
// the word-separated kana document), and runs the side modes.
#include <string>
#include <vector>

#include "annotator/app/command_line.h"
#include "platform/signal_cleanup.h"

int main(int argc, char** argv) {
    // Stopped by SIGINT, SIGTERM or SIGHUP, the program leaves no work file behind.
    platform::installSignalCleanup();
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return yomi::yomikit_main(args);
}

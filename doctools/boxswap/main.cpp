// boxswap inputFile outputFile: swaps the nesting of boxed formula blocks and reports the count.
#include <cstdio>
#include <iostream>
#include <string>

#include "box_swap.h"
#include "platform/files.h"

// With fewer than two arguments it prints the usage and exits 1; any further arguments are
// ignored.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::cout << "usage : boxswap inputFile outputFile\n";
        return 1;
    }
    const std::string input = argv[1];
    const std::string output = argv[2];
    // Refused before anything is read, because writing the output would replace the input.
    if (platform::samePath(input, output)) {
        std::cout << "出力ファイル " << output << " は入力ファイルと同じです。\n";
        return 1;
    }
    try {
        const int count = boxswap::SwapBoxMblock(input, output);
        std::cout << "総数 " << count << " のデータを変換しました。\n\n";
    } catch (const boxswap::OpenError& e) {
        std::cout << "ファイル " << e.path.string() << " がオープン出来ません。\n";
        std::cerr << e.what() << '\n';
        return 1;
    }
    return 0;
}

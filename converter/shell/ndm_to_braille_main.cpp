// NDMtoBraille: the converter's command-line front end.
#include <iostream>
#include <string>
#include <vector>

#include "command_line.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return shell::CMDMain(args, std::cout, std::cerr);
}

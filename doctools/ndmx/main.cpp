// NDMX: converts one document between the flat NDM and the sectioned NDMX form.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "ndmx_command_line.h"
#include "platform/files.h"

int main(int argc, char** argv) {
    try {
        const ndmx::Settings settings = ndmx::Settings::load(platform::programDir() / "NDMX.ini");
        return ndmx::runNdmx(std::vector<std::string>(argv + 1, argv + argc), settings, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return ndmx::EXIT_FAILED;
    }
}

// A stand-in for the document editor that loads the export plug-in: it loads the plug-in from its
// own folder and calls its exports as the editor does.
//
//   NolixEditor describe N              prints entry N's display name; exit status = the result
//   NolixEditor option N NAME DEFAULT   prints the option's value
//   NolixEditor export N PATH           runs entry N on PATH; exit status = the result
//   NolixEditor PATH                    the editor opening a document: records its arguments
//
// With NOLIX_TEST_RECORD set, every start appends one line to that file: "open" and the arguments
// of a document start, or "export N result R cwd C" after an export.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/encoding.h"
#include "platform/files.h"
#include "plugin/nolix_export.h"

namespace {

void record(const std::string& line) {
    if (const char* file = std::getenv("NOLIX_TEST_RECORD"); file != nullptr && *file != '\0') {
        std::ofstream(file, std::ios::app) << line << '\n';
    }
}

template <typename T>
T symbol(void* library, const char* name) {
    return reinterpret_cast<T>(::dlsym(library, name));
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command != "describe" && command != "option" && command != "export") {
        std::string line = "open";
        for (int i = 1; i < argc; ++i) line += std::string(" ") + argv[i];
        record(line);
        return 0;
    }
    const std::filesystem::path library = platform::programDir() / "libNolixEditorPlugin.so";
    void* plugin = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (plugin == nullptr) {
        std::cerr << "NolixEditor: " << ::dlerror() << std::endl;
        return 2;
    }
    const int index = argc > 2 ? std::atoi(argv[2]) : -1;
    if (command == "describe") {
        auto describe = symbol<decltype(&NdmExportDesctiption)>(plugin, "NdmExportDesctiption");
        char name[256] = {};
        const char* const* icon = nullptr;
        const int result = describe(index, name, nullptr, &icon);
        if (result) std::cout << platform::cp932ToUtf8(name) << '\n' << (icon ? icon[0] : "") << std::endl;
        return result;
    }
    if (command == "option") {
        if (argc < 5) return 2;
        auto option = symbol<decltype(&NdmExportOptionInt)>(plugin, "NdmExportOptionInt");
        std::cout << option(index, argv[3], std::atoi(argv[4])) << std::endl;
        return 0;
    }
    if (argc < 4) return 2;
    auto entry = symbol<decltype(&NdmExport)>(plugin, index == 0 ? "NdmExport" : "NdmExport2");
    const int result = entry(nullptr, nullptr, argv[3]);
    std::error_code ec;
    record("export " + std::to_string(index) + " result " + std::to_string(result) + " cwd " +
           std::filesystem::current_path(ec).string());
    return result;
}

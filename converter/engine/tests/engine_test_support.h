// Helpers for the engine's tests: the project's tables, NDM documents written to a temporary
// folder, and the braille lines a conversion built, one string per line.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "character_tables.h"
#include "ndm_to_braille_converter.h"

namespace enginetest {

inline void loadProjectTables() {
    static const bool loaded = [] {
        BrailleCharFactory::load(NDM_SOURCE_DIR "/data/tables");
        return true;
    }();
    (void)loaded;
}

// A folder of its own under the system's temporary folder, removed at the end.
class TempDir {
public:
    TempDir() {
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("engine_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path file(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline void writeText(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An NDM document whose body holds the given markup.
inline std::string ndm(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NolixDocument version=\"2.5\"><body>" + body +
           "</body></NolixDocument>\n";
}

using Options = std::function<void(NDMtoBrailleConverter&)>;

// Parses and converts the document (no output written) and hands back the converter.
inline std::unique_ptr<NDMtoBrailleConverter> convertDocument(const TempDir& dir, const std::string& xml,
                                                              const Options& options = {}) {
    loadProjectTables();
    const auto in = dir.file("in.ndm");
    writeText(in, xml);
    auto conv = std::make_unique<NDMtoBrailleConverter>(in.string(), dir.file("out.tvx").string());
    if (options) options(*conv);
    conv->initDoc();
    conv->convert();
    return conv;
}

// Each line as the NABCC of its cells, followed by "|" when it ends with a br.
inline std::vector<std::string> brailleLines(const NDMtoBrailleConverter& conv) {
    std::vector<std::string> lines;
    for (const TvxLine& line : conv.getTvxBody()) {
        std::string s;
        for (const TvxNode& n : line.children) {
            if (n.isChar()) s += n.nabcc();
            else if (n.isBr()) s += "|";
            else s += "^";  // separator
        }
        lines.push_back(s);
    }
    return lines;
}

inline std::vector<std::string> convertLines(const std::string& body, const Options& options = {}) {
    TempDir dir;
    return brailleLines(*convertDocument(dir, ndm(body), options));
}

// Opens the converter's state for the checks that document markup cannot reach.
class ConverterProbe : public NDMtoBrailleConverter {
public:
    ConverterProbe() : NDMtoBrailleConverter("in.ndm", "out.tvx") {}
    using NDMtoBrailleConverter::lineHeight;
    using NDMtoBrailleConverter::lineLength;
    using NDMtoBrailleConverter::tvxBody;
    using NDMtoBrailleConverter::isMathLastChar;
    using NDMtoBrailleConverter::mathConverterType;
    using NDMtoBrailleConverter::word;
    using NDMtoBrailleConverter::wordLength;
};

}  // namespace enginetest

// A stand-in for the speech library, built for the tests only. It exports the library's three entry
// points and answers from "aitalk_table.txt" in the current directory (the driver switches to the
// library's folder for each call, so a missing switch shows as a missing table): lines of a text, a
// TAB and its kana, in CP932. A text that is not in the table fails with 1; the kana "@TOO_LONG"
// reports a length beyond any sane reading. Two extra exports tell the tests what the library saw.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <string>

namespace {

std::string pending_kana;
std::string session_folder;
std::string last_directory;

void note_directory() {
    char buffer[PATH_MAX];
    last_directory = ::getcwd(buffer, sizeof buffer) ? buffer : "";
}

// The kana of text from the table in the current directory; false when it is not listed.
bool look_up(const std::string& text, std::string& kana) {
    std::ifstream table("aitalk_table.txt", std::ios::binary);
    std::string line;
    while (std::getline(table, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos || line.compare(0, tab, text) != 0 || tab != text.size()) continue;
        kana = line.substr(tab + 1);
        // "\n" in the table stands for a line break of the library's answer.
        for (std::size_t at; (at = kana.find("\\n")) != std::string::npos;) kana.replace(at, 2, "\n");
        return true;
    }
    return false;
}

}  // namespace

extern "C" {

int AITalk_SessionInit(const char* dictionary_folder) {
    note_directory();
    session_folder = dictionary_folder ? dictionary_folder : "";
    return session_folder == "refuse" ? 7 : 0;
}

int AITalk_KanjiToKana(const char* text, int* length) {
    note_directory();
    if (!text || !length) return 2;
    if (!look_up(text, pending_kana)) return 1;
    *length = pending_kana == "@TOO_LONG" ? 1 << 20 : static_cast<int>(pending_kana.size());
    return 0;
}

#ifndef AITALK_STAND_IN_WITHOUT_GET_KANA_DATA
int AITalk_GetKanaData(char* buffer, int length) {
    note_directory();
    if (!buffer || length < 0) return 2;
    const std::size_t n = std::min(pending_kana.size(), static_cast<std::size_t>(length));
    std::memcpy(buffer, pending_kana.data(), n);
    buffer[n] = '\0';
    return 0;
}
#endif

const char* AITalkStandIn_SessionFolder() { return session_folder.c_str(); }
const char* AITalkStandIn_LastDirectory() { return last_directory.c_str(); }

}  // extern "C"

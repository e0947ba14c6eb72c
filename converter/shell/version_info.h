// The program's version, shown in the window title and in the command-line usage.
#pragma once

struct VersionInfo {
    static constexpr const char* VERSION_NUM = "1.4.2";
};

// What the settings window asks of its surroundings: dialogs, the beep, file choosers, starting the
// braille editor and ending the process. The program uses Qt's (qt_window_services.h); tests put
// in their own to answer questions and count beeps.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace shell {

class WindowServices {
public:
    virtual ~WindowServices() = default;

    virtual void showWarning(const std::string& title, const std::string& text) = 0;
    virtual void showError(const std::string& title, const std::string& text) = 0;
    // A yes/no question without an icon; true for yes, false for no or a closed dialog.
    virtual bool askYesNo(const std::string& title, const std::string& text) = 0;
    virtual void beep() = 0;

    // The open dialog for NDM documents and the save dialog for the braille output, opened in
    // `dir` (the platform's default folder when unset); nullopt when the user cancels.
    virtual std::optional<std::string> chooseInputFile(const std::optional<std::string>& dir) = 0;
    virtual std::optional<std::string> chooseOutputFile(const std::optional<std::string>& dir) = 0;

    // Starts a program without waiting for it; throws when it cannot be started.
    virtual void startProgram(const std::string& program, const std::vector<std::string>& args) = 0;
    // Ends the program with the status, once the current event has been handled.
    virtual void endProcess(int status) = 0;
};

}  // namespace shell

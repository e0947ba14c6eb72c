// The window's services on Qt: message boxes with plain text, the system beep, Qt's file dialogs,
// platform::spawnDetached and the end of the event loop.
#pragma once

#include "window_services.h"

class QWidget;

namespace shell {

class QtWindowServices : public WindowServices {
public:
    explicit QtWindowServices(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    void showWarning(const std::string& title, const std::string& text) override;
    void showError(const std::string& title, const std::string& text) override;
    bool askYesNo(const std::string& title, const std::string& text) override;
    void beep() override;
    std::optional<std::string> chooseInputFile(const std::optional<std::string>& dir) override;
    std::optional<std::string> chooseOutputFile(const std::optional<std::string>& dir) override;
    void startProgram(const std::string& program, const std::vector<std::string>& args) override;
    void endProcess(int status) override;

private:
    QWidget* parent_;
};

}  // namespace shell

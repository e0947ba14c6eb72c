// Test support for the settings window: a headless application, services that record dialogs and
// answer questions, and a scratch folder that is the current directory while a test runs.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "window_services.h"

namespace window_testing {

// One QApplication for the whole test program, on the offscreen platform.
class QtEnvironment : public testing::Environment {
public:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "window_test";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
    }
    void TearDown() override { delete app_; }

private:
    QApplication* app_ = nullptr;
};

inline testing::Environment* const qtEnvironment = testing::AddGlobalTestEnvironment(new QtEnvironment);

struct Dialog {
    std::string title;
    std::string text;
};

class FakeServices : public shell::WindowServices {
public:
    std::vector<Dialog> warnings, errors, questions;
    bool answer = false;
    int beeps = 0;
    std::optional<std::string> inputChoice, outputChoice;
    std::vector<std::optional<std::string>> dialogDirs;
    std::vector<std::vector<std::string>> started;  // program, then its arguments
    std::optional<int> endedWith;
    bool startFails = false;

    void showWarning(const std::string& t, const std::string& x) override { warnings.push_back({t, x}); }
    void showError(const std::string& t, const std::string& x) override { errors.push_back({t, x}); }
    bool askYesNo(const std::string& t, const std::string& x) override {
        questions.push_back({t, x});
        return answer;
    }
    void beep() override { ++beeps; }
    std::optional<std::string> chooseInputFile(const std::optional<std::string>& dir) override {
        dialogDirs.push_back(dir);
        return inputChoice;
    }
    std::optional<std::string> chooseOutputFile(const std::optional<std::string>& dir) override {
        dialogDirs.push_back(dir);
        return outputChoice;
    }
    void startProgram(const std::string& program, const std::vector<std::string>& args) override {
        std::vector<std::string> call{program};
        call.insert(call.end(), args.begin(), args.end());
        started.push_back(call);
        if (startFails) throw std::runtime_error("cannot start \"" + program + "\"");
    }
    void endProcess(int status) override { endedWith = status; }
};

// Makes a fresh folder named after the running test the current directory, and restores the old one.
class ScratchFolder : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        previous_ = std::filesystem::current_path();
        dir_ = previous_ / (std::string("window_") + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    std::filesystem::path dir_, previous_;
};

}  // namespace window_testing

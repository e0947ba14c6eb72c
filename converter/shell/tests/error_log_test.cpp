// The error log: date line, trace, empty line, appended in Windows-31J with CR LF.
#include "error_log.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>

#include "engine_exceptions.h"
#include "platform/encoding.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

TEST(ErrorLog, DateLineIsInTheCLocale) {
    // "JST-9" names the zone JST at nine hours ahead of UTC, so the 05:03:27 UTC instant prints as
    // 14:03:27 JST.
    setenv("TZ", "JST-9", 1);
    tzset();
    // The process's own locale must not change the names of days and months.
    std::setlocale(LC_ALL, "C.UTF-8");
    const std::time_t when = 1420434207;  // 2015-01-05 05:03:27 UTC
    EXPECT_EQ(shell::errorLogDateLine(when), "Mon Jan 05 14:03:27 JST 2015");
    // Puts the locale back to "C" so later tests in the same process see no change.
    std::setlocale(LC_ALL, "C");
}

TEST(ErrorLog, TraceNamesKindMessageCallsAndCauses) {
    // The cause travels as an exception_ptr inside the ApplicationException; the trace lists the
    // given call names first, then one "Caused by:" line per cause, while failureMessage returns
    // only the outer message.
    const auto failure = std::make_exception_ptr(ApplicationException(
        "表が読めません", std::make_exception_ptr(platform::FileError("tables/x.txt: No such file"))));
    EXPECT_EQ(shell::failureTrace(failure, {"NDMtoBrailleConverter::execute", "CMDMain"}),
              "ApplicationException: 表が読めません\n"
              "\tat NDMtoBrailleConverter::execute\n"
              "\tat CMDMain\n"
              "Caused by: platform::FileError: tables/x.txt: No such file\n");
    EXPECT_EQ(shell::failureMessage(failure), "表が読めません");
}

TEST(ErrorLog, EntriesAreAppended) {
    const fs::path dir = fs::current_path() / "error_log_test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path log = dir / shell::ERROR_LOG_NAME;
    // Old contents that must survive show that entries are appended, not written over the file.
    platform::writeFileAtomic(log, "old\r\n");
    // Time 0 fixes the date line, so the expected text can be rebuilt from errorLogDateLine(0);
    // each LF becomes CR LF and an empty line closes every entry.
    shell::appendErrorLog(log, "std::runtime_error: 壊れた文書\n\tat run\n", 0);
    shell::appendErrorLog(log, "std::runtime_error: second\n", 0);
    const std::string date = shell::errorLogDateLine(0);
    EXPECT_EQ(platform::cp932ToUtf8(platform::readFile(log)),
              "old\r\n" + date + "\r\nstd::runtime_error: 壊れた文書\r\n\tat run\r\n\r\n" + date +
                  "\r\nstd::runtime_error: second\r\n\r\n");

    // The parent folder does not exist, so the append fails with platform::FileError instead of
    // being ignored.
    EXPECT_THROW(shell::appendErrorLog(dir / "missing" / "x.log", "t\n"), platform::FileError);
}

TEST(ErrorLog, UnloggedTextNamesBothCauses) {
    // An empty application cause is shown as "null", and the log-output label follows it with no
    // separator between them.
    EXPECT_EQ(shell::unloggedErrorText("", "permission denied"),
              "エラーが発生しましたが、エラーログは書き込まれませんでした。\nアプリケーションエラー原因 : "
              "nullログ出力エラー原因 : permission denied");
}

}  // namespace

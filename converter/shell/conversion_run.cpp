// One conversion run from the window: the field checks, the converter with the window's settings,
// the message log and closing dialog, the offer to open the braille editor, both settings files and,
// after a run started with a document, the end of the program. A failure goes to the error log.
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include <iostream>

#include "braille_editor.h"
#include "converter_window.h"
#include "decimal_number.h"
#include "error_log.h"
#include "message_log.h"
#include "ndm_to_braille_converter.h"
#include "output_names.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace shell {

// The two empty-field checks come before getParamsFromGUI, so an empty name is reported as such
// and nothing is parsed or written.
void SwingMain::executeConvert() {
    const char* inputError = "入力ファイルエラー";
    if (inputTextField->text().isEmpty()) {
        services_.showWarning(inputError, "変換するNDMファイルを選んでください。");
        return;
    }
    if (outputTextField->text().isEmpty()) {
        services_.showWarning(inputError, "出力する点字ファイル名を設定してください。");
        return;
    }

    // Names the stage reached; it is set again before each call that can throw, so reportFailure
    // can add it to the failure trace.
    const char* step = "getParamsFromGUI";
    try {
        getParamsFromGUI();
        // Both names are the field texts as copied by getParamsFromGUI just above; from the output
        // name sideFileName derives the message log and the document's settings file.
        const std::string& input = settings_.inputFileName;
        const std::string& output = settings_.outputFileName;
        const std::string log = sideFileName(output, ".log");
        const std::string documentIni = sideFileName(output, ".ini");

        // The run writes the output, the message log and two settings files: none of them may be
        // the input, and no side file may be the output.
        if (platform::samePath(output, input)) {
            services_.showWarning(inputError, "出力ファイルが入力ファイルと同じです。");
            return;
        }
        for (const std::string& side : {log, documentIni, std::string(iniFileName)}) {
            if (platform::samePath(side, input) || platform::samePath(side, output)) {
                services_.showWarning(inputError, "出力ファイルの名前から作るファイル " + side +
                                                      " が入力ファイルまたは出力ファイルと同じです。");
                return;
            }
        }

        step = "NDMtoBrailleConverter";
        NDMtoBrailleConverter converter(input, output);
        converter.setBseFileOutput(settings_.outputBseFile);
        converter.setLineCharNum(settings_.lineCharNum);
        converter.setIndent1(settings_.indent1);
        converter.setIndent2(settings_.indent2);
        converter.setIndent3(settings_.indent3);
        // The notation and the equation position are read from the radio buttons, since the
        // settings fields hold neither.
        converter.setMathConverterType(universeRBtn->isChecked() ? NDMtoBrailleConverter::UNIVERCITY
                                                                 : NDMtoBrailleConverter::HIGH_SCHOOL,
                                       settings_.useRyakujiInShisu, settings_.useSagariNumber);
        converter.setUseNumPositionPoint(settings_.useNumPositionPoint);
        converter.setUseDoubleCapitalInMath(settings_.useDoubleCapitalInMath);
        converter.setEquationNumPosition(afterEqRBtn->isChecked()
                                             ? NDMtoBrailleConverter::EqNumPosition::AFTER
                                             : NDMtoBrailleConverter::EqNumPosition::UPPER);
        // The engine then runs in three steps, initDoc, convert and output, in that order, each
        // under its own step name.
        step = "NDMtoBrailleConverter::initDoc";
        converter.initDoc();
        step = "NDMtoBrailleConverter::convert";
        converter.convert();
        step = "NDMtoBrailleConverter::output";
        converter.output();

        const std::vector<MessageList>& lists = converter.getMsgLists();
        // The message log is written only when the run produced message lists; otherwise no log
        // file is touched.
        if (!lists.empty()) {
            step = "writeMessageLog";
            writeMessageLog(log, lists, MessageLineStyle::Window);
        }

        // A yes answer opens the braille editor on the output when findTenjiva finds it; either
        // answer goes on to the settings files.
        if (services_.askYesNo("変換終了", windowClosingText(lists))) {
            if (const std::optional<std::string> tenjiva = findTenjiva()) {
                step = "startTenjiva";
                services_.startProgram(*tenjiva, {output});
            } else {
                services_.showError("エラー", "Tenjiva がインストールされていません。");
            }
        }

        // Both settings files are written after the dialog, the document's one beside the output
        // and the global one; a run started with a document then ends the process with status 0.
        outputIniFile(documentIni);
        outputIniFile(iniFileName);
        if (inputFileNameInit) services_.endProcess(0);
    } catch (const NumberFormatException&) {
        services_.showWarning("入力値不正", "数字を設定してください");
    } catch (...) {
        reportFailure(std::current_exception(), step);
    }
}

// The trace goes to the standard error stream first, so it is kept even when the error log cannot
// be appended to; in that case the dialog shows both the run's failure and the logging failure,
// and the note pointing to the error log is skipped.
void SwingMain::reportFailure(const std::exception_ptr& failure, const char* step) {
    const std::string trace = failureTrace(failure, {step, "SwingMain::executeConvert"});
    std::cerr << trace;
    try {
        appendErrorLog(ERROR_LOG_NAME, trace);
    } catch (...) {
        services_.showError("エラー発生", unloggedErrorText(failureMessage(failure),
                                                           failureMessage(std::current_exception())));
        return;
    }
    services_.showError("エラー発生", "エラーが発生しました。\n詳細はエラーログを参照ください。");
}

}  // namespace shell

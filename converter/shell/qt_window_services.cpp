// Qt's dialogs for the window. Every text is shown as plain text, so that a file name or a message
// holding "<" is never read as markup.
#include "qt_window_services.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "platform/process.h"

namespace shell {
namespace {

// fromStdString reads the bytes as UTF-8.
QString qs(const std::string& s) { return QString::fromStdString(s); }

// Returns exec()'s result, which is the standard button that closed the box.
int showBox(QWidget* parent, QMessageBox::Icon icon, const std::string& title, const std::string& text,
            QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, qs(title), qs(text), buttons, parent);
    box.setTextFormat(Qt::PlainText);
    return box.exec();
}

// A cancelled dialog returns an empty string, which is mapped to nullopt.
std::optional<std::string> chosen(const QString& file) {
    if (file.isEmpty()) return std::nullopt;
    return file.toStdString();
}

}  // namespace

void QtWindowServices::showWarning(const std::string& title, const std::string& text) {
    showBox(parent_, QMessageBox::Warning, title, text, QMessageBox::Ok);
}

void QtWindowServices::showError(const std::string& title, const std::string& text) {
    showBox(parent_, QMessageBox::Critical, title, text, QMessageBox::Ok);
}

// Only the Yes button counts as yes. No, or closing the box any other way, gives false.
bool QtWindowServices::askYesNo(const std::string& title, const std::string& text) {
    return showBox(parent_, QMessageBox::NoIcon, title, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void QtWindowServices::beep() { QApplication::beep(); }

std::optional<std::string> QtWindowServices::chooseInputFile(const std::optional<std::string>& dir) {
    // Without a folder, an empty QString lets Qt pick where the dialog opens. The filter offers
    // only .ndm names.
    return chosen(QFileDialog::getOpenFileName(parent_, QString(), dir ? qs(*dir) : QString(),
                                               "NDM Files (*.ndm *.hira.ndm)"));
}

std::optional<std::string> QtWindowServices::chooseOutputFile(const std::optional<std::string>& dir) {
    // The save dialog has no filter, so any name can be chosen.
    return chosen(QFileDialog::getSaveFileName(parent_, QString(), dir ? qs(*dir) : QString()));
}

void QtWindowServices::startProgram(const std::string& program, const std::vector<std::string>& args) {
    platform::spawnDetached(program, args);
}

// This asks the event loop to end with `status`. app.exec() in main then returns it as the
// program's status.
void QtWindowServices::endProcess(int status) { QCoreApplication::exit(status); }

}  // namespace shell

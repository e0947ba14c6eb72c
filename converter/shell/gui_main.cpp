// NDMtoBrailleGUI: the converter's settings window, started with an optional document path.
#include <QApplication>

#include <string>
#include <vector>

#include "converter_window.h"
#include "qt_window_services.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Qt has taken its own options out of argv; what is left is the program's.
    const std::vector<std::string> args(argv + 1, argv + argc);
    shell::SwingMain::startUp(args);

    shell::QtWindowServices services;
    auto* window = new shell::SwingMain(services);
    services.setParent(window);
    // Closing the window disposes of it; the program ends with its last window.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->showCentred();
    return app.exec();
}

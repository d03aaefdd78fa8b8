#include "CommandLine.h"
#include "FormKegloria.h"
#include "GameDay.h"
#include "StartUp.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Exports for backups and spreadsheets run without any window or instance check.
    if (const auto exitCode = RunCommandLine(argc, argv))
        return *exitCode;
    QApplication app(argc, argv);
    SetUpApplication();
    SetUpTestModeFromEnvironment();
    if (!StartUp())
        return 0;
    GameDay day;
    TFormBowling window(day);
    window.show();
    return app.exec();
}

#include "CheckedFile.h"
#include "CommandLine.h"
#include "gameday/FormKegloria.h"
#include "GameDay.h"
#include "LedgerCommands.h"
#include "cash/LedgerServerSetting.h"
#include "files/DataFolder.h"
#include "app/SingleInstance.h"
#include "app/StartUp.h"
#ifdef KEGLORIA_TEST_MODE
#include "TestMode.h"
#endif

#include <QApplication>

int main(int argc, char* argv[])
{
    // A write beyond a file-size limit then fails and is reported; the typed game day stays.
    IgnoreFileSizeSignal();
    ReserveClosedStandardStreams();
    // Exports for backups and spreadsheets run without any window or instance check.
    if (const auto exitCode = RunCommandLine(argc, argv, LedgerCommands()))
        return *exitCode;
    QApplication app(argc, argv);
    SetUpApplication();
#ifdef KEGLORIA_TEST_MODE
    SetUpTestModeFromEnvironment();
#endif
    if (!StartUp())
        return 0;
    UseChosenLedgerServer(nullptr);
    GameDay day;
    TFormBowling window(day);
    // The lock and the clean-up may wait for the disk; the cashier sees the window first.
    auto* folder = new DataFolder(&window);
    QObject::connect(folder, &DataFolder::decided, &window, &TFormBowling::DataFolderTaken);
    window.show();
    ListenForLaterStarts([&window] {
        BringWindowToFront(&window);
#ifdef KEGLORIA_TEST_MODE
        WriteTestModeLine(QStringLiteral("to front ") + window.objectName());
#endif
    });
    return app.exec();
}

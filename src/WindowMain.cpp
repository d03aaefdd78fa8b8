/*
 * Runs the window part of the program from application set-up to exit code. The main window is
 * connected to the data folder's decision and shown before the event loop starts; a later start of
 * the program then only brings this window to the front.
 */
#include "WindowMain.h"

#include "GameDay.h"
#include "app/SingleInstance.h"
#include "app/StartUp.h"
#include "cash/LedgerServerSetting.h"
#include "files/DataFolder.h"
#include "gameday/FormKegloria.h"
#ifdef KEGLORIA_TEST_MODE
#include "TestMode.h"
#endif

#include <QApplication>

extern "C" Q_DECL_EXPORT int KegloriaWindowMain(int& argc, char** argv)
{
    QApplication app(argc, argv);
    SetUpApplication();
#ifdef KEGLORIA_TEST_MODE
    SetUpTestModeFromEnvironment();
#endif
    // A false ends the program with exit code 0 before any window exists.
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

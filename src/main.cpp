#include "FormKegloria.h"
#include "GameDay.h"
#include "StartUp.h"

#include <QApplication>

int main(int argc, char* argv[])
{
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

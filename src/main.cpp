#include "FormKegloria.h"
#include "GameDay.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    GameDay day;
    TFormBowling window(day);
    window.show();
    return app.exec();
}

#include "app/StartUp.h"

#include "app/FormBowlingIntro.h"
#include "widgets/MessageBox.h"
#include "Platform.h"
#include "app/SingleInstance.h"
#include "app/UserInterface.h"
#include "VersionInfo.h"

#include <QApplication>
#include <QIcon>

namespace
{

constexpr int LastPictureMilliseconds = 500;

} // namespace

void SetUpApplication()
{
    // The application name also names the user's data folder of an installed copy. No
    // display name: X11 would append it to every window title.
    QApplication::setApplicationName(QStringLiteral("kegloria"));
    QApplication::setApplicationVersion(VersionInfo().FileVersion);
    QGuiApplication::setDesktopFileName(QStringLiteral("kegloria"));
    Q_INIT_RESOURCE(mainwindow);
    QApplication::setWindowIcon(QIcon(ResourcePicture(QStringLiteral(":/mainwindow/kegloria-64.png"))));
    SetUpUserInterface();
}

bool StartUp()
{
    if (!IsFirstInstance(ProgramTitle()))
        return false;
    if (IsDevEnvironmentRunning())
        return true;

    TFormIntro intro;
    intro.show();
    QApplication::processEvents();
    if (intro.PlayIntroVideo())
        WaitMilliseconds(LastPictureMilliseconds);
    intro.hide();
    return true;
}

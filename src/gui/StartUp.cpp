#include "StartUp.h"

#include "CheckedFile.h"
#include "FormBowlingIntro.h"
#include "MessageBox.h"
#include "Platform.h"
#include "SingleInstance.h"
#include "VersionInfo.h"

#include <QApplication>
#include <QIcon>

namespace
{

constexpr int LastPictureMilliseconds = 500;

} // namespace

QString ProgramTitle()
{
    return QStringLiteral("Kegloria");
}

void SetUpApplication()
{
    // The application name also names the user's data folder of an installed copy.
    QApplication::setApplicationName(QStringLiteral("kegloria"));
    QApplication::setApplicationDisplayName(ProgramTitle());
    QApplication::setApplicationVersion(VersionInfo().FileVersion);
    QGuiApplication::setDesktopFileName(QStringLiteral("kegloria"));
    Q_INIT_RESOURCE(intro);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kegloria.png")));
}

bool StartUp()
{
    if (!IsFirstInstance(ProgramTitle()))
        return false;
    // Temporary files of saves that were killed before their end.
    RemoveLeftoverTemporaries(DataDirectory());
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

#include "StartUp.h"

#include "CheckedFile.h"
#include "DataFolderLock.h"
#include "FormBowlingIntro.h"
#include "MessageBox.h"
#include "Platform.h"
#include "SingleInstance.h"
#include "UserInterface.h"
#include "VersionInfo.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QWidget>

namespace
{

constexpr int LastPictureMilliseconds = 500;

class FirstPaintWatch : public QObject
{
public:
    FirstPaintWatch(QWidget* window, std::function<void()> work) : QObject(window), m_work(std::move(work))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued: the picture is finished and on the screen first.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_work();
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> m_work;
};

} // namespace

QString ProgramTitle()
{
    return QStringLiteral("Kegloria");
}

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

QString TakeDataFolder()
{
    // Temporary files of saves that were killed before their end.
    RemoveLeftoverTemporaries(DataDirectory());
    // Another computer may have the folder open.
    return MakeDataDirectory() ? LockDataFolder(DataDirectory()) : QString();
}

void RunAfterFirstPaint(QWidget* window, std::function<void()> work)
{
    new FirstPaintWatch(window, std::move(work));
}
